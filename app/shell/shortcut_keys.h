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
// press nor its release (F10Release), so it opens the focused window's
// menu where it has one and otherwise does nothing.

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

// Whether a release of F10 is the View switch, as F10's press is. The
// release of the context-menu key is not, whatever modifiers are still down
// when it comes: a user often lets Shift go before F10, and that release
// of a bare F10 must not switch the workspace the press left alone. So the
// release is judged by the press it ends. A release whose press was not
// seen (it went to another window) is judged by itself.
//
//   f10.Pressed(key);                          // every key press seen
//   if (f10.Released(key) && mode != 1) ...;   // every F10 release: View
class F10Release {
 public:
  // A key press (any key; only F10's count).
  void Pressed(const ShortcutKey& key);
  // An F10 release with the modifiers down at the release: whether it
  // switches to View. The press it ends is forgotten.
  bool Released(const ShortcutKey& key);

 private:
  enum class Press { kNone, kPlain, kMenuKey };
  // The last F10 press not yet released.
  Press press_ = Press::kNone;
};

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
