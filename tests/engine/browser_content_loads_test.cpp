// Which page a completion ends: the browser content's load tracking driven
// with the host's navigations, completions, loads asked for and stops
// alone, without a host process. A completion ends the load it belongs to
// and no other: by the plugin's load number when the plugin gives one, by
// the count of completions owed when it gives none.
// Beside the loads: the page script's focus reports, which the content
// keeps for a key to be decided without asking the page.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/browser_content.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/support/text.h"

namespace {

using qvengine::detail2::BrowserContent;

struct step {
  enum kind_t { navigate, complete, ask, stop } kind;
  const char16_t* url = nullptr;
  unsigned load = 0;
};

step navigate(const char16_t* url, unsigned load) {
  return {step::navigate, url, load};
}
step complete(unsigned load) {
  return {step::complete, nullptr, load};
}
const step ask{step::ask};
const step stop{step::stop};

struct load_case {
  const char* name;
  std::vector<step> steps;
  // The page the content holds at the end ("" when none: a load asked for
  // is still without its page), and whether it is complete.
  const char* page;
  bool page_complete;
};

void PrintTo(const load_case& c, std::ostream* out) {
  *out << c.name;
}

class BrowserContentLoadsTest : public ::testing::TestWithParam<load_case> {};

TEST_P(BrowserContentLoadsTest, ACompletionEndsItsOwnLoadOnly) {
  const load_case& c = GetParam();
  auto listener = std::make_shared<qv_test::recording_listener>();
  BrowserContent content(nullptr, listener);
  // No page script: the worker reports what the events bring and sends
  // nothing (there is no host).
  content.data()->script_enabled = false;
  auto service = content.service_listener();
  for (const step& s : c.steps) {
    switch (s.kind) {
      case step::navigate:
        service->OnNavigateOfLoad(s.url, s.load);
        break;
      case step::complete:
        service->OnDocumentCompleteOfLoad(s.load);
        break;
      case step::ask:
        service->OnLoadAsked();
        break;
      case step::stop:
        service->OnLoadStopped();
        break;
    }
  }
  const auto state = content.load_state();
  if (*c.page == '\0') {
    EXPECT_EQ(state, nullptr) << "the load asked for is still without its page";
    return;
  }
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(qv_test::narrow(state->url), c.page);
  EXPECT_EQ(state->document_complete.load(), c.page_complete);
}

// Whether the page's focus takes the scrolling keys comes from the page
// script's last report, which the content keeps out of the page's console
// and reads without asking the page; a new page starts without it.
TEST(BrowserContentFocusTest, TheLastFocusReportAnswersAtOnceAndANewPageForgetsIt) {
  auto listener = std::make_shared<qv_test::recording_listener>();
  BrowserContent content(nullptr, listener);
  content.data()->script_enabled = false;
  auto service = content.service_listener();
  service->OnConsoleMessage(u"\u0001_QV.focus:1");
  EXPECT_FALSE(content.FocusTakesKeys()) << "no page";
  service->OnNavigateOfLoad(u"http://a/", 1);
  content.load_state()->script_ready = true;
  EXPECT_FALSE(content.FocusTakesKeys());
  service->OnConsoleMessage(u"\u0001_QV.focus:1");
  EXPECT_TRUE(content.FocusTakesKeys());
  service->OnConsoleMessage(u"a line of the page's");
  service->OnConsoleMessage(u"\u0001_QV.focus:0");
  EXPECT_FALSE(content.FocusTakesKeys());
  service->OnConsoleMessage(u"\u0001_QV.focus:1");
  service->OnNavigateOfLoad(u"http://b/", 2);
  content.load_state()->script_ready = true;
  EXPECT_FALSE(content.FocusTakesKeys()) << "the page before's report";
  ASSERT_TRUE(listener->wait_for("console a line of the page's"));
  for (const std::string& call : listener->calls())
    EXPECT_EQ(call.find("_QV.focus"), std::string::npos) << "a report reached the console: " << call;
}

const load_case kCases[] = {
    {"a replaced page's late end is not the next page's",
     {navigate(u"a", 1), ask, navigate(u"b", 2), complete(1)},
     "b",
     false},
    {"the page's own end completes it after a replaced page's",
     {navigate(u"a", 1), ask, navigate(u"b", 2), complete(1), complete(2)},
     "b",
     true},
    {"a replaced page's end before the asked load's page ends nothing",
     {navigate(u"a", 1), ask, complete(1)},
     "",
     false},
    {"a replaced page's end, then the asked load's own page and end",
     {navigate(u"a", 1), ask, complete(1), navigate(u"b", 2), complete(2)},
     "b",
     true},
    {"the asked load ends without a page: the page shown stays, complete",
     {navigate(u"a", 1), complete(1), ask, complete(2)},
     "a",
     true},
    {"a load the page began ends without a page: the page shown is not completed",
     {navigate(u"a", 1), complete(3)},
     "a",
     false},
    {"a load replaced before its page owes its end",
     {navigate(u"a", 1), complete(1), ask, ask, complete(2)},
     "",
     false},
    {"the end owed by a replaced load, then the asked load's",
     {navigate(u"a", 1), complete(1), ask, ask, complete(2), complete(3)},
     "a",
     true},
    // An address the plugin held and dropped for a newer one ends as a
    // numbered load without a page, so that the last load asked for ends.
    {"a dropped address's end, a replaced load's and the last one's without a page",
     {navigate(u"a", 1), complete(1), ask, ask, ask, complete(2), complete(3), complete(4)},
     "a",
     true},
    {"a load stopped before its page owes its end to no later load",
     {navigate(u"a", 1), complete(1), ask, stop, ask, complete(2)},
     "",
     false},
    // A plugin that numbers no loads: the content counts the completions
    // owed by the loads replaced, and a late one after the next navigation
    // cannot be told from that page's own.
    {"without numbers, the page's end completes it", {navigate(u"a", 0), complete(0)}, "a", true},
    {"without numbers, a replaced page's end before the next page is owed",
     {navigate(u"a", 0), ask, complete(0), navigate(u"b", 0)},
     "b",
     false},
    {"without numbers, the asked load ends without a page",
     {navigate(u"a", 0), complete(0), ask, complete(0)},
     "a",
     true},
};

INSTANTIATE_TEST_SUITE_P(Loads, BrowserContentLoadsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<load_case>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c)
                             if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                                 (*c >= '0' && *c <= '9'))
                               name += *c;
                           return name;
                         });

}  // namespace
