// What the WebTool command does to the pane in each of its states, without
// windows.

#include "app/shell/web_tool_command.h"

#include <gtest/gtest.h>

namespace {

TEST(WebToolCommandTest, ClosesAnOpenPaneAndOpensAFoldedOrHiddenOne) {
  const struct {
    const char* name;
    bool shown;
    bool folded;
    WebToolCommand command;
  } cases[] = {
      {"open", true, false, WebToolCommand::kClose},
      {"folded", true, true, WebToolCommand::kUnfold},
      {"hidden", false, false, WebToolCommand::kTurnOn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WebToolCommandFor(c.shown, c.folded), c.command);
  }
}

}  // namespace
