// The update check in the real program run from the test tree on a private
// display, with the maker's site pointing at a server on 127.0.0.1: a newer
// build maps "New Version", whose close acts as No and is kept in
// profile.ini; a server that never answers holds neither the start nor the
// exit.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/xdo.h"

namespace {

using namespace std::chrono_literals;
using qv_test::test_http_server;

const std::string kProgram = std::string(QV_TEST_TREE_DIR) + "/Quenvar";

// Tries the condition before looking at the clock, so it runs at least once even with a bound of
// zero, and false comes only after a failed try at or past the deadline. The bound does not
// interrupt a condition that itself blocks.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = 60000ms) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    // poll ignores a negative descriptor, so the call is simply a pause of 10 ms between two
    // tries.
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, 10);
  }
  return true;
}

// A file that is missing gives the same empty string as an empty one. The tests lean on this: an
// empty launched.txt text means that no browser was started.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Holds one test's private folder, the environment that leads the child into it, and the helpers
// that start, find and close the program.
class UpdateCheckProgramTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no program is started without a
  // window manager or its folders.
  void SetUp() override {
    ASSERT_TRUE(eventually([] { return qv_test::window_manager_running(); }, 30000ms));
    // mkdir makes one level at a time, so "config" must stand before "config/Quenvar". Mode 0700
    // is what the XDG rules ask of a runtime folder, which "run" becomes.
    for (const char* folder : {"run", "config", "config/Quenvar", "tmp"})
      ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
    // The stream closes when SetUp returns, so the settings are on disk before a test body starts
    // the program.
    std::ofstream config(dir.file("config/Quenvar/config.ini"), std::ios::binary);
    config << "Version=1\nHomePage=about:blank\nStartup=0\nLastWorkspace=1\n";
  }

  // A desktop browser that only writes down what it is handed, one argument
  // a line, reached both ways the toolkit may launch one: the desktop's
  // default handler of web addresses and xdg-open on the PATH.
  void install_recording_browser() {
    // Again parents come first: "data" before "data/applications".
    for (const char* folder : {"bin", "data", "data/applications"})
      ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
    const std::string recorder = dir.file("bin/record-browser");
    {
      // The inner block closes the stream, so the script is written out in full before it is made
      // executable.
      std::ofstream script(recorder, std::ios::binary);
      // Each argument gets a line of its own and is appended. An address that a launcher had split
      // at some character would therefore show as two lines and fail the exact comparison in the
      // Yes case.
      script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << launched() << "'; done\n";
    }
    ASSERT_EQ(::chmod(recorder.c_str(), 0700), 0);
    // Both ways of launching end in the same script and so in the same record.
    ASSERT_EQ(::symlink(recorder.c_str(), dir.file("bin/xdg-open").c_str()), 0);
    // In a desktop entry %u stands for a single address, passed as one argument.
    std::ofstream desktop(dir.file("data/applications/qv-record-browser.desktop"), std::ios::binary);
    desktop << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n";
    // mimeapps.list in the user's configuration folder goes before the system's defaults, so the
    // desktop's real browser is not chosen.
    std::ofstream apps(dir.file("config/mimeapps.list"), std::ios::binary);
    apps << "[Default Applications]\nx-scheme-handler/http=qv-record-browser.desktop\n"
            "x-scheme-handler/https=qv-record-browser.desktop\n";
    // The test's folder is put in front of the old PATH, so its xdg-open is found before an
    // installed one while sh and the other tools stay reachable.
    path_ = std::make_unique<qv_test::scoped_env>("PATH", (dir.file("bin") + ":" + ::getenv("PATH")).c_str());
    data_ = std::make_unique<qv_test::scoped_env>("XDG_DATA_HOME", dir.file("data").c_str());
  }
  std::string launched() const { return dir.file("launched.txt"); }

  // Starts the program, waits until the server has seen the request, and
  // closes the main window: true when it ended with 0 and never showed the
  // question. A question due would hold the close (its modal grab keeps the
  // main window from closing) and be seen among the program's windows.
  // wait_more runs between the request and the close.
  bool runs_silently(const test_http_server& server, std::size_t requests = 1,
                     const std::function<void()>& wait_more = nullptr) {
    qv_test::child_process program(kProgram, {});
    const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
    // The ASSERT macros need a function that returns void, so here a failure is recorded with
    // EXPECT and the function leaves by hand.
    EXPECT_NE(window, 0u);
    if (window == 0) return false;
    // The count covers the server's whole life, not this run alone. A caller whose server has
    // already served one start passes 2, as the Yes and No cases do.
    EXPECT_TRUE(eventually([&] { return server.request_count() == requests; }));
    if (wait_more) wait_more();
    EXPECT_TRUE(qv_test::request_close(window));
    bool asked = false;
    // Each round looks at the windows first and at the exit second, and asked stays true once set,
    // so a question that shows up and goes again between the close and the exit is still reported.
    EXPECT_TRUE(eventually([&] {
      for (unsigned long shown : qv_test::client_windows_of(program.pid()))
        asked = asked || qv_test::window_title(shown) == "New Version";
      return program.wait_for_exit(0ms);
    }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(program.exit_code(), 0);
    return !asked && program.exit_code() == 0;
  }

  // Replaces the whole profile, which also wipes a build number stored by an earlier case. The
  // stream closes on return, so the program can be started directly afterwards.
  void write_profile(const std::string& site, int checked) {
    std::ofstream out(profile(), std::ios::binary);
    out << "[Settings]\nFeedbackSite=" << site << "\nCheckedVerID=" << checked << "\n";
  }
  std::string profile() const { return dir.file("config/Quenvar/profile.ini"); }

  // Returns 0 when no viewable window of that title appears within the 60 s of eventually. Windows
  // that exist but are not yet mapped are passed over, since keys and close requests need one that
  // is on screen.
  unsigned long window_titled(pid_t pid, const std::string& title) {
    unsigned long found = 0;
    eventually([&] {
      for (unsigned long window : qv_test::client_windows_of(pid))
        if (qv_test::is_viewable(window) && qv_test::window_title(window) == title) found = window;
      return found != 0;
    });
    return found;
  }

  // Must stay the first member: the variables below build their values from it, and members are
  // destroyed in reverse order, so the folder goes only after them.
  qv_test::temp_dir dir;
  qv_test::scoped_env runtime{"XDG_RUNTIME_DIR", dir.file("run").c_str()};
  qv_test::scoped_env config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
  qv_test::scoped_env temporary{"TMPDIR", dir.file("tmp").c_str()};
  qv_test::scoped_env compositing{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"};
  qv_test::scoped_env engines{"QV_TESTENGINE_PARAMETERS", "short_name=Test\n"};
  // Both stay empty unless install_recording_browser fills them; the other tests run with the PATH
  // they inherited.
  std::unique_ptr<qv_test::scoped_env> path_;
  std::unique_ptr<qv_test::scoped_env> data_;
};

TEST_F(UpdateCheckProgramTest, ANewerBuildAsksAndClosingTheQuestionActsAsNo) {
  // The last semicolon matters: the third field counts only when it is ended, and the same text
  // without it is one of the refused answers below.
  const std::string text = "8;1.3.2;http://127.0.0.1:1/dl;";
  test_http_server server(test_http_server::answer(
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text));
  // With 0 stored, build 8 is both above the running build 7 and not yet answered, so the question
  // is due.
  write_profile("http://127.0.0.1:" + std::to_string(server.port()), 0);
  qv_test::child_process program(kProgram, {});
  const unsigned long question = window_titled(program.pid(), "New Version");
  ASSERT_NE(question, 0u);
  // The blank after the name is part of the search, so a request with a query string behind
  // update.txt would not match.
  EXPECT_NE(server.requests().at(0).find("GET /web/update.txt "), std::string::npos);
  ASSERT_TRUE(qv_test::request_close(question));
  // The program writes the file in its own time after the close request, so the text is polled for
  // and not read once.
  ASSERT_TRUE(eventually([&] { return read_file(profile()).find("CheckedVerID=8") != std::string::npos; }))
      << read_file(profile());
  const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_EQ(server.request_count(), 1u) << "nothing but the update text is fetched";
}

TEST_F(UpdateCheckProgramTest, ClosingTheProgramAbortsACheckThatNeverEnds) {
  // Set before the child is created, because a later change would not reach it. The limit of 60 s
  // is twice the 30 s allowed for the exit, so an exit that sat out the limit would show.
  qv_test::scoped_env limit{"QUENVAR_UPDATE_LIMIT_MS", "60000"};
  test_http_server server(test_http_server::never_answer());
  write_profile("http://127.0.0.1:" + std::to_string(server.port()), 0);
  qv_test::child_process program(kProgram, {});
  const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(eventually([&] { return server.request_count() == 1; }));
  // The clock starts only once the server holds the request, so the close falls into a running
  // check and not before it.
  const auto closed = std::chrono::steady_clock::now();
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 30s) << "the check's minute did not hold the exit";
}

// The question answered with the keyboard, as a person does (the focus
// starts on Yes; Tab moves to Later, then No; Space presses): what
// profile.ini keeps and what reaches the browser.
TEST_F(UpdateCheckProgramTest, TheAnswerIsKeptOncePerBuildAndOnlyYesOpensTheAddress) {
  install_recording_browser();
  // An ASSERT that fails inside the helper leaves only the helper, so the test has to ask and stop
  // itself.
  if (HasFatalFailure()) return;
  // stored tells whether CheckedVerID=8 must end up in profile.ini, opened whether the address
  // must reach the browser. Later is the answer with neither, and so the one after which the next
  // start asks again.
  struct Case {
    const char* name;
    const char* keys;
    bool stored;
    bool opened;
  };
  const Case cases[] = {
      {"Yes", "space", true, true},
      {"Later", "Tab space", false, false},
      {"No", "Tab Tab space", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder appends, so the previous case's record has to go first. When there is none,
    // remove fails and nothing depends on it.
    std::remove(launched().c_str());
    // The download address has a server of its own, so its request count shows by itself whether
    // the program fetched the address it should only pass on.
    test_http_server download(test_http_server::answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    // The case name makes the address differ from case to case, for example "/dl?from=Yes", so a
    // record can be tied to its own case.
    const std::string address = "http://127.0.0.1:" + std::to_string(download.port()) + "/dl?from=" + c.name;
    const std::string text = "8;1.3.2;" + address + ";";
    test_http_server server(test_http_server::answer(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text));
    write_profile("http://127.0.0.1:" + std::to_string(server.port()), 0);
    qv_test::child_process program(kProgram, {});
    const unsigned long question = window_titled(program.pid(), "New Version");
    ASSERT_NE(question, 0u);
    // The keys go to whichever window has the focus, so the question is made active and confirmed
    // as such before they are sent.
    ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(question)));
    ASSERT_TRUE(eventually([&] { return qv_test::active_window() == question; }));
    ASSERT_TRUE(qv_test::xdo(std::string("key --delay 50 ") + c.keys));
    ASSERT_TRUE(eventually([&] { return !qv_test::is_viewable(question); }));
    if (c.opened) {
      // The recorder writes the newline after the address, so once it is there the line is
      // complete and can be compared.
      ASSERT_TRUE(eventually([&] { return read_file(launched()).find('\n') != std::string::npos; }));
      EXPECT_EQ(read_file(launched()), address + "\n") << "exactly the address, as one argument";
    }
    if (c.stored) {
      ASSERT_TRUE(eventually([&] {
        return read_file(profile()).find("CheckedVerID=8") != std::string::npos;
      })) << read_file(profile());
    }
    const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(qv_test::request_close(window));
    ASSERT_TRUE(program.wait_for_exit(60s));
    EXPECT_EQ(program.exit_code(), 0);
    // Read after the exit, when the program can no longer hand over an address.
    if (!c.opened) {
      EXPECT_EQ(read_file(launched()), "");
    }
    if (c.stored) {
      // The next start stays silent once the server has answered.
      EXPECT_TRUE(runs_silently(server, 2));
    } else {
      EXPECT_EQ(read_file(profile()).find("CheckedVerID=8"), std::string::npos) << read_file(profile());
      // The next start asks again.
      qv_test::child_process again(kProgram, {});
      // The server still offers build 8 and the profile still lacks it, so the question must
      // return. Closing it acts as No and stores the build this time.
      const unsigned long asked = window_titled(again.pid(), "New Version");
      ASSERT_NE(asked, 0u);
      ASSERT_TRUE(qv_test::request_close(asked));
      ASSERT_TRUE(
          eventually([&] { return read_file(profile()).find("CheckedVerID=8") != std::string::npos; }));
      const unsigned long main = window_titled(again.pid(), "Untitled - Quenvar");
      ASSERT_TRUE(qv_test::request_close(main));
      ASSERT_TRUE(again.wait_for_exit(60s));
    }
    // Covers both starts of the case, as the server lives through the whole round.
    EXPECT_EQ(download.request_count(), 0u) << "the program itself never fetches the download address";
  }
}

// Answers the program refuses whole: no question, nothing stored, nothing
// opened, the program still runs and ends normally, and nothing but the
// update text is fetched.
TEST_F(UpdateCheckProgramTest, RefusedAnswersShowNothingAndTheProgramRunsOn) {
  install_recording_browser();
  if (HasFatalFailure()) return;
  // The length is taken from the string, so a zero byte inside the body is counted and sent like
  // the others.
  const auto ok = [](const std::string& body) {
    return test_http_server::answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + body);
  };
  // Set by the server's handler while the test thread polls it, hence atomic.
  std::atomic<bool> streamEnded{false};
  const auto endless = [&](test_http_server::socket_type& connection, const std::string&) {
    test_http_server::write(connection, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    boost::system::error_code error;
    // Chunk sizes are hexadecimal: 400 is 1024, the number of nines that follow. The closing chunk
    // of size 0 is never sent, so the answer has no end of its own.
    const std::string chunk = "400\r\n" + std::string(1024, '9') + "\r\n";
    while (!error) boost::asio::write(connection, boost::asio::buffer(chunk), error);
    // Reached only after a write has failed, that is, once the program's side of the connection is
    // gone.
    streamEnded = true;
  };
  struct Case {
    const char* name;
    test_http_server::behaviour serve;
    int checked;
  };
  const Case cases[] = {
      {"zero byte", ok(std::string("8;1.3.2;http://127.0.0.1:1/dl;\0", 31)), 0},
      {"5 KiB announced", ok("8;1.3.2;http://127.0.0.1:1/dl;" + std::string(5 * 1024, ' ')), 0},
      {"endless chunked answer", endless, 0},
      {"404 page holding a valid text",
       test_http_server::answer(
           "HTTP/1.1 404 Not Found\r\nContent-Length: 30\r\n\r\n8;1.3.2;http://127.0.0.1:1/dl;"),
       0},
      {"bytes that do not decode", ok("8;1.3\xff\xfe;http://127.0.0.1:1/dl;"), 0},
      {"build beyond 32 bits", ok("99999999999;1.3.2;http://127.0.0.1:1/dl;"), 0},
      {"65-character version", ok("8;" + std::string(65, 'v') + ";http://127.0.0.1:1/dl;"), 0},
      {"version with a line break", ok("8;1.3\n.2;http://127.0.0.1:1/dl;"), 0},
      {"file address", ok("8;1.3.2;file:///usr/bin/xterm;"), 0},
      {"script address", ok("8;1.3.2;javascript:alert(1);"), 0},
      {"address with a blank", ok("8;1.3.2;http://x/a b;"), 0},
      {"address with a quote", ok("8;1.3.2;http://x/a\"b;"), 0},
      {"address of 2,049 characters", ok("8;1.3.2;http://x/" + std::string(2049 - 9, 'a') + ";"), 0},
      {"redirect to a local file",
       test_http_server::answer(
           "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"),
       0},
      {"the running build", ok("7;1.3.1;http://127.0.0.1:1/dl;"), 0},
      {"only two fields", ok("8;1.3.2;http://127.0.0.1:1/dl"), 0},
      {"first field not a number", ok("abc;1.3.2;http://127.0.0.1:1/dl;"), 0},
      {"build 9 already answered", ok("9;1.3.3;http://127.0.0.1:1/dl;"), 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    streamEnded = false;
    test_http_server server(c.serve);
    write_profile("http://127.0.0.1:" + std::to_string(server.port()), c.checked);
    // The endless answer must be seen to break off while the program is still open; after the
    // close, the exit alone would end the stream and prove nothing. The row is picked by its name,
    // so renaming it drops this wait without a failure.
    EXPECT_TRUE(runs_silently(server, 1, [&] {
      if (std::string(c.name) == "endless chunked answer") {
        EXPECT_TRUE(eventually([&] { return streamEnded.load(); }, 20000ms))
            << "the program closed the stream";
      }
    }));
    // The line breaks on both sides make it a whole-line match: a stored 90 would not pass for 9.
    const std::string stored = "\nCheckedVerID=" + std::to_string(c.checked) + "\n";
    EXPECT_NE(read_file(profile()).find(stored), std::string::npos) << "nothing stored:\n"
                                                                    << read_file(profile());
    EXPECT_EQ(read_file(launched()), "") << "nothing opened";
    EXPECT_EQ(server.request_count(), 1u) << "nothing but the update text is fetched";
  }
}

TEST_F(UpdateCheckProgramTest, WithoutASiteNoRequestIsMade) {
  test_http_server server(test_http_server::never_answer());
  write_profile("", 0);
  qv_test::child_process program(kProgram, {});
  const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
  ASSERT_NE(window, 0u);
  // Ctrl+N renews the document, which starts a check again: still none.
  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(window)));
  ASSERT_TRUE(qv_test::xdo("key ctrl+n"));
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
  // Counted after the exit, when no further request can come.
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(UpdateCheckProgramTest, CtrlNStartsASecondCheck) {
  // Build 7 is the running one, so no question appears that would take the keys or hold the close.
  const std::string text = "7;1.3.1;http://127.0.0.1:1/dl;";
  test_http_server server(test_http_server::answer(
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text));
  write_profile("http://127.0.0.1:" + std::to_string(server.port()), 0);
  qv_test::child_process program(kProgram, {});
  const unsigned long window = window_titled(program.pid(), "Untitled - Quenvar");
  ASSERT_NE(window, 0u);
  // The first request is awaited before the key is sent, so that the second can be put down to
  // Ctrl+N.
  ASSERT_TRUE(eventually([&] { return server.request_count() == 1; }));
  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(window)));
  ASSERT_TRUE(qv_test::xdo("key ctrl+n"));
  ASSERT_TRUE(eventually([&] { return server.request_count() == 2; }));
  ASSERT_TRUE(qv_test::request_close(window));
  ASSERT_TRUE(program.wait_for_exit(60s));
  EXPECT_EQ(program.exit_code(), 0);
}

}  // namespace
