#pragma once

// The rules that enable and check the source editor's commands (its menus,
// its tool bar, a tab's context menu) from the state of the active tab: one
// table, reached without windows. The editor window gathers the inputs
// afresh each time a menu opens or the tool bar updates and applies the
// answer, so an item always shows what the tabs are now, whatever it
// showed before.
//
//   EditorCommandInputs in;          // no tab
//   GetEditorCommandState(ID_FILE_SAVE_AS, in).enable;   // false
//   in.hasTab = true;
//   GetEditorCommandState(ID_FILE_SAVE_AS, in).enable;   // true
//
// A command the table does not name (New, Open, the window's Close) has no
// rule: it is always enabled.

#include <optional>
#include <vector>

struct EditorCommandInputs {
  // An editor tab is active; without one every other tab input is false.
  bool hasTab = false;
  // Its text changed since it was loaded or saved.
  bool modified = false;
  // Its document has a file (it was opened from or saved to one).
  bool hasPath = false;
  // It holds bytes to read again under another charset.
  bool hasRawBytes = false;
  // Its edit control can undo, can redo, has a selection.
  bool canUndo = false;
  bool canRedo = false;
  bool hasSelection = false;
  // The main window's current workspace shows at least one browser view.
  bool browserShown = false;
  // The window's tool bar and status bar are shown.
  bool toolBarShown = true;
  bool statusBarShown = true;
};

struct EditorCommandState {
  // Unset: the rule leaves that part alone.
  std::optional<bool> enable;
  std::optional<bool> check;
};

// The state of commandId under in; both parts unset for a command without a
// rule.
EditorCommandState GetEditorCommandState(int commandId, const EditorCommandInputs& in);

// Every command the table has a rule for.
const std::vector<int>& GetEditorStateCommands();

// Whether the File menu's "Re-open with Encoding" popup is enabled: a tab
// with bytes to read again.
bool IsReopenWithEncodingEnabled(const EditorCommandInputs& in);
