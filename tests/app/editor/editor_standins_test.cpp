// The editor window's stand-in as the shell uses it: made once by ShowEditor
// through the real holder, shown again afterwards, closed by Escape unless
// it refuses (the test seam), the holder cleared when it goes, and the
// process-wide key flag. On a private display with a window manager.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/editor/editor_frame_holder.h"
#include "app/editor/editor_frame_standin.h"
#include "app/editor/editor_tabbed_view_standin.h"
#include "app/utl/window_activation.h"
#include "tests/support/child_process.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;

void run_xdotool(const std::vector<std::string>& args) {
  qv_test::child_process xdotool("/usr/bin/xdotool", args);
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return xdotool.wait_for_exit(0ms); }, 30000ms));
}

class EditorStandinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::wx_has_display()) << "needs a display";
  }
  void TearDown() override {
    if (holder.frame != nullptr) {
      holder.frame->RefuseCloseForTest(false);
      holder.frame->Destroy();
      qv_test::wx_pump_until([&] { return holder.frame == nullptr; });
    }
  }

  // Shows the editor and gives it the keyboard.
  void ShowAndActivate() {
    CQVEditorFrame::ShowEditor(holder);
    ASSERT_NE(holder.frame, nullptr);
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return holder.frame->IsShownOnScreen(); }));
    run_xdotool({"windowactivate", "--sync", std::to_string(utl::NativeWindowId(holder.frame))});
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return holder.frame->IsActive(); }));
  }

  EditorFrameHolder holder;
};

TEST_F(EditorStandinsTest, ShowEditorMakesOneWindowAndShowsItAgain) {
  CQVEditorFrame::ShowEditor(holder);
  CQVEditorFrame* made = holder.frame;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "Editor");
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return made->IsShownOnScreen(); }));
  made->Iconize(true);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return made->IsIconized(); }));
  CQVEditorFrame::ShowEditor(holder);
  EXPECT_EQ(holder.frame, made);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return !made->IsIconized() && made->IsShownOnScreen(); }));
  // wx counts the window restored as soon as it asked for it; the window
  // manager takes the window back and maps it afterwards.
  ASSERT_TRUE(qv_test::wx_pump_until([&] {
    return qv_test::is_viewable(utl::NativeWindowId(made)) && !qv_test::client_windows_of(::getpid()).empty();
  })) << "the editor is not back on the screen";
  EXPECT_EQ(qv_test::client_windows_of(::getpid()).size(), 1u);

  made->GetTabbedView()->NewDocument();
  made->GetTabbedView()->NewDocument();
  made->GetTabbedView()->ApplyLineNumbers();
  EXPECT_EQ(made->GetTabbedView()->newDocuments, 2);
  EXPECT_EQ(made->GetTabbedView()->lineNumbersApplied, 1);
}

TEST_F(EditorStandinsTest, EscapeClosesItAndClearsTheHolderUnlessItRefuses) {
  ShowAndActivate();
  EditorKeyUnhandled = 0;
  run_xdotool({"key", "--clearmodifiers", "a"});
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return EditorKeyUnhandled == 1; })) << "a key passed on";

  holder.frame->RefuseCloseForTest(true);
  run_xdotool({"key", "--clearmodifiers", "Escape"});
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return EditorKeyUnhandled == 0; }));
  qv_test::wx_pump_pending();
  ASSERT_NE(holder.frame, nullptr) << "a refused close leaves the window";
  EXPECT_TRUE(holder.frame->IsShown());

  holder.frame->RefuseCloseForTest(false);
  run_xdotool({"key", "--clearmodifiers", "Escape"});
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return holder.frame == nullptr; }));
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return qv_test::client_windows_of(::getpid()).empty(); }));
}

}  // namespace
