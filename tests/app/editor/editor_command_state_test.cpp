// The editor's command-state table, without windows: a row per rule and
// condition.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/controls/control_ids.h"
#include "app/editor/editor_command_state.h"
#include "app/editor/editor_ids.h"

namespace {

// A tab of a modified file with a selection, undo and redo steps, a
// browser view in the main window: every command enabled.
EditorCommandInputs Busy() {
  // Rows start from this state and switch off what they test, so a disabled command can be traced
  // to the one input changed.
  EditorCommandInputs in;
  in.hasTab = true;
  in.modified = true;
  in.hasPath = true;
  in.hasRawBytes = true;
  in.canUndo = true;
  in.canRedo = true;
  in.hasSelection = true;
  in.browserShown = true;
  return in;
}

// An empty enable or check means that the state gives no answer of that kind, which is different
// from false. The bar commands answer only with a check, the tab commands only with an enable.
struct Row {
  const char* name;
  int command;
  // Edits a fresh copy of the busy inputs; an empty function leaves them as they are.
  std::function<void(EditorCommandInputs&)> change;
  std::optional<bool> enable;
  std::optional<bool> check;
};

TEST(EditorCommandStateTest, EveryRuleFollowsItsInputs) {
  using In = EditorCommandInputs;
  // A tab without a file has neither a path nor bytes read from one, but it stays modified. That
  // is why Save is still enabled for it, while Save and Refresh and Show in Browser, which need a
  // path, are not.
  const auto untitled = [](In& in) {
    in.hasPath = false;
    in.hasRawBytes = false;
  };
  // Save alone asks whether the tab is modified: Save As, Save All and Save and Refresh stay
  // enabled for an unmodified one. Undo and Redo each follow their own input, so Redo works with
  // nothing to undo. Rows that assign In() use the default inputs, in which both bars count as
  // shown.
  const Row rows[] = {
      {"Save modified", ID_FILE_SAVE, [](In&) {}, true, {}},
      {"Save unmodified", ID_FILE_SAVE, [](In& in) { in.modified = false; }, false, {}},
      {"Save of an untitled tab", ID_FILE_SAVE, untitled, true, {}},
      {"Save As", ID_FILE_SAVE_AS, [](In& in) { in.modified = false; }, true, {}},
      {"Save As of an untitled tab", ID_FILE_SAVE_AS, untitled, true, {}},
      {"Save All unmodified", ID_FILE_SAVE_ALL, [](In& in) { in.modified = false; }, true, {}},
      {"Print", ID_FILE_PRINT, untitled, true, {}},
      {"Print Preview", ID_FILE_PRINT_PREVIEW, untitled, true, {}},
      {"Print Setup", ID_FILE_PRINT_SETUP, untitled, true, {}},
      {"Close the tab", ID_FILE_CLOSE, untitled, true, {}},
      {"Save and Refresh", ID_SAVE_AND_REFRESH, [](In& in) { in.modified = false; }, true, {}},
      {"Save and Refresh untitled", ID_SAVE_AND_REFRESH, untitled, false, {}},
      {"Show in Browser", ID_SHOW_IN_BROWSER, [](In&) {}, true, {}},
      {"Show in Browser untitled", ID_SHOW_IN_BROWSER, untitled, false, {}},
      {"Show in Browser without a browser view",
       ID_SHOW_IN_BROWSER,
       [](In& in) { in.browserShown = false; },
       false,
       {}},
      {"Undo", ID_EDIT_UNDO, [](In&) {}, true, {}},
      {"Undo with nothing to undo", ID_EDIT_UNDO, [](In& in) { in.canUndo = false; }, false, {}},
      {"Redo", ID_EDIT_REDO, [](In& in) { in.canUndo = false; }, true, {}},
      {"Redo with nothing to redo", ID_EDIT_REDO, [](In& in) { in.canRedo = false; }, false, {}},
      {"Cut", ID_EDIT_CUT, [](In&) {}, true, {}},
      {"Cut without a selection", ID_EDIT_CUT, [](In& in) { in.hasSelection = false; }, false, {}},
      {"Copy", ID_EDIT_COPY, [](In&) {}, true, {}},
      {"Copy without a selection", ID_EDIT_COPY, [](In& in) { in.hasSelection = false; }, false, {}},
      {"Paste without a selection", ID_EDIT_PASTE, [](In& in) { in.hasSelection = false; }, true, {}},
      {"Select All", ID_EDIT_SELECT_ALL, untitled, true, {}},
      {"Find", ID_EDIT_FIND, untitled, true, {}},
      {"Replace", ID_EDIT_REPLACE, untitled, true, {}},
      {"Tool Bar shown", ID_VIEW_TOOLBAR, [](In& in) { in = In(); }, {}, true},
      {"Tool Bar hidden", ID_VIEW_TOOLBAR, [](In& in) { in.toolBarShown = false; }, {}, false},
      {"Status Bar shown", ID_VIEW_STATUS_BAR, [](In& in) { in = In(); }, {}, true},
      {"Status Bar hidden", ID_VIEW_STATUS_BAR, [](In& in) { in.statusBarShown = false; }, {}, false},
      // Commands without a rule are always enabled and never checked.
      {"New", ID_FILE_NEW, [](In& in) { in = In(); }, {}, {}},
      {"Open", ID_FILE_OPEN, [](In& in) { in = In(); }, {}, {}},
      {"Close the window", ID_EDITOR_CLOSE, [](In& in) { in = In(); }, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built anew for each row, so one row's change cannot reach the next.
    EditorCommandInputs in = Busy();
    row.change(in);
    const EditorCommandState state = GetEditorCommandState(row.command, in);
    // Compares the optionals themselves: an empty one is not equal to false, so a command that
    // answers false where no answer is expected fails.
    EXPECT_EQ(state.enable, row.enable);
    EXPECT_EQ(state.check, row.check);
  }
}

// Without a tab every command of a tab is greyed, whatever the other inputs
// still say; with one, those a tab alone needs are enabled again: the
// answer is the inputs' of the moment, never what was answered before.
TEST(EditorCommandStateTest, TheCommandsOfATabFollowWhetherThereIsOne) {
  // Runs over the command list the code itself supplies, so a command added there is checked here
  // too. A new one that does not depend on a tab has to be excepted like the two bars.
  for (int command : GetEditorStateCommands()) {
    SCOPED_TRACE(command);
    const bool bar = command == ID_VIEW_TOOLBAR || command == ID_VIEW_STATUS_BAR;
    EditorCommandInputs in = Busy();
    // Everything else still speaks for enabling, so the false below can come only from the missing
    // tab.
    in.hasTab = false;
    EXPECT_EQ(GetEditorCommandState(command, in).enable, bar ? std::nullopt : std::optional<bool>(false));
    in.hasTab = true;
    // The same inputs with the tab back must give true, which holds for the whole list because the
    // busy state meets every other condition.
    EXPECT_EQ(GetEditorCommandState(command, in).enable, bar ? std::nullopt : std::optional<bool>(true));
  }
  EditorCommandInputs in = Busy();
  // Reopening with an encoding has its own function instead of a command number. It needs both a
  // tab and the raw bytes, and each is taken away in turn.
  EXPECT_TRUE(IsReopenWithEncodingEnabled(in));
  in.hasRawBytes = false;
  EXPECT_FALSE(IsReopenWithEncodingEnabled(in)) << "a new tab has nothing to read again";
  in = Busy();
  // The raw bytes are back at this point, so the tab is the only thing lacking.
  in.hasTab = false;
  EXPECT_FALSE(IsReopenWithEncodingEnabled(in));
}

}  // namespace
