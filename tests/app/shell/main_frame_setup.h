#pragma once

// What every test of the main frame in the test process does before its
// frames: the suite's folders and engine list once, the application and
// the frame's settings before each frame.
//
//   static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({"Alpha"}); }
//   void SetUp() override { ASSERT_TRUE(qv_test::PrepareMainFrame()); ... }

#include <initializer_list>
#include <utility>
#include <vector>

#include "app/controls/resource_images.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/wx_app.h"

namespace qv_test {

// The per-user folders, the program's data folder, and an engine list of
// these names (without providers).
inline void PrepareMainFrameSuite(std::initializer_list<const char*> engines) {
  MainFrameFolders();
  SetResourceFolder(QV_OUTPUT_DIR "/data");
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

}  // namespace qv_test
