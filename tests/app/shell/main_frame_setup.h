#pragma once

// What every test of the main frame in the test process does around its
// frames: the suite's folders and engine list once, the application and
// the frame's settings before each frame, the first document opened and
// its frame shown as the program does, and all of it ended after.
//
//   static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({"Alpha"}); }
//   void SetUp() override {
//     ASSERT_TRUE(qv_test::PrepareMainFrame());
//     ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
//   }
//   void TearDown() override { qv_test::CloseMainFrame(manager, frame); }

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <wx/weakref.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/resource_images.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/utl/window_activation.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/wx_app.h"

namespace qv_test {

// The per-user folders, the program's data folder (the status bar's and
// the splash's pictures), and an engine list of these names (without
// providers), in the order given; none leaves the list as it is.
inline void PrepareMainFrameSuite(const std::vector<const char*>& engines) {
  MainFrameFolders();
  SetResourceFolder(QV_OUTPUT_DIR "/data");
  if (engines.empty()) return;
  std::vector<std::pair<wxString, qvengine::PluginProvider*>> list;
  for (const char* name : engines) list.emplace_back(name, nullptr);
  GetBrowserCommandList().Fill(list);
}

// The application on the display, the frame's environment at its defaults
// and View as the default workspace. False when there is no display.
inline bool PrepareMainFrame() {
  if (!start_wx_app() || !wx_has_display()) return false;
  CMainFrame::GetEnvironment() = CMainFrame::Environment();
  GetGeneralSettings().DefaultWorkspace = 1;
  return true;
}

// Opens the first document as the program's start does and waits until
// its main frame is shown on the screen; frame follows the frame (null
// once it is gone). The start's reports go to reports when given.
inline ::testing::AssertionResult OpenMainFrame(std::unique_ptr<CQuenvarDocManager>& manager,
                                                wxWeakRef<CMainFrame>& frame,
                                                std::vector<wxString>* reports = nullptr) {
  manager = std::make_unique<CQuenvarDocManager>();
  if (!OpenFirstDocument(*manager, [reports](const wxString& text) {
        if (reports != nullptr) reports->push_back(text);
      }))
    return ::testing::AssertionFailure() << "the first document did not open";
  frame = manager->GetMainFrame();
  if (frame.get() == nullptr) return ::testing::AssertionFailure() << "the document has no main frame";
  if (!Pump([&] { return frame->IsShownOnScreen(); }))
    return ::testing::AssertionFailure() << "the main frame was not shown";
  return ::testing::AssertionSuccess();
}

// Runs xdotool while this process's events run (a window it waits for with
// --sync is this process's own), what this process asked of the display
// sent first.
inline void XdoPumping(const std::vector<std::string>& args) {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  child_process xdotool("/usr/bin/xdotool", args);
  EXPECT_TRUE(Pump([&] { return xdotool.wait_for_exit(std::chrono::milliseconds(0)); },
                   std::chrono::milliseconds(30000)));
}

// Makes the frame the active window as the window manager does for a
// person, and waits until it is.
inline ::testing::AssertionResult ActivateMainFrame(CMainFrame* frame) {
  XdoPumping({"windowactivate", "--sync", std::to_string(utl::NativeWindowId(frame))});
  if (!Pump([&] { return frame->IsActive(); }))
    return ::testing::AssertionFailure() << "the frame is not active";
  wx_pump_pending();
  return ::testing::AssertionSuccess();
}

// Closes the frame when it is there, ends the document manager, runs what
// that posted and puts the frame's environment back. afterFrame runs once
// the frame is gone, before the manager ends.
inline void CloseMainFrame(std::unique_ptr<CQuenvarDocManager>& manager, wxWeakRef<CMainFrame>& frame,
                           const std::function<void()>& afterFrame = {}) {
  if (frame != nullptr) {
    frame->Close(true);
    Pump([&] { return frame == nullptr; });
  }
  if (afterFrame) afterFrame();
  manager.reset();
  wx_pump_pending();
  CMainFrame::GetEnvironment() = CMainFrame::Environment();
}

}  // namespace qv_test
