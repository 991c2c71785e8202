// The background page validation against a stub of the validation service:
// what each start sends to the main window and to the service, which pages
// never leave the machine, and which result a workspace keeps when results
// cross.

#include "app/webtools/page_validation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/webtools/local_page_address.h"
#include "charset/unicode_library.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validator_stub.h"
#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;
using qv_test::validator_stub;

// The main window as the validation sees it: the states it is sent, as
// "<tab> <mode>: <running> <valid> <errors> <warnings>".
class main_window : public wxEvtHandler {
 public:
  // Binds to the validation state's message id only. The handler turns the key and state into a
  // string while the event is being handled, so the tests hold no pointer into the message
  // afterwards.
  main_window() {
    Bind(
        utl::EVT_PRIVATE_MESSAGE,
        [this](utl::PrivateMessageEvent& message) {
          const auto* key = message.WParamAs<CQVWorkspaceKey>();
          const auto* state = message.LParamAs<CQVValidationState>();
          // A failed ASSERT returns from this lambda only, which is enough to keep the null
          // pointer from being read below. The test itself goes on and fails.
          ASSERT_NE(key, nullptr);
          ASSERT_NE(state, nullptr);
          states.push_back(std::to_string(key->tab) + " " + std::to_string(key->mode) + ": " +
                           std::to_string(state->running) + " " + std::to_string(state->valid) + " " +
                           std::to_string(state->errors) + " " + std::to_string(state->warnings));
        },
        utl::WM_QV_VALIDATIONSTATE);
  }
  // States in the order the window handled them. Tests clear the list between rows and wait on its
  // size.
  std::vector<std::string> states;
};

// Holds a stub service, a receiving window and a validation wired to both. A test changes the
// settings or the stub's answers, starts a validation, pumps the event queue and then compares the
// window's states with the stub's requests.
class PageValidationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(qv_test::start_wx_app());
    tools::unicodeLibInitialize();
  }

  // The validation gets a callback, not a copy of the settings, so a test can change the address
  // or validateLocalPages between two starts. The callback reads this fixture, which therefore has
  // to outlive the validation.
  PageValidationTest()
      : validation(
            &main, [this] { return settings; }, Limits()) {
    settings.address = stub.address();
  }

  // Limits of 20 seconds keep a slow test machine from turning an expected answer into a failed
  // attempt.
  static ValidatorLimits Limits() {
    ValidatorLimits limits;
    limits.step = 20s;
    limits.attempt = 20s;
    return limits;
  }

  // Runs the queue until no worker runs and their results are handled.
  bool Settle() {
    // Idle alone is not enough: a worker can be done while its result still waits in the event
    // queue, so the queue is pumped once more below. Returns false when the validation does not
    // become idle in time.
    if (!qv_test::wx_pump_until([&] { return validation.IsIdle(); })) return false;
    qv_test::wx_pump_pending();
    return true;
  }

  // The order of these members matters. They are destroyed from last to first, so the validation
  // goes before the settings its callback reads, the window it reports to and the service it asks.
  validator_stub stub;
  main_window main;
  PageValidationSettings settings;
  CQVPageValidation validation;
};

const CQVWorkspaceKey kDesign{3, 0};

TEST_F(PageValidationTest, AnAddressIsAskedByAddressOnlyAndItsVerdictSent) {
  struct row {
    const char* status;
    int errors;
    int warnings;
    const char* sent;
  };
  // The status is read whatever its case. The third number is 1 for a valid page, followed by
  // errors and warnings: "Invalid" with 7 and 1 becomes "3 0: 0 0 7 1".
  const row rows[] = {
      {"Valid", 0, 2, "3 0: 0 1 0 2"},
      {"VALID", 0, 0, "3 0: 0 1 0 0"},
      {"Invalid", 7, 1, "3 0: 0 0 7 1"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.status);
    main.states.clear();
    // The stub keeps its requests over all rows, so each row counts from here.
    const std::size_t asked = stub.requests().size();
    stub.then(validator_stub::verdict(r.status, r.errors, r.warnings));
    validation.StartPageValidation(kDesign, "http://pages.example/a");
    // Nothing has been pumped yet, so the running state must have been delivered inside
    // StartPageValidation itself.
    EXPECT_EQ(main.states, std::vector<std::string>{"3 0: 1 0 0 0"}) << "the running state, at once";
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return main.states.size() == 2; }));
    EXPECT_EQ(main.states[1], r.sent);
    ASSERT_EQ(stub.requests().size(), asked + 1);
    EXPECT_EQ(validator_stub::requested_address(stub.requests().back()), "http://pages.example/a");
  }
  EXPECT_EQ(stub.methods(), (std::vector<std::string>{"GET", "GET", "GET"})) << "never uploaded";
}

TEST_F(PageValidationTest, AboutBlankInAnyCaseStartsNothing) {
  for (const char* blank : {"about:blank", "ABOUT:BLANK", "About:Blank"})
    validation.StartPageValidation(kDesign, blank);
  EXPECT_TRUE(main.states.empty());
  EXPECT_TRUE(validation.IsIdle()) << "no worker";
  // A real page afterwards shows that the blank ones left nothing queued: the stub sees one
  // request, and it is for this page.
  validation.StartPageValidation(kDesign, "http://pages.example/b");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(stub.requests().size(), 1u);
  EXPECT_EQ(validator_stub::requested_address(stub.requests()[0]), "http://pages.example/b");
}

TEST_F(PageValidationTest, AFailedValidationSendsNothingAfterTheRunningState) {
  validator_stub::answer cut = validator_stub::verdict("Valid", 0, 0);
  // A well-formed HTTP reply without any X-W3C-Validator header, so the failure comes from the
  // missing verdict and not from the connection.
  cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
  struct row {
    const char* name;
    validator_stub::answer answer;
  };
  const row rows[] = {
      {"abort verdict", validator_stub::verdict("Abort", 0, 0)},
      {"no verdict headers", cut},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    main.states.clear();
    const std::size_t asked = stub.requests().size();
    // This answer is given to every attempt of the row, unlike then(), which queues a single
    // answer.
    stub.otherwise(r.answer);
    validation.StartPageValidation(kDesign, "http://pages.example/c");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(stub.requests().size(), asked + 3) << "three attempts by address, no upload";
    EXPECT_EQ(main.states, std::vector<std::string>{"3 0: 1 0 0 0"});
  }
  // A service that refuses the connection.
  main.states.clear();
  settings.address = "http://127.0.0.1:1";
  validation.StartPageValidation(kDesign, "http://pages.example/c");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(main.states, std::vector<std::string>{"3 0: 1 0 0 0"});
}

TEST_F(PageValidationTest, LocalPagesStayOnTheMachineUnlessTheUserAllowsThem) {
  const std::string servedPage = "<!DOCTYPE html><title>local</title><p>local page";
  const std::string filePage = "<!DOCTYPE html><title>file</title><p>file page";
  qv_test::page_server pages({{"/local.html", servedPage}});
  qv_test::temp_dir dir;
  const std::string file = dir.file("file.html");
  std::ofstream(file, std::ios::binary) << filePage;
  const std::string served = pages.url("/local.html");
  const std::string fileUrl = "file://" + file;

  // A page on the loopback address, a file URL, a host name without a dot and a bare path: four
  // different ways to be local. With validateLocalPages off they get the running state and no
  // verdict.
  for (const std::string& url :
       {served, fileUrl, std::string("http://intranet/a"), std::string("/tmp/x.html")}) {
    SCOPED_TRACE(url);
    main.states.clear();
    validation.StartPageValidation(kDesign, wxString::FromUTF8(url.c_str()));
    EXPECT_EQ(main.states, std::vector<std::string>{"3 0: 1 0 0 0"}) << "Not validated";
    EXPECT_TRUE(validation.IsIdle()) << "no worker";
  }
  // Pumps the queue before the request lists are checked, so a late worker or result would show
  // here.
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(stub.requests().empty());
  EXPECT_TRUE(pages.requests().empty()) << "not even read";

  settings.validateLocalPages = true;
  stub.otherwise(validator_stub::verdict("Invalid", 1, 0));
  // With the setting on, the same two pages are uploaded, and the service gets the content and
  // never has to fetch the address.
  for (const auto& [url, page] : {std::pair<std::string, std::string>{served, servedPage},
                                  std::pair<std::string, std::string>{fileUrl, filePage}}) {
    SCOPED_TRACE(url);
    main.states.clear();
    const std::size_t asked = stub.requests().size();
    validation.StartPageValidation(kDesign, wxString::FromUTF8(url.c_str()));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(stub.requests().size(), asked + 1);
    EXPECT_EQ(stub.methods().back(), "POST") << "uploaded";
    EXPECT_EQ(validator_stub::form_part(stub.requests().back(), "uploaded_file").value, page)
        << "as the file it is";
    EXPECT_EQ(main.states, (std::vector<std::string>{"3 0: 1 0 0 0", "3 0: 0 0 1 0"}));
  }
}

TEST_F(PageValidationTest, TheLastStartOfAWorkspaceWinsWhateverArrivesLast) {
  validator_stub::answer first = validator_stub::verdict("Invalid", 9, 9);
  // The first page's answer is held back until release_held, which makes the older validation
  // finish last.
  first.held = true;
  stub.on("http://pages.example/first", first);
  stub.on("http://pages.example/second", validator_stub::verdict("Valid", 0, 1));
  stub.on("http://pages.example/other-tab", validator_stub::verdict("Invalid", 4, 0));
  validation.StartPageValidation(kDesign, "http://pages.example/first");
  // Waits until the first request is with the stub, so that the second start meets a validation
  // already under way.
  ASSERT_TRUE(stub.wait_for_requests(1));
  validation.StartPageValidation(kDesign, "http://pages.example/second");
  // Another workspace's start does not supersede this one's.
  validation.StartPageValidation({4, 0}, "http://pages.example/other-tab");
  // Five states are three running states and two verdicts, for the second page and the other tab.
  // Only then is the first answer let go, so a sixth state could only come from the superseded
  // start.
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return main.states.size() == 5; }));
  stub.release_held();
  ASSERT_TRUE(Settle());
  // The stub counts a connection once it has closed it, which may be just
  // after the client read the answer.
  EXPECT_TRUE(qv_test::eventually([&] { return stub.finished_connections() == 3u; }))
      << "the first page's answer went out";
  EXPECT_EQ(main.states[0], "3 0: 1 0 0 0");
  EXPECT_EQ(main.states[1], "3 0: 1 0 0 0");
  EXPECT_EQ(main.states[2], "4 0: 1 0 0 0");
  // The two verdicts in the order their workers finished; the first page's
  // never.
  EXPECT_EQ(main.states.size(), 5u);
  // Two workers run side by side, so either verdict may come first and the order is left open.
  EXPECT_THAT(std::vector<std::string>(main.states.begin() + 3, main.states.end()),
              ::testing::UnorderedElementsAre("3 0: 0 1 0 1", "4 0: 0 0 4 0"));
}

TEST_F(PageValidationTest, StopAbortsARunningValidationAndDeliversNothing) {
  validator_stub::answer never;
  never.never = true;
  stub.otherwise(never);
  validation.StartPageValidation(kDesign, "http://pages.example/slow");
  // Without this wait Stop could come before the request was sent, and the test would not cover
  // aborting an exchange in progress.
  ASSERT_TRUE(stub.wait_for_requests(1));
  validation.Stop();
  EXPECT_TRUE(validation.IsIdle());
  // Handles whatever is still queued, so a result posted around the time of Stop would be seen.
  qv_test::wx_pump_pending();
  EXPECT_EQ(main.states, std::vector<std::string>{"3 0: 1 0 0 0"});
  validation.StartPageValidation(kDesign, "http://pages.example/later");
  EXPECT_EQ(main.states.size(), 1u) << "nothing starts after Stop";
}

TEST(LocalPageAddressTest, PagesOfThisMachineAndPrivateNetworksAreKnownByTheirAddress) {
  struct row {
    const char* url;
    bool local;
  };
  const row rows[] = {
      {"file:///home/me/a.html", true},
      {"FILE:///a", true},
      {"/home/me/a.html", true},
      {"http://localhost/", true},
      {"http://LOCALHOST:8080/a", true},
      {"http://app.localhost/", true},
      {"http://printer.local/", true},
      {"http://intranet/", true},
      {"intranet/page", true},
      {"http://127.0.0.1:8000/", true},
      {"http://127.1/", true},
      {"http://2130706433/", true},
      {"http://0x7f000001/", true},
      {"http://10.1.2.3/", true},
      {"http://172.16.0.1/", true},
      {"http://172.31.255.255/", true},
      {"http://192.168.1.1/", true},
      {"http://169.254.0.1/", true},
      {"http://0.0.0.0/", true},
      {"http://[::1]/", true},
      {"http://[::]/", true},
      {"http://[fe80::1]/", true},
      {"http://[fd12:3456::1]/", true},
      {"http://[::ffff:192.168.0.1]/", true},
      {"http://user@localhost/", true},
      {"http://example.com@10.0.0.1/", true},
      {"ftp://example.com/", true},
      {"data:text/html,<p>", true},
      {"", true},
      {"http://example.com/", false},
      {"https://www.example.com/a?b=localhost", false},
      {"example.com/a", false},
      {"http://172.32.0.1/", false},
      {"http://8.8.8.8/", false},
      {"http://[2001:db8::1]/", false},
      {"http://[::ffff:8.8.8.8]/", false},
      {"http://localhost.example.com/", false},
      {"http://example.com:8080/", false},
      {"example.com:8080/a", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.url);
    EXPECT_EQ(IsPrivatePageAddress(r.url), r.local);
  }
}

}  // namespace
