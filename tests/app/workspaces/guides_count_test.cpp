// The usage counter "insert_guide_n": one count per guide a click inserts,
// none for a click that selects a guide, with the engine library's usage
// statistics running as in the program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workspaces/context.h"
#include "app/workspaces/guides_container.h"
#include "engine/engine_initialization.h"
#include "engine/statistics/statistics_value.h"
#include "tests/support/temp_dir.h"
#include "tools/utf_conversion.h"

namespace {

// Runs the engine around each test and reads the counter back as text, so a check compares the
// reading before a click with the one after. The engine starts before the context is set up and
// stops only after the context is torn down.
class GuidesCountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvengine::EngineInitializationSettings folders;
    folders.user_folder = tools::windows::utf8_to_utf16(folder_.file("user"));
    folders.temp_folder = tools::windows::utf8_to_utf16(folder_.path().string());
    qvengine::StatisticsInformation information;
    information.application_version = u"1.3.1";
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(qvengine::uniform_engine_initialization(folders, information));
    CQVContext::Teardown();
    CQVContext::Instance().GetCurrentTab()->mode = kWorkspaceModeDesign;
  }
  void TearDown() override {
    CQVContext::Teardown();
    qvengine::uniform_engine_shutdown();
  }

  // An empty value counts as 0, because std::stoi throws on an empty string.
  static int inserted() {
    const tools::module_wstring text = qvengine::get_statistics_value(u"insert_guide_n");
    return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
  }

  // Outlives TearDown, so the folders exist until the engine has shut down.
  qv_test::temp_dir folder_;
};

TEST_F(GuidesCountTest, EveryInsertedGuideCountsOnce) {
  CQVGuidesContainer& guides = GetContextData({0, kWorkspaceModeDesign})->guides;
  CQVGuidesContainer::Impl& x = guides.GetXList();
  CQVGuidesContainer::Impl& y = guides.GetYList();
  struct click_case {
    const char* name;
    CQVGuidesContainer::Impl& list;
    int at;
    int counted;
  };
  // The rows build on each other, as nothing is cleared between them: 105 is 5 away from 100 and
  // inserts, then 99 selects 100, 1 away.
  const click_case cases[] = {
      {"the first guide", x, 100, 1},
      {"a click 4 pixels away selects it", x, 104, 0},
      {"a click 5 pixels away inserts one", x, 105, 1},
      {"a click on a guide selects it", x, 105, 0},
      {"the other list's first guide", y, 100, 1},
      {"a click on the first guide selects it", x, 99, 0},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = inserted();
    guides.SelectOrInsert(c.list, c.at);
    EXPECT_EQ(inserted() - before, c.counted);
  }
  const int before = inserted();
  // Without Clear, the click at 100 would select the guide already there and count 0.
  guides.Clear();
  guides.SelectOrInsert(x, 100);
  EXPECT_EQ(inserted() - before, 1);
}

}  // namespace
