// The web tools' document size limit given to the document engine, and
// what the HTML tab says of a page it could not read, without a window.

#include "app/webtools/document_size_limit.h"

#include <gtest/gtest.h>

#include <vector>

#include "halcyne/halcyne_event_listener.h"
#include "halcyne/settings.h"

namespace {

// Looks the entry up by its name in the engine's list, so a renamed or removed entry shows up as a
// test failure.
const settings::DebugEntry& LimitEntry() {
  for (const settings::DebugEntry& entry : settings::get_debug_settings()) {
    if (entry.name == u"Download size limit") return entry;
  }
  // Static, so the returned reference outlives the call. The caller's comparison still runs after
  // the failure is recorded.
  static const settings::DebugEntry none;
  ADD_FAILURE() << "the engine has no download size limit";
  return none;
}

TEST(DocumentSizeLimitTest, TheUsersLimitBecomesTheEnginesInTheRangeAllowed) {
  struct Case {
    std::int32_t mib;
    const char* text;
    std::int64_t bytes;
  };
  // Values outside 1 to 1024 are expected at the nearest end: -5 gives 1 MiB, or 1048576 bytes,
  // and 5000 gives 1024 MiB.
  const std::vector<Case> cases = {
      {16, "16 MiB", 16ll << 20},       {8, "8 MiB", 8ll << 20},  {1, "1 MiB", 1ll << 20},
      {0, "1 MiB", 1ll << 20},          {-5, "1 MiB", 1ll << 20}, {1024, "1024 MiB", 1024ll << 20},
      {5000, "1024 MiB", 1024ll << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mib);
    ApplyDocumentSizeLimit(c.mib);
    EXPECT_EQ(DocumentSizeLimitText(), c.text);
    EXPECT_EQ(LimitEntry().value.number, c.bytes);
  }
  // The limit outlasts the test, so the default goes back in; otherwise later tests in this
  // process would run with the last row's 1024 MiB.
  ApplyDocumentSizeLimit(DocumentSizeLimit::kDefaultMiB);
}

TEST(DocumentSizeLimitTest, AFailedLoadSaysWhyAndAPageOverTheLimitNamesTheSetting) {
  // Built from the engine's own phrase, so the match is tested against the wording the engine
  // defines. The file variant has a path after the phrase, which the expected text drops.
  const wxString over = wxString("The page is ") + halcyne::kLargerThanDownloadSizeLimit;
  const wxString file = wxString("The file is ") + halcyne::kLargerThanDownloadSizeLimit + ": /tmp/big.html";
  const wxString settingLine =
      "To read it, raise \"Largest page the web tools read\" on the Workspace page of Options, then load the "
      "page again.";
  struct Case {
    const char* name;
    wxString reason;
    wxString text;
  };
  // A stopped load and an empty reason both give no message.
  const std::vector<Case> cases = {
      {"a page over the limit", over,
       "The page was not read: it is larger than the web tools' limit of 8 MiB.\n" + settingLine},
      {"a file over the limit", file,
       "The page was not read: it is larger than the web tools' limit of 8 MiB.\n" + settingLine},
      {"another reason", "Couldn't connect to server", "The page was not read: Couldn't connect to server"},
      {"stopped", "Stopped", ""},
      {"no reason", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadFailureText(c.reason, "8 MiB"), c.text);
  }
}

}  // namespace
