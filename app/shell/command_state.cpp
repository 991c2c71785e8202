/*
 * Decides from a snapshot of the window's state which commands are enabled and which are checked.
 * GetCommandState maps one id and the inputs to a pair of optional values, where nullopt means
 * that the rule says nothing on that point; IsCommandDisabled reduces the pair to a yes or no. The
 * answers depend on the arguments alone, so callers must ask again after a change.
 */
#include "app/shell/command_state.h"

#include "app/controls/control_ids.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shell_ids.h"

namespace {

// Modes 0, 1 and 2 are the ones checked under the design, view and compare commands below; this
// leaves out compare.
bool DesignOrView(const CommandStateInputs& in) {
  return in.mode == 0 || in.mode == 1;
}

CommandState Enable(bool on) {
  return {on, std::nullopt};
}

}  // namespace

const std::vector<int>& GetStateCommands() {
  // Each id here has a case in GetCommandState; one listed without a case would get the empty
  // default state.
  static const std::vector<int> commands = {ID_FILE_OPEN,
                                            ID_BACK,
                                            ID_NEXT,
                                            ID_REFRESH,
                                            ID_STOP,
                                            ID_HOME,
                                            ID_WEB_TOOL,
                                            ID_WORKSPACE_DESIGN,
                                            ID_WORKSPACE_VIEW,
                                            ID_WORKSPACE_COMPARE,
                                            ID_SOURCE_CODE,
                                            ID_GUIDE_INSERT,
                                            ID_GUIDES_SHOW,
                                            ID_GUIDES_CLEAR,
                                            ID_ZOOM,
                                            ID_ADDRESS_BAR,
                                            ID_GO,
                                            ID_BROWSER_WIDTH,
                                            ID_BROWSER_SIZE_PRESETS,
                                            ID_BROWSER_HEIGHT,
                                            ID_BROWSER_AUTO_HEIGHT,
                                            ID_SELECT_PROJECT,
                                            ID_TRACK_CHANGES,
                                            ID_TOGGLE_RIBBON,
                                            ID_VIEW_STATUS_BAR};
  return commands;
}

CommandState GetCommandState(int commandId, const CommandStateInputs& in) {
  const bool pages = in.browsers > 0;
  const bool anyView = in.views > 0;
  switch (commandId) {
    case ID_FILE_OPEN:
      return Enable(pages && DesignOrView(in));
    case ID_BACK:
      return Enable(pages && DesignOrView(in) && in.historyIndex > 0);
    case ID_NEXT:
      // The last entry has nothing after it: with 3 entries, index 1 allows a step forward and
      // index 2 does not.
      return Enable(pages && DesignOrView(in) && in.historyIndex < in.historyCount - 1);
    case ID_REFRESH:
    case ID_ZOOM:
      return Enable(anyView);
    case ID_STOP:
      return Enable(anyView && !in.allPagesLoaded);
    case ID_HOME:
      return Enable(in.homePageText && anyView && in.mode != 2);
    case ID_WEB_TOOL:
      // With no pages the check is left unsaid rather than cleared.
      if (!pages) return {false, std::nullopt};
      return {true, in.webToolShown};
    case ID_WORKSPACE_DESIGN:
      // No enable value is given, so IsCommandDisabled never reports this command, whereas it does
      // report the two workspaces below when there are no engines.
      return {std::nullopt, in.mode == 0};
    case ID_WORKSPACE_VIEW:
      if (!in.hasEngines) return {false, std::nullopt};
      return {std::nullopt, in.mode == 1};
    case ID_WORKSPACE_COMPARE:
      if (!in.hasEngines) return {false, std::nullopt};
      return {std::nullopt, in.mode == 2};
    case ID_SOURCE_CODE:
      return Enable(DesignOrView(in) && pages && in.hasUrl && !in.pageSourceBusy);
    case ID_GUIDE_INSERT:
      return Enable(anyView && in.rulersShown);
    case ID_GUIDES_SHOW:
      if (!in.rulersShown) return {false, std::nullopt};
      return {true, in.guidesShown};
    case ID_GUIDES_CLEAR:
      return Enable(in.rulersShown && in.hasGuides);
    case ID_ADDRESS_BAR:
      return Enable(DesignOrView(in) && pages);
    case ID_GO:
      return Enable(pages && in.mode != 2);
    case ID_BROWSER_WIDTH:
    case ID_BROWSER_SIZE_PRESETS:
      return Enable(pages);
    case ID_BROWSER_HEIGHT:
      return Enable(pages && !in.automaticSize);
    case ID_BROWSER_AUTO_HEIGHT:
      return {std::nullopt, in.automaticSize};
    case ID_SELECT_PROJECT:
      return Enable(true);
    case ID_TRACK_CHANGES:
      return {std::nullopt, in.autoRefresh};
    case ID_TOGGLE_RIBBON:
      // The input holds the negative, so it is turned round: the check is on while the ribbon is
      // not minimised.
      return {std::nullopt, !in.ribbonMinimised};
    case ID_VIEW_STATUS_BAR:
      return {std::nullopt, !in.statusBarHidden};
    default:
      // Both values are empty, so an id with no rule here counts as not disabled.
      return {};
  }
}

bool IsCommandDisabled(int commandId, const CommandStateInputs& in) {
  const CommandState state = GetCommandState(commandId, in);
  // An unsaid value is not a disabled one, and reading it through * would be undefined, so
  // has_value is tested first.
  return state.enable.has_value() && !*state.enable;
}
