#pragma once

// The rules that enable and check the main frame's commands from the state
// of the current workspace: one table, reached without windows. The main
// frame gathers the inputs (main_frame_command_state.cpp) and applies the
// answer to the ribbon; its one command dispatch asks the same table before
// it runs a command.
//
//   CommandStateInputs in = ...;          // the current workspace, read afresh
//   CommandState state = GetCommandState(ID_BACK, in);
//   if (state.enable && !*state.enable) ...;   // Back is not run
//
// A command the table does not name has no state rule: it is always enabled
// and its check mark is left alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct CommandStateInputs {
  // The current tab's workspace mode: 0 Design, 1 View, 2 Compare, -1 none.
  // With -1 every other workspace input is empty.
  std::int32_t mode = -1;
  // Views of the workspace's view list (browser views and the image view).
  std::size_t views = 0;
  // Browser views of its browser-view list.
  std::size_t browsers = 0;
  // The URL history's index and its entry count.
  std::int32_t historyIndex = -1;
  std::int32_t historyCount = 0;
  // The workspace URL is not empty.
  bool hasUrl = false;
  // The rulers-shown flag of the view list.
  bool rulersShown = false;
  // The guides-shown flag of the workspace.
  bool guidesShown = false;
  // Either of the workspace's guide lists holds a guide.
  bool hasGuides = false;
  // The automatic-size flag of the workspace.
  bool automaticSize = false;
  // Every browser view has seen its page complete.
  bool allPagesLoaded = true;
  // The browser command list holds an engine.
  bool hasEngines = false;
  // AutoRefresh of the general settings is not 0.
  bool autoRefresh = false;
  // The ribbon's Home Page edit exists and is not empty.
  bool homePageText = false;
  // The current tab's web tool pane is shown.
  bool webToolShown = false;
  // A page-source fetch runs.
  bool pageSourceBusy = false;
  // The ribbon is minimised to its tab row.
  bool ribbonMinimised = false;
  // The frame's status bar is hidden.
  bool statusBarHidden = false;
};

struct CommandState {
  // Unset: the rule leaves that part alone.
  std::optional<bool> enable;
  std::optional<bool> check;
};

// The state of commandId under in; both parts unset for a command without a
// rule.
CommandState GetCommandState(int commandId, const CommandStateInputs& in);

// Every command the table has a rule for.
const std::vector<int>& GetStateCommands();

// Whether the table disables commandId under in (a disabled command is not
// run, however it arrives).
bool IsCommandDisabled(int commandId, const CommandStateInputs& in);
