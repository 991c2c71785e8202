#pragma once

// The record of WM_QV_WORKSPACECHANGED (0x950): which workspace a tab left
// and which it shows now. Sent by a tab's frame to the main frame after it
// switched the tab's mode (given with utl::CopyOf; the handler reads it with
// LParamAs<CQVWorkspaceChange>()). Mode -1 means no workspace.

#include <cstdint>

struct CQVWorkspaceChange {
  std::int32_t previousTab = -1;
  std::int32_t previousMode = -1;
  std::int32_t newTab = -1;
  std::int32_t newMode = -1;
};

inline bool operator==(const CQVWorkspaceChange& a, const CQVWorkspaceChange& b) {
  return a.previousTab == b.previousTab && a.previousMode == b.previousMode && a.newTab == b.newTab &&
         a.newMode == b.newMode;
}
