#pragma once

// The main window's keyboard shortcuts as one table over virtual keys (the
// numbers the engines report keys with; the program's own keys are mapped
// to them by VirtualKeyOf), reached without windows. The main frame gathers
// the conditions and runs the action (main_frame_keys.cpp).
//
//   ShortcutKey key{kVkLeft, false, true, false};          // left Alt+Left
//   Shortcut found = FindShortcut(key, conditions, offer);
//   // found.action kBack when there is history, kNothing (used up) when not
//
// Groups, in order: Alt, then Ctrl, then Shift, then the function keys
// whatever the modifiers. The first row whose keys match decides, and the
// key is used up whether or not its condition holds; a key of no row goes on
// (kNotAShortcut). The rows that offer a key to the View workspace's engine
// tabs (Ctrl+Alt+Left/Right, Shift+Tab) match only in View; when the tabs
// do not take the key the next rows are tried. Shift+F10 alone is the
// keyboard's context-menu key (IsContextMenuKey): it is no shortcut, on its
// press nor its release, so it opens the focused window's menu.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/utl/virtual_keys.h"

struct ShortcutKey {
  int virtualKey = 0;
  bool ctrl = false;
  // The left Alt key only.
  bool alt = false;
  bool shift = false;
};

// What the shortcuts' conditions read, all of the current workspace.
struct ShortcutConditions {
  // 0 Design, 1 View, 2 Compare, -1 none.
  std::int32_t mode = -1;
  // Browser views (pages) and views of any kind.
  std::size_t browsers = 0;
  std::size_t views = 0;
  bool rulersShown = false;
  std::int32_t historyIndex = -1;
  std::int32_t historyCount = 0;
  // The workspace URL is not empty.
  bool hasUrl = false;
  // The design image view is one of the views.
  bool imageShown = false;
  // Tabs of the main tabbed view.
  int tabCount = 0;
  bool pageSourceBusy = false;
  // CMainFrame::IsHomeAvailable.
  bool homeAvailable = false;
};

// Shift+F10 with no other modifier: the key that opens the focused
// window's context menu, as the Menu key does, never the View switch.
bool IsContextMenuKey(const ShortcutKey& key);

enum class ShortcutAction {
  kNotAShortcut,  // the key goes on to the focused window
  kNothing,       // a shortcut whose condition failed: used up
  kOffered,       // the View workspace's engine tabs took it
  kHome,
  kBack,
  kNext,
  kFocusAddressBar,
  kNextTab,
  kEditor,
  kInsertGuide,
  kShowGuides,
  kImagePane,
  kOpen,
  kRefresh,         // the normal refresh
  kRefreshNoCache,  // the refresh without the cache
  kNewTab,
  kSourceCode,
  kCloseTab,
  kHelp,
  kDesign,
  kView,
  kCompare,
  kWebTool,
};

// offer: gives the key to the first child of the active workspace view;
// true when taken. Called only for the offering rows, in View.
ShortcutAction FindShortcut(const ShortcutKey& key, const ShortcutConditions& conditions,
                            const std::function<bool()>& offer);

// The virtual key of a wx key code: letters (either case, as the capital),
// digits, Tab, Home, Left, Right, Alt and F1-F24; 0 for every other key.
int VirtualKeyOf(int wxKeyCode);

// The name of an action, for diagnostics and tests ("Back", "NotAShortcut").
const char* ShortcutActionName(ShortcutAction action);
