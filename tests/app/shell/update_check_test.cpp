// The update check: the update text split and judged field by field, the
// fetch with its limits against servers on 127.0.0.1, and the checker that
// brings a newer build to the user-interface thread, asks once per build and
// keeps the answer in profile.ini.

#include "app/shell/update_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/app_singletons.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_update_dialog.h"
#include "app/shell/update_checker.h"
#include "app/utl/module_text.h"
#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

using qv_test::test_http_server;

// Tests the update check from the inside out: first the functions that split, decode and judge
// text and addresses, then CheckForUpdate, which blocks its caller while a loopback server
// answers, and last the checker, which fetches on a worker and hands the result to the
// user-interface thread. Small helpers build the raw HTTP bytes that a server plays back. The
// checker tests share one wxWidgets application and one profile for the whole suite, with the
// stored build set back to 0 before each test. Nothing else runs an event loop there, so a test
// has to pump events before a posted result can be seen.
std::string Ok(const std::string& body, const std::string& extra = std::string()) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// Writes the size in hexadecimal, then the bytes, then a line end: 512 bytes are headed "200", 30
// bytes "1e". The closing "0" chunk is left to the caller. Empty input would itself give that
// closing chunk and end the body.
std::string Chunk(const std::string& bytes) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + bytes + "\r\n";
}

// Short times keep the case of the silent server brief: it is given up after about the 1.5 s for
// the transfer, far inside the 10 s the test allows.
UpdateFetchLimits ShortLimits() {
  UpdateFetchLimits limits;
  limits.connect = std::chrono::milliseconds(2000);
  limits.transfer = std::chrono::milliseconds(1500);
  return limits;
}

TEST(UpdateCheckTest, SplitsTheThreeFieldsAndJudgesTheBuild) {
  // accepted says that the text is well formed, newer that its build is above the running 7. The
  // two are separate: build 7 and build -3 are accepted and yet not newer.
  struct Case {
    const char* name;
    const char* text;
    bool accepted;
    int build;
    const char* version;
    bool newer;
  };
  // The build is read as a leading number: "  +12x" gives 12 and "abc" gives 0, which is accepted
  // but never newer. A number beyond 2147483647 is refused and not cut down to fit. The version
  // may have 64 characters, not 65, and what follows the third semicolon is ignored.
  const Case cases[] = {
      {"newer build", "8;1.3.2;http://127.0.0.1:1/dl;", true, 8, "1.3.2", true},
      {"running build", "7;1.3.1;http://127.0.0.1:1/dl;", true, 7, "1.3.1", false},
      {"rest after the third field ignored", "10;2.0;https://example.com/d;junk;more", true, 10, "2.0", true},
      {"only two fields", "8;1.3.2;http://127.0.0.1:1/dl", false, 0, "", false},
      {"first field not a number", "abc;1.3.2;http://127.0.0.1:1/dl;", true, 0, "1.3.2", false},
      {"blanks, sign and trailing text", "  +12x;v;http://h/;", true, 12, "v", true},
      {"negative build", "-3;v;http://h/;", true, -3, "v", false},
      {"largest 32-bit build", "2147483647;v;http://h/;", true, 2147483647, "v", true},
      {"build beyond 32 bits", "99999999999;v;http://h/;", false, 0, "", false},
      {"version of 64 characters",
       "8;aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;http://h/;", true, 8,
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true},
      {"version of 65 characters",
       "8;aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;http://h/;", false, 0, "", false},
      {"version with a line break", "8;1.3\n.2;http://h/;", false, 0, "", false},
      {"file address", "8;1.3.2;file:///usr/bin/xterm;", false, 0, "", false},
      {"script address", "8;1.3.2;javascript:alert(1);", false, 0, "", false},
      {"address with a blank", "8;1.3.2;http://x/a b;", false, 0, "", false},
      {"address with a quote", "8;1.3.2;http://x/a\"b;", false, 0, "", false},
      {"address with an apostrophe", "8;1.3.2;http://x/a'b;", false, 0, "", false},
      {"address without a host", "8;1.3.2;http:///etc;", false, 0, "", false},
      {"empty address", "8;1.3.2;;", false, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so a value left by an earlier row cannot satisfy a later one.
    UpdateAnnouncement found;
    ASSERT_EQ(SplitUpdateText(wxString::FromUTF8(c.text), found), c.accepted);
    // A refused text has no fields to compare; the remaining columns of those rows are only
    // fillers.
    if (!c.accepted) continue;
    EXPECT_EQ(found.build, c.build);
    EXPECT_EQ(found.versionText, wxString::FromUTF8(c.version));
    EXPECT_EQ(found.newer, c.newer);
  }
}

// The base has 19 characters, so 2048 - 19 = 2029 letters reach the limit exactly, and one more
// letter must be refused. The scheme is matched without regard to case, and a letter outside ASCII
// is refused.
TEST(UpdateCheckTest, DownloadAddressesUpToTheirLengthLimit) {
  const std::string base = "http://example.com/";
  const std::string fits = base + std::string(2048 - base.size(), 'a');
  EXPECT_TRUE(IsAcceptableDownloadUrl(wxString::FromUTF8(fits)));
  EXPECT_FALSE(IsAcceptableDownloadUrl(wxString::FromUTF8(fits + "a")));
  EXPECT_TRUE(IsAcceptableDownloadUrl("HTTPS://Example.com/Get"));
  EXPECT_FALSE(IsAcceptableDownloadUrl(wxString::FromUTF8("http://example.com/\xC3\xA9")));
}

// A slash at the end of the site is not doubled and blanks around it are dropped. A site without a
// host, or with a scheme other than http and https, gives an empty address, with which the checker
// starts nothing.
TEST(UpdateCheckTest, AddressOfTheUpdateTextFollowsTheSite) {
  EXPECT_EQ(UpdateTextAddress("http://127.0.0.1:5/"), "http://127.0.0.1:5/web/update.txt");
  EXPECT_EQ(UpdateTextAddress(" https://maker.example "), "https://maker.example/web/update.txt");
  EXPECT_EQ(UpdateTextAddress(""), "");
  EXPECT_EQ(UpdateTextAddress("ftp://maker.example"), "");
  EXPECT_EQ(UpdateTextAddress("file:///etc"), "");
  EXPECT_EQ(UpdateTextAddress("http://"), "");
}

TEST(UpdateCheckTest, BytesThatDoNotDecodeAreRefused) {
  qv_test::scoped_env locale("LC_ALL", "C.UTF-8");
  wxString text;
  EXPECT_TRUE(DecodeUpdateBytes("8;1.3.2;http://h/;", text));
  EXPECT_EQ(text, "8;1.3.2;http://h/;");
  EXPECT_FALSE(DecodeUpdateBytes("8;1.3.\xff\xfe;http://h/;", text));
  // The explicit 19 keeps the zero byte and what follows it; built from the plain literal, the
  // string would end after "8;1.3.2". The zero byte is refused although it is valid UTF-8.
  EXPECT_FALSE(DecodeUpdateBytes(std::string("8;1.3.2\0;http://h/;", 19), text));
}

TEST(UpdateCheckTest, OnlyAWholeTwoHundredAnswerWithinTheLimitsIsTaken) {
  qv_test::scoped_env locale("LC_ALL", "C.UTF-8");
  const std::string valid = "8;1.3.2;http://127.0.0.1:1/dl;";
  // 30 + 5120 = 5150 bytes that begin with a valid text. As the rest behind the third field is
  // ignored, only the size can lead to the refusal, and a fetch that cut the body and used its
  // start would be noticed.
  const std::string five_kib = valid + std::string(5 * 1024, 'x');
  struct Case {
    const char* name;
    test_http_server::behaviour behaviour;
    bool accepted;
  };
  // Several refused rows carry a text that would pass by itself, so that only one thing is wrong
  // with each. The 404 page, for one, differs from the first row just in its status line.
  const std::vector<Case> cases = {
      {"valid", test_http_server::answer(Ok(valid)), true},
      {"valid, chunked",
       test_http_server::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunk(valid) +
                                "0\r\n\r\n"),
       true},
      {"404 page holding a valid text",
       test_http_server::answer("HTTP/1.1 404 Not Found\r\nContent-Length: " + std::to_string(valid.size()) +
                                "\r\n\r\n" + valid),
       false},
      {"zero byte", test_http_server::answer(Ok(std::string("8;1.3.2\0;http://h/;", 19))), false},
      {"5 KiB announced", test_http_server::answer(Ok(five_kib)), false},
      {"bytes that do not decode", test_http_server::answer(Ok("8;\xff\xfe;http://h/;")), false},
      {"redirect to a file",
       test_http_server::answer(
           "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"),
       false},
      {"never answers", test_http_server::never_answer(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One server for each row, so its request count starts at 0 and belongs to that row alone.
    test_http_server server(c.behaviour);
    UpdateAnnouncement found;
    const auto start = std::chrono::steady_clock::now();
    // Runs the whole fetch on this thread and returns only when it is taken or given up.
    EXPECT_EQ(CheckForUpdate(wxString::FromUTF8(server.url("/web/update.txt")), found, ShortLimits()),
              c.accepted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    if (c.accepted) {
      EXPECT_EQ(found.build, 8);
      // The address comes without the semicolon that ended it.
      EXPECT_EQ(found.downloadUrl, "http://127.0.0.1:1/dl");
    } else {
      // A refusal leaves the announcement as it was constructed, with build 0.
      EXPECT_EQ(found.build, 0);
    }
    // A failed fetch is not tried a second time.
    EXPECT_EQ(server.request_count(), 1u);
  }
}

TEST(UpdateCheckTest, AnEndlessAnswerIsCutOffAtTheCap) {
  std::atomic<bool> closed{false};
  test_http_server server([&](test_http_server::socket_type& connection, const std::string&) {
    test_http_server::write(connection, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    boost::system::error_code error;
    // A chunked answer announces no total, so the reader can only stop it by counting what has
    // arrived. At most 128 * 1024 pieces of 512 bytes are sent, which makes the 64 MiB named
    // below.
    const std::string piece = Chunk(std::string(512, 'x'));
    // Bounded: the program must close long before 64 MiB.
    for (int i = 0; i < 128 * 1024 && !error; ++i)
      boost::asio::write(connection, boost::asio::buffer(piece), error);
    // True only when a write failed. Had the loop run out of pieces instead, closed would stay
    // false and the test would fail.
    closed = static_cast<bool>(error);
  });
  UpdateAnnouncement found;
  EXPECT_FALSE(CheckForUpdate(wxString::FromUTF8(server.url("/web/update.txt")), found, ShortLimits()));
  EXPECT_EQ(found.build, 0);
  // The server sees the connection closed: its writes fail long before it
  // ran out of data.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!closed && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(closed);
}

TEST(UpdateCheckTest, CancellingAbortsATransferThatNeverEnds) {
  test_http_server server(test_http_server::never_answer());
  UpdateFetchLimits limits;
  // Both limits lie far above the 20 s checked at the end, so a return within that time is owed to
  // the cancelling and not to a limit.
  limits.connect = std::chrono::seconds(60);
  limits.transfer = std::chrono::seconds(60);
  const auto start = std::chrono::steady_clock::now();
  std::atomic<bool> cancel{false};
  // Waits for the request to arrive, so that the cancelling meets a transfer under way and not one
  // still to be started.
  std::thread canceller([&] {
    while (server.request_count() == 0) std::this_thread::yield();
    cancel = true;
  });
  UpdateAnnouncement found;
  EXPECT_FALSE(CheckForUpdate(wxString::FromUTF8(server.url("/web/update.txt")), found, limits,
                              [&] { return cancel.load(); }));
  // A thread must be joined before its object is destroyed, or the process is terminated. For that
  // reason the check above is an EXPECT, which does not leave the test early.
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The checker against one profile file in a per-user folder of the test's.
class UpdateCheckerTest : public ::testing::Test {
 protected:
  // The folder is made and named in the environment before the application starts and before SetUp
  // first asks for the profile, so the tests write there and not into the user's own settings.
  static void SetUpTestSuite() {
    config_ = new qv_test::temp_dir;
    setenv("XDG_CONFIG_HOME", config_->path().c_str(), 1);
    ASSERT_TRUE(qv_test::start_wx_app());
  }
  static void TearDownTestSuite() {
    delete config_;
    config_ = nullptr;
  }
  // The profile outlives the single test, so a build stored by one would otherwise keep the next
  // from being asked.
  void SetUp() override { GetAppProfile().WriteProfileInt("Settings", "CheckedVerID", 0); }

  // Static because the suite's set-up and tear-down are static and the folder serves all its
  // tests.
  static qv_test::temp_dir* config_;
};
qv_test::temp_dir* UpdateCheckerTest::config_ = nullptr;

TEST_F(UpdateCheckerTest, AsksOncePerBuildAndKeepsTheAnswer) {
  // checked is the build stored beforehand, answer what the question returns, and stored the value
  // expected in the profile afterwards.
  struct Case {
    const char* name;
    int checked;
    int build;
    int answer;
    bool asked;
    bool opened;
    int stored;
  };
  // A question is due when the offered build is above the stored one: 10 against 9 asks, 9 against
  // 9 does not, and then the Yes in that row is never used. Later is the only answer that leaves
  // the old number in place.
  const Case cases[] = {
      {"No stores the build", 0, 8, kUpdateNo, true, false, 8},
      {"Later stores nothing", 0, 8, kUpdateLater, true, false, 0},
      {"Yes opens the page and stores", 0, 8, kUpdateYes, true, true, 8},
      {"closed acts as No", 0, 8, kUpdateClosed, true, false, 8},
      {"build already answered", 9, 9, kUpdateYes, false, false, 9},
      {"higher build asks again", 9, 10, kUpdateNo, true, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetAppProfile().WriteProfileInt("Settings", "CheckedVerID", c.checked);
    std::vector<wxString> asked;
    std::vector<wxString> opened;
    CQVUpdateChecker::Hooks hooks;
    // Takes the place of the dialog: it records the version it was given and returns the row's
    // answer at once. It refers to locals of this round, so the checker must not outlive them.
    hooks.ask = [&](const wxString& version) {
      asked.push_back(version);
      return c.answer;
    };
    hooks.open = [&](const wxString& address) {
      opened.push_back(address);
      return true;
    };
    CQVUpdateChecker checker(nullptr, ShortLimits(), hooks);
    // Filled in by hand and offered directly, so neither a server nor a worker takes part and the
    // outcome is there when OfferUpdate returns.
    UpdateAnnouncement announcement;
    announcement.build = c.build;
    announcement.versionText = "1.3.2";
    announcement.downloadUrl = "http://127.0.0.1:1/dl";
    announcement.newer = true;
    checker.OfferUpdate(announcement);
    EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(asked[0], "1.3.2");
    }
    // Fatal on a mismatch, because the first element is read just below.
    ASSERT_EQ(opened.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(opened[0], "http://127.0.0.1:1/dl");
    }
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(GetAppProfile().GetProfileInt("Settings", "CheckedVerID", -1), c.stored);
  }
}

TEST_F(UpdateCheckerTest, AWorkerBringsANewerBuildToTheUserInterfaceThread) {
  test_http_server server(test_http_server::answer(Ok("8;1.3.2;http://127.0.0.1:1/dl;")));
  std::vector<wxString> asked;
  CQVUpdateChecker::Hooks hooks;
  hooks.ask = [&](const wxString& version) {
    asked.push_back(version);
    return kUpdateNo;
  };
  hooks.open = [](const wxString&) { return true; };
  CQVUpdateChecker checker(nullptr, ShortLimits(), hooks);
  checker.Start(wxString::FromUTF8(server.url("/web/update.txt")));
  // The worker only posts its find; the question is asked while this thread handles events. Both
  // the hook and this condition therefore run on the same thread, and the list needs no lock.
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return !asked.empty(); }));
  EXPECT_EQ(asked[0], "1.3.2");
  EXPECT_EQ(GetAppProfile().GetProfileInt("Settings", "CheckedVerID", -1), 8);
}

TEST_F(UpdateCheckerTest, StoppingAbortsTheTransferAndDropsWhatWasPosted) {
  test_http_server server(test_http_server::never_answer());
  // As long as in the cancelling test above, so that only stopping the checker can explain a quick
  // end.
  UpdateFetchLimits limits;
  limits.connect = std::chrono::seconds(60);
  limits.transfer = std::chrono::seconds(60);
  bool asked = false;
  CQVUpdateChecker::Hooks hooks;
  hooks.ask = [&](const wxString&) {
    asked = true;
    return kUpdateNo;
  };
  const auto start = std::chrono::steady_clock::now();
  {
    // The block's end destroys the checker while its request is still unanswered; there is no call
    // of Stop, so the destructor has to abort the transfer by itself.
    CQVUpdateChecker checker(nullptr, limits, hooks);
    checker.Start(wxString::FromUTF8(server.url("/web/update.txt")));
    while (server.request_count() == 0) std::this_thread::yield();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // Handles what may still be queued now that the checker is gone. An event that still reached the
  // hook would set asked.
  qv_test::wx_pump_pending();
  EXPECT_FALSE(asked);
}

TEST_F(UpdateCheckerTest, NoAddressStartsNothing) {
  bool asked = false;
  CQVUpdateChecker::Hooks hooks;
  hooks.ask = [&](const wxString&) {
    asked = true;
    return kUpdateNo;
  };
  CQVUpdateChecker checker(nullptr, ShortLimits(), hooks);
  // An empty site gives an empty address, so this covers the path from a missing setting to a
  // check that does not begin.
  checker.Start(UpdateTextAddress(""));
  // Stop has to return normally when no worker was ever started, and the destructor runs after it
  // on the same checker.
  checker.Stop();
  qv_test::wx_pump_pending();
  EXPECT_FALSE(asked);
}

}  // namespace
