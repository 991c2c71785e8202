#pragma once

// The name of one workspace of one tab. A window that belongs to a workspace
// holds its key and looks everything else up in the context registry
// (context.h) each time it needs it.

#include <cstdint>

// Workspace modes.
constexpr std::int32_t kWorkspaceModeNone = -1;
constexpr std::int32_t kWorkspaceModeDesign = 0;
constexpr std::int32_t kWorkspaceModeView = 1;
constexpr std::int32_t kWorkspaceModeCompare = 2;

// Tab key, then workspace mode; -1 in either field means not set (a window
// that has not been attached to a workspace yet holds -1, -1). Tab keys are
// chosen by the main tabbed view and only compared.
struct CQVWorkspaceKey {
  std::int32_t tab = -1;
  std::int32_t mode = kWorkspaceModeNone;
};

inline bool operator==(const CQVWorkspaceKey& a, const CQVWorkspaceKey& b) {
  return a.tab == b.tab && a.mode == b.mode;
}
inline bool operator!=(const CQVWorkspaceKey& a, const CQVWorkspaceKey& b) {
  return !(a == b);
}
