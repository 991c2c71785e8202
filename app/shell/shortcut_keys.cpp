/*
 * Decides what a key press means, given the modifiers and a snapshot of the workspace state.
 * FindShortcut picks a table by modifier, finds the key's row and lets that row's condition choose
 * between the action and kNothing. It keeps no state and runs no action itself, though it may call
 * the offer callback, which can hand the key to someone else. F10Release is the one part with
 * memory: it has to see the presses in order to judge the releases. Key codes from wx must pass
 * through VirtualKeyOf first, because the tables hold virtual keys.
 */
#include "app/shell/shortcut_keys.h"

#include <wx/defs.h>

namespace {

using Condition = bool (*)(const ShortcutConditions&);

bool Always(const ShortcutConditions&) {
  return true;
}
// Compare (2) and no workspace (-1) both fail here, and so in the conditions built on this one.
bool DesignOrView(const ShortcutConditions& c) {
  return c.mode == 0 || c.mode == 1;
}
bool PagesDesignOrView(const ShortcutConditions& c) {
  return c.browsers > 0 && DesignOrView(c);
}
bool HomeAvailable(const ShortcutConditions& c) {
  return c.homeAvailable;
}
bool CanGoBack(const ShortcutConditions& c) {
  return PagesDesignOrView(c) && c.historyIndex > 0;
}
// With 3 entries, index 1 passes (1 < 2) and index 2, the newest, fails. With no history, -1 < -1
// fails too; the count is signed, so 0 - 1 does not wrap.
bool CanGoForward(const ShortcutConditions& c) {
  return PagesDesignOrView(c) && c.historyIndex < c.historyCount - 1;
}
bool ViewsAndRulers(const ShortcutConditions& c) {
  return c.views > 0 && c.rulersShown;
}
bool Rulers(const ShortcutConditions& c) {
  return c.rulersShown;
}
// With 3 views the pane may open or close; with 4 it passes only if the image is one of them; with
// 5 or more it fails either way.
bool ImagePaneCanToggle(const ShortcutConditions& c) {
  // Four panes fill the Design workspace: the image pane then only closes.
  return c.mode == 0 && (c.views < 4 || (c.views == 4 && c.imageShown));
}
bool SourceAvailable(const ShortcutConditions& c) {
  return PagesDesignOrView(c) && c.hasUrl && !c.pageSourceBusy;
}
bool SeveralTabs(const ShortcutConditions& c) {
  return c.tabCount > 1;
}
bool NotDesign(const ShortcutConditions& c) {
  return c.mode != 0;
}
bool NotView(const ShortcutConditions& c) {
  return c.mode != 1;
}
bool CompareAvailable(const ShortcutConditions& c) {
  return c.mode != 2 && c.views > 0;
}
bool DesignWithPages(const ShortcutConditions& c) {
  return c.mode == 0 && c.browsers > 0;
}

struct Row {
  int key;
  Condition condition;
  ShortcutAction action;
};

// Find takes the first match, and no key occurs twice within a table, so the order of the rows
// does not matter. Letters must be capitals, the form VirtualKeyOf gives.
const Row kAltRows[] = {
    {kVkHome, HomeAvailable, ShortcutAction::kHome},
    {kVkLeft, CanGoBack, ShortcutAction::kBack},
    {kVkRight, CanGoForward, ShortcutAction::kNext},
    {'D', PagesDesignOrView, ShortcutAction::kFocusAddressBar},
};

// F5 stands here as well as in kFunctionRows: this table is searched first when Ctrl is down, so
// Ctrl+F5 skips the cache and plain F5 does not.
const Row kCtrlRows[] = {
    {kVkTab, Always, ShortcutAction::kNextTab},
    {'E', Always, ShortcutAction::kEditor},
    {'G', ViewsAndRulers, ShortcutAction::kInsertGuide},
    {'H', Rulers, ShortcutAction::kShowGuides},
    {'I', ImagePaneCanToggle, ShortcutAction::kImagePane},
    {'L', PagesDesignOrView, ShortcutAction::kFocusAddressBar},
    {'O', PagesDesignOrView, ShortcutAction::kOpen},
    {'R', Always, ShortcutAction::kRefreshNoCache},
    {kVkF5, Always, ShortcutAction::kRefreshNoCache},
    {'T', Always, ShortcutAction::kNewTab},
    {'U', SourceAvailable, ShortcutAction::kSourceCode},
    {'W', SeveralTabs, ShortcutAction::kCloseTab},
};

// Also reached with modifiers down when the earlier tables have no row for the key: Ctrl+F9 is not
// in kCtrlRows and so still means Design.
const Row kFunctionRows[] = {
    {kVkF1, Always, ShortcutAction::kHelp},
    {kVkF5, Always, ShortcutAction::kRefresh},
    {kVkF6, PagesDesignOrView, ShortcutAction::kFocusAddressBar},
    {kVkF9, NotDesign, ShortcutAction::kDesign},
    {kVkF10, NotView, ShortcutAction::kView},
    {kVkF11, CompareAvailable, ShortcutAction::kCompare},
    {kVkF12, DesignWithPages, ShortcutAction::kWebTool},
};

// The array length is deduced from the table, so rows can be added without touching a count. Null
// means no row, which lets FindShortcut try the next group.
template <std::size_t N>
const Row* Find(const Row (&rows)[N], int key) {
  for (const Row& row : rows) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// F9 while already in Design finds its row but fails NotDesign, so it gives kNothing and goes no
// further.
ShortcutAction Run(const Row& row, const ShortcutConditions& c) {
  return row.condition(c) ? row.action : ShortcutAction::kNothing;
}

}  // namespace

// The match is exact: Ctrl+Shift+F10 is not the menu key and reaches the F10 row of kFunctionRows.
bool IsContextMenuKey(const ShortcutKey& key) {
  return key.virtualKey == kVkF10 && key.shift && !key.ctrl && !key.alt;
}

// Other keys leave press_ alone, so letting go of Shift in between does not disturb what is
// remembered about F10.
void F10Release::Pressed(const ShortcutKey& key) {
  if (key.virtualKey == kVkF10) press_ = IsContextMenuKey(key) ? Press::kMenuKey : Press::kPlain;
}

// Shift+F10 pressed, Shift let go, then F10 let go: the release arrives bare, but press_ is
// kMenuKey, so the answer is false.
bool F10Release::Released(const ShortcutKey& key) {
  if (key.virtualKey != kVkF10) return false;
  const Press press = press_;
  // Cleared before any answer, so that a later release whose press went unseen is not judged by
  // this old one.
  press_ = Press::kNone;
  if (press == Press::kNone) return !IsContextMenuKey(key);
  return press == Press::kPlain;
}

ShortcutAction FindShortcut(const ShortcutKey& key, const ShortcutConditions& c,
                            const std::function<bool()>& offer) {
  const int vk = key.virtualKey;
  // Must come before the tables, or the F10 row would switch to View.
  if (IsContextMenuKey(key)) return ShortcutAction::kNotAShortcut;
  if (key.alt) {
    // The offer comes last because calling it may hand the key over. If it is refused,
    // Ctrl+Alt+Left goes on to the Alt rows and means Back.
    if (key.ctrl && (vk == kVkLeft || vk == kVkRight) && c.mode == 1 && offer && offer())
      return ShortcutAction::kOffered;
    if (const Row* row = Find(kAltRows, vk)) return Run(*row, c);
  }
  if (key.ctrl) {
    if (const Row* row = Find(kCtrlRows, vk)) return Run(*row, c);
  }
  // Ctrl+Shift+Tab never gets here, since the Ctrl rows have already taken Tab.
  if (key.shift && vk == kVkTab && c.mode == 1 && offer && offer()) return ShortcutAction::kOffered;
  if (const Row* row = Find(kFunctionRows, vk)) return Run(*row, c);
  return ShortcutAction::kNotAShortcut;
}

// There is no default label, so a compiler that checks switches can point out an action added
// without a name. The final "?" is for values outside the enum.
const char* ShortcutActionName(ShortcutAction action) {
  switch (action) {
    case ShortcutAction::kNotAShortcut:
      return "NotAShortcut";
    case ShortcutAction::kNothing:
      return "Nothing";
    case ShortcutAction::kOffered:
      return "Offered";
    case ShortcutAction::kHome:
      return "Home";
    case ShortcutAction::kBack:
      return "Back";
    case ShortcutAction::kNext:
      return "Next";
    case ShortcutAction::kFocusAddressBar:
      return "FocusAddressBar";
    case ShortcutAction::kNextTab:
      return "NextTab";
    case ShortcutAction::kEditor:
      return "Editor";
    case ShortcutAction::kInsertGuide:
      return "InsertGuide";
    case ShortcutAction::kShowGuides:
      return "ShowGuides";
    case ShortcutAction::kImagePane:
      return "ImagePane";
    case ShortcutAction::kOpen:
      return "Open";
    case ShortcutAction::kRefresh:
      return "Refresh";
    case ShortcutAction::kRefreshNoCache:
      return "RefreshNoCache";
    case ShortcutAction::kNewTab:
      return "NewTab";
    case ShortcutAction::kSourceCode:
      return "SourceCode";
    case ShortcutAction::kCloseTab:
      return "CloseTab";
    case ShortcutAction::kHelp:
      return "Help";
    case ShortcutAction::kDesign:
      return "Design";
    case ShortcutAction::kView:
      return "View";
    case ShortcutAction::kCompare:
      return "Compare";
    case ShortcutAction::kWebTool:
      return "WebTool";
  }
  return "?";
}

int VirtualKeyOf(int wxKeyCode) {
  if ((wxKeyCode >= 'A' && wxKeyCode <= 'Z') || (wxKeyCode >= '0' && wxKeyCode <= '9')) return wxKeyCode;
  // Folded to capitals because the tables hold only those: 'l' becomes 'L' and finds its row.
  if (wxKeyCode >= 'a' && wxKeyCode <= 'z') return wxKeyCode - 'a' + 'A';
  // Relies on both sets of function keys being numbered in sequence: WXK_F5 is 4 past WXK_F1 and
  // gives kVkF1 + 4.
  if (wxKeyCode >= WXK_F1 && wxKeyCode <= WXK_F24) return kVkF1 + (wxKeyCode - WXK_F1);
  switch (wxKeyCode) {
    case WXK_TAB:
      return kVkTab;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      return kVkHome;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      return kVkLeft;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      return kVkRight;
    case WXK_ALT:
      return kVkMenu;
    default:
      return 0;
  }
}
