#pragma once

// The base of the test suites that run WebKit beside two test engines,
// Alpha and Beta, each in its own plugrun: started once for the suite with
// the engine library, the page script of the build tree and WebKit without
// compositing; the profile (config) and the test engines' journals
// (kJournals) below the suite's folder. A suite keeps its own windows,
// workspace and page server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/workspaces/engine_library_fixture.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/support/wx_app.h"

namespace qv_test {

class webkit_engines_test : public ::testing::Test {
 protected:
  // Alpha's and Beta's journals, files of the suite's folder.
  static constexpr const char* kJournals[] = {"alpha.txt", "beta.txt"};

  static void SetUpTestSuite() {
    ASSERT_TRUE(start_wx_app());
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    ::setenv("XDG_CONFIG_HOME", Folder().file("config").c_str(), 1);
    ASSERT_TRUE(start_engine_library());
    tools::module_wstring script;
    ASSERT_TRUE(read_built_page_script(script));
    engines_ = new workspace_engines;
    ASSERT_EQ(engines_->load({engine_entry("Alpha", Folder().file(kJournals[0])),
                              engine_entry("Beta", Folder().file(kJournals[1]))},
                             script, "testengine.so", {"webkit.so"}),
              3u);
  }
  static void TearDownTestSuite() {
    delete engines_;
    engines_ = nullptr;
    stop_engine_library();
  }
  static const temp_dir& Folder() { return engine_library_folder(); }

  inline static workspace_engines* engines_ = nullptr;
};

}  // namespace qv_test
