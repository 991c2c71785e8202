// The command-state table, without windows: a row per rule and condition.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "app/controls/control_ids.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/command_state.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shell_ids.h"

namespace {

// A Design workspace with two loaded pages, history in the middle, rulers
// shown, an address, a home page, engines: every command enabled.
CommandStateInputs Busy() {
  CommandStateInputs in;
  // The modes as the rows use them: 0 is Design, 1 is View and 2 is Compare.
  in.mode = 0;
  // Views and browsers are counted apart because the rules differ in which one they need; a row
  // sets just one of them to 0 to show which.
  in.views = 2;
  in.browsers = 2;
  // With 3 entries the indexes run from 0 to 2, so 1 has a neighbour on both sides and Back and
  // Next are both enabled. A row moves it to 0 to disable Back, or to 2 to disable Next.
  in.historyIndex = 1;
  in.historyCount = 3;
  in.hasUrl = true;
  in.rulersShown = true;
  in.guidesShown = true;
  in.hasGuides = true;
  // Height is enabled only while this is off, and Stop only while allPagesLoaded is off, so both
  // start as false.
  in.automaticSize = false;
  in.allPagesLoaded = false;
  in.hasEngines = true;
  in.homePageText = true;
  // Fields not set above keep the record's own defaults, and rows depend on that: Source Code is
  // enabled because pageSourceBusy starts off, and Toggle Ribbon is checked because
  // ribbonMinimised does.
  return in;
}

struct Row {
  const char* name;
  int command;
  // Edits the row's own copy of the busy state in place. It may also assign a default-built record
  // over it, which stands for a tab without a workspace.
  std::function<void(CommandStateInputs&)> change;
  // Three answers are possible: true, false, or no value when the table has nothing to say about
  // enabling. No value and false are different expectations, and the comparison tells them apart.
  std::optional<bool> enable;
  // Empty for a command that shows no check mark in that state. WebTool without pages, for one,
  // expects a disabled command with no check at all, not an unchecked one.
  std::optional<bool> check;
};

// A row that expects false starts from a state where the command would be enabled, so the quantity
// it changes is what the result hangs on. Rows with mode 2 that still expect true matter as much
// as the others: Refresh, Stop and Zoom need views and keep working in Compare, while Open, Back,
// Next and Go need browsers and are disabled there.
TEST(CommandStateTest, EveryRuleFollowsItsQuantities) {
  using In = CommandStateInputs;
  const Row rows[] = {
      {"Open in Design", ID_FILE_OPEN, [](In&) {}, true, {}},
      {"Open in View", ID_FILE_OPEN, [](In& in) { in.mode = 1; }, true, {}},
      {"Open in Compare", ID_FILE_OPEN, [](In& in) { in.mode = 2; }, false, {}},
      {"Open without pages", ID_FILE_OPEN, [](In& in) { in.browsers = 0; }, false, {}},
      {"Back in the middle", ID_BACK, [](In&) {}, true, {}},
      {"Back at the oldest entry", ID_BACK, [](In& in) { in.historyIndex = 0; }, false, {}},
      {"Back in Compare", ID_BACK, [](In& in) { in.mode = 2; }, false, {}},
      {"Back without pages", ID_BACK, [](In& in) { in.browsers = 0; }, false, {}},
      {"Next in the middle", ID_NEXT, [](In&) {}, true, {}},
      {"Next at the newest entry", ID_NEXT, [](In& in) { in.historyIndex = 2; }, false, {}},
      {"Next in Compare", ID_NEXT, [](In& in) { in.mode = 2; }, false, {}},
      {"Next without pages", ID_NEXT, [](In& in) { in.browsers = 0; }, false, {}},
      {"Refresh with views", ID_REFRESH, [](In& in) { in.mode = 2; }, true, {}},
      {"Refresh without views", ID_REFRESH, [](In& in) { in.views = 0; }, false, {}},
      {"Stop while a page loads", ID_STOP, [](In& in) { in.mode = 2; }, true, {}},
      {"Stop once all pages completed", ID_STOP, [](In& in) { in.allPagesLoaded = true; }, false, {}},
      {"Stop without views", ID_STOP, [](In& in) { in.views = 0; }, false, {}},
      {"Home", ID_HOME, [](In&) {}, true, {}},
      {"Home with an empty home page", ID_HOME, [](In& in) { in.homePageText = false; }, false, {}},
      {"Home in Compare", ID_HOME, [](In& in) { in.mode = 2; }, false, {}},
      {"Home without views", ID_HOME, [](In& in) { in.views = 0; }, false, {}},
      {"WebTool shown", ID_WEB_TOOL, [](In& in) { in.webToolShown = true; }, true, true},
      {"WebTool hidden", ID_WEB_TOOL, [](In&) {}, true, false},
      {"WebTool without pages", ID_WEB_TOOL, [](In& in) { in.browsers = 0; }, false, {}},
      {"Design in Design", ID_WORKSPACE_DESIGN, [](In&) {}, {}, true},
      {"Design without engines",
       ID_WORKSPACE_DESIGN,
       [](In& in) {
         // Missing engines leave Design's enabled state without a value, where View and Compare
         // get false. The mode also moves to 1, because in mode 0 Design would be the current
         // workspace and its check would be true.
         in.hasEngines = false;
         in.mode = 1;
       },
       {},
       false},
      {"View in View", ID_WORKSPACE_VIEW, [](In& in) { in.mode = 1; }, {}, true},
      {"View in Design", ID_WORKSPACE_VIEW, [](In&) {}, {}, false},
      {"View without engines", ID_WORKSPACE_VIEW, [](In& in) { in.hasEngines = false; }, false, {}},
      {"Compare in Compare", ID_WORKSPACE_COMPARE, [](In& in) { in.mode = 2; }, {}, true},
      {"Compare without engines", ID_WORKSPACE_COMPARE, [](In& in) { in.hasEngines = false; }, false, {}},
      {"Source Code", ID_SOURCE_CODE, [](In& in) { in.mode = 1; }, true, {}},
      {"Source Code in Compare", ID_SOURCE_CODE, [](In& in) { in.mode = 2; }, false, {}},
      {"Source Code without an address", ID_SOURCE_CODE, [](In& in) { in.hasUrl = false; }, false, {}},
      {"Source Code while a fetch runs", ID_SOURCE_CODE, [](In& in) { in.pageSourceBusy = true; }, false, {}},
      {"Source Code without pages", ID_SOURCE_CODE, [](In& in) { in.browsers = 0; }, false, {}},
      {"Insert guide", ID_GUIDE_INSERT, [](In&) {}, true, {}},
      {"Insert guide, rulers hidden", ID_GUIDE_INSERT, [](In& in) { in.rulersShown = false; }, false, {}},
      {"Insert guide without views", ID_GUIDE_INSERT, [](In& in) { in.views = 0; }, false, {}},
      {"Show guides", ID_GUIDES_SHOW, [](In&) {}, true, true},
      {"Show guides, guides hidden", ID_GUIDES_SHOW, [](In& in) { in.guidesShown = false; }, true, false},
      {"Show guides, rulers hidden", ID_GUIDES_SHOW, [](In& in) { in.rulersShown = false; }, false, {}},
      {"Clear guides", ID_GUIDES_CLEAR, [](In&) {}, true, {}},
      {"Clear guides without guides", ID_GUIDES_CLEAR, [](In& in) { in.hasGuides = false; }, false, {}},
      {"Clear guides, rulers hidden", ID_GUIDES_CLEAR, [](In& in) { in.rulersShown = false; }, false, {}},
      {"Zoom", ID_ZOOM, [](In& in) { in.mode = 2; }, true, {}},
      {"Zoom without views", ID_ZOOM, [](In& in) { in.views = 0; }, false, {}},
      {"Address bar", ID_ADDRESS_BAR, [](In&) {}, true, {}},
      {"Address bar in Compare", ID_ADDRESS_BAR, [](In& in) { in.mode = 2; }, false, {}},
      {"Address bar without pages", ID_ADDRESS_BAR, [](In& in) { in.browsers = 0; }, false, {}},
      {"Go", ID_GO, [](In& in) { in.mode = 1; }, true, {}},
      {"Go in Compare", ID_GO, [](In& in) { in.mode = 2; }, false, {}},
      {"Go without pages", ID_GO, [](In& in) { in.browsers = 0; }, false, {}},
      {"Width", ID_BROWSER_WIDTH, [](In& in) { in.automaticSize = true; }, true, {}},
      {"Width without pages", ID_BROWSER_WIDTH, [](In& in) { in.browsers = 0; }, false, {}},
      {"Presets", ID_BROWSER_SIZE_PRESETS, [](In& in) { in.automaticSize = true; }, true, {}},
      {"Height", ID_BROWSER_HEIGHT, [](In&) {}, true, {}},
      {"Height while Auto", ID_BROWSER_HEIGHT, [](In& in) { in.automaticSize = true; }, false, {}},
      {"Height without pages", ID_BROWSER_HEIGHT, [](In& in) { in.browsers = 0; }, false, {}},
      {"Auto on", ID_BROWSER_AUTO_HEIGHT, [](In& in) { in.automaticSize = true; }, {}, true},
      {"Auto off", ID_BROWSER_AUTO_HEIGHT, [](In&) {}, {}, false},
      {"Select Project", ID_SELECT_PROJECT, [](In& in) { in = CommandStateInputs(); }, true, {}},
      {"Track Changes on", ID_TRACK_CHANGES, [](In& in) { in.autoRefresh = true; }, {}, true},
      {"Track Changes off", ID_TRACK_CHANGES, [](In&) {}, {}, false},
      {"Toggle Ribbon", ID_TOGGLE_RIBBON, [](In&) {}, {}, true},
      {"Toggle Ribbon minimised", ID_TOGGLE_RIBBON, [](In& in) { in.ribbonMinimised = true; }, {}, false},
      {"Status Bar shown", ID_VIEW_STATUS_BAR, [](In& in) { in = CommandStateInputs(); }, {}, true},
      {"Status Bar hidden", ID_VIEW_STATUS_BAR, [](In& in) { in.statusBarHidden = true; }, {}, false},
      // A tab without a workspace reads an empty record.
      {"Back without a workspace", ID_BACK, [](In& in) { in = CommandStateInputs(); }, false, {}},
      {"Go without a workspace", ID_GO, [](In& in) { in = CommandStateInputs(); }, false, {}},
      {"Refresh without a workspace", ID_REFRESH, [](In& in) { in = CommandStateInputs(); }, false, {}},
      // Commands without a rule are always enabled and never checked.
      {"New Tab", ID_NEW_TAB, [](In& in) { in = CommandStateInputs(); }, {}, {}},
      {"Editor", ID_EDITOR, [](In& in) { in = CommandStateInputs(); }, {}, {}},
      {"Help", ID_SHOW_HELP, [](In& in) { in = CommandStateInputs(); }, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Built anew for each row, so no change carries over into the next one and rows can be added
    // or reordered freely.
    CommandStateInputs in = Busy();
    row.change(in);
    const CommandState state = GetCommandState(row.command, in);
    EXPECT_EQ(state.enable, row.enable);
    EXPECT_EQ(state.check, row.check);
    // Only a held false counts as disabled. Back at the oldest entry holds false and gives true
    // here; Auto on holds no value and gives false, as does a command that is enabled. has_value
    // comes first because an empty optional must not be dereferenced.
    EXPECT_EQ(IsCommandDisabled(row.command, in), row.enable.has_value() && !*row.enable);
  }
}

}  // namespace
