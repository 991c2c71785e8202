/*
 * Maps a command and a snapshot of the editor's state to its enabled and checked parts. The answer
 * depends on the inputs alone, so callers must pass fresh ones each time.
 */
#include "app/editor/editor_command_state.h"

#include "app/controls/control_ids.h"
#include "app/editor/editor_ids.h"

namespace {

// Leaves the check part unset, so the caller does not touch it.
EditorCommandState Enable(bool on) {
  return {on, std::nullopt};
}

}  // namespace

const std::vector<int>& GetEditorStateCommands() {
  // Must be kept in step with the switch in GetEditorCommandState: each command here has a case
  // there, and a new rule needs an entry in both.
  static const std::vector<int> commands = {
      ID_FILE_SAVE,          ID_FILE_SAVE_AS,     ID_FILE_SAVE_ALL, ID_SAVE_AND_REFRESH, ID_FILE_PRINT,
      ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_FILE_CLOSE,    ID_EDIT_UNDO,        ID_EDIT_REDO,
      ID_EDIT_CUT,           ID_EDIT_COPY,        ID_EDIT_PASTE,    ID_EDIT_SELECT_ALL,  ID_EDIT_FIND,
      ID_EDIT_REPLACE,       ID_SHOW_IN_BROWSER,  ID_VIEW_TOOLBAR,  ID_VIEW_STATUS_BAR};
  return commands;
}

EditorCommandState GetEditorCommandState(int commandId, const EditorCommandInputs& in) {
  const bool tab = in.hasTab;
  switch (commandId) {
    case ID_FILE_SAVE:
      return Enable(tab && in.modified);
    case ID_SAVE_AND_REFRESH:
      // Needs a file but, unlike plain Save, no changes, so an unmodified page can still be
      // refreshed.
      return Enable(tab && in.hasPath);
    case ID_SHOW_IN_BROWSER:
      return Enable(tab && in.hasPath && in.browserShown);
    case ID_EDIT_UNDO:
      return Enable(tab && in.canUndo);
    case ID_EDIT_REDO:
      return Enable(tab && in.canRedo);
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
      return Enable(tab && in.hasSelection);
    case ID_FILE_SAVE_AS:
    case ID_FILE_SAVE_ALL:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_FILE_PRINT_SETUP:
    case ID_FILE_CLOSE:
    case ID_EDIT_PASTE:
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_FIND:
    case ID_EDIT_REPLACE:
      return Enable(tab);
    case ID_VIEW_TOOLBAR:
      // Only the check mark is ruled here, and it does not depend on an open tab.
      return {std::nullopt, in.toolBarShown};
    case ID_VIEW_STATUS_BAR:
      return {std::nullopt, in.statusBarShown};
    default:
      return {};
  }
}

bool IsReopenWithEncodingEnabled(const EditorCommandInputs& in) {
  return in.hasTab && in.hasRawBytes;
}
