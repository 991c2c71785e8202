// The single-instance check between real processes with a window, as a user
// meets it: a first start shows and publishes its window; later starts hand
// their address over, bring that window to the front and end, or replace an
// instance that is shutting down. Runs on a private X display with a window
// manager; the program is tests/support/instance_app.cpp.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "app/utl/instance_checker.h"
#include "app/utl/module_text.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"

namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

// Waits for a condition of the display (the window manager acts on its own
// time), polling within a bound.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds bound = 10000ms) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, 5);  // lets the window manager and the X server run
  }
  return true;
}

// One run of the program with its standard input and output on pipes.
class instance_process {
 public:
  explicit instance_process(const std::vector<std::string>& args = {}) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    process_.reset(new qv_test::child_process(QV_TEST_INSTANCE_APP, args, {{in[0], 0}, {out[1], 1}}));
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~instance_process() {
    if (input_ >= 0) ::close(input_);  // the program ends at the end of its input
    process_->wait_for_exit(10s);
    process_.reset();
    ::close(output_);
  }

  pid_t pid() const { return process_->pid(); }
  void command(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(input_, text.data(), text.size()) < 0) ADD_FAILURE() << "command not written";
  }
  // The next line within the bound; empty at the end of the output or when
  // none came.
  std::string next_line(std::chrono::milliseconds bound = 30000ms) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return std::string();
    }
  }
  // The lines written so far, without waiting.
  std::vector<std::string> lines_now() {
    while (read_some(0)) {
    }
    std::vector<std::string> lines;
    for (std::string line = next_line(0ms); !line.empty(); line = next_line(0ms)) lines.push_back(line);
    return lines;
  }
  bool wait_for_exit(std::chrono::milliseconds bound = 30000ms) { return process_->wait_for_exit(bound); }
  int exit_code() { return process_->exit_code(); }
  void kill() { process_->kill(); }

  // A first start: waits for it to publish; its window id (0 when it did not).
  unsigned long published() {
    const std::string line = next_line();
    if (line.compare(0, 10, "published ") != 0) {
      ADD_FAILURE() << "not published: \"" << line << "\"";
      return 0;
    }
    return std::stoul(line.substr(10));
  }

 private:
  bool read_some(int timeout_ms) {
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) != 1) return false;
    char bytes[4096];
    const ssize_t got = ::read(output_, bytes, sizeof bytes);
    if (got <= 0) return false;
    pending_.append(bytes, static_cast<std::size_t>(got));
    return true;
  }

  std::unique_ptr<qv_test::child_process> process_;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

// The hex form the program prints for an "open" line.
std::string hex_units(const std::u16string& units) {
  std::string hex;
  char unit[8];
  for (char16_t c : units) {
    std::snprintf(unit, sizeof unit, "%04x", static_cast<unsigned>(c));
    hex += unit;
  }
  return hex;
}

std::u16string utf16(const std::string& utf8) {
  return utl::ToUtf16(utl::FromUtf8(utf8));
}

void run_xdotool(const std::vector<std::string>& args) {
  qv_test::child_process xdotool("/usr/bin/xdotool", args);
  EXPECT_TRUE(xdotool.wait_for_exit(30s));
}

class InstanceCheckerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "run");
    fs::create_directories(dir.path() / "config");
    fs::create_directories(dir.path() / "tmp");
    ::chmod(dir.file("run").c_str(), 0700);
  }

  // A second start with the arguments: ends within the bound.
  std::vector<std::string> second_start(const std::vector<std::string>& args, int* exit_code = nullptr) {
    instance_process second(args);
    EXPECT_TRUE(second.wait_for_exit());
    if (exit_code != nullptr) *exit_code = second.exit_code();
    return second.lines_now();
  }

  utl::InstanceInfo record() {
    std::ifstream file(record_path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unsigned char raw[utl::kInstanceInfoSize] = {};
    std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof raw));
    return utl::InstanceInfo::Decode(raw);
  }

  qv_test::temp_dir dir;
  qv_test::scoped_env runtime{"XDG_RUNTIME_DIR", dir.file("run").c_str()};
  qv_test::scoped_env config{"XDG_CONFIG_HOME", dir.file("config").c_str()};
  qv_test::scoped_env tmp{"TMPDIR", dir.file("tmp").c_str()};
  const std::string folder = dir.file("run/Quenvar");
  const std::string record_path = folder + "/QuenvarFGF78HHAA77672HJ";
  const std::string socket_path = record_path + ".socket";
};

mode_t mode_of(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST_F(InstanceCheckerProcessTest, FirstStartPublishesItsWindow) {
  instance_process first;
  const unsigned long window = first.published();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(eventually([&] { return qv_test::client_windows_of(first.pid()).size() == 1; }));
  EXPECT_EQ(qv_test::client_windows_of(first.pid()), std::vector<unsigned long>{window});
  EXPECT_TRUE(qv_test::is_viewable(window));
  EXPECT_EQ(qv_test::window_title(window), "Quenvar test instance");
  const utl::InstanceInfo info = record();
  EXPECT_EQ(info.mainWindow, window);
  EXPECT_EQ(info.ready, 1u);
  EXPECT_EQ(info.commandLine, utl::CommandLineBuffer{});
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(record_path), 0600u);
  EXPECT_EQ(mode_of(socket_path), 0600u);
}

// Second starts against a ready first instance, while another program's
// window is active: each ends without a window of its own and brings the
// first window to the front; what it hands over is as the table says.
TEST_F(InstanceCheckerProcessTest, SecondStartsHandOver) {
  instance_process first;
  const unsigned long window = first.published();
  ASSERT_NE(window, 0u);
  // Another program's window, in an instance group of its own.
  fs::create_directories(dir.path() / "other-run");
  ::chmod(dir.file("other-run").c_str(), 0700);
  std::unique_ptr<instance_process> other;
  unsigned long other_window = 0;
  {
    qv_test::scoped_env other_runtime("XDG_RUNTIME_DIR", dir.file("other-run").c_str());
    other.reset(new instance_process);
    other_window = other->published();
  }
  ASSERT_NE(other_window, 0u);

  // The shell text runs nowhere: the program starts in a folder of its own.
  fs::create_directories(dir.path() / "cwd");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir.path() / "cwd");

  struct Case {
    const char* name;
    std::optional<std::string> argument;
    bool written;                       // the field holds the argument afterwards
    std::optional<std::string> opened;  // the text 0x650 delivers, or none
  };
  const std::string units_1023(1023, 'a');
  const std::string units_1024(1024, 'b');
  const Case cases[] = {
      {"an address", std::string("http://example.com/Docs/Page.html?q=1"), true,
       std::string("http://example.com/Docs/Page.html?q=1")},
      {"no address", std::nullopt, false, std::nullopt},
      {"restart manager", std::string("/RestartByRestartManager:x"), false, std::nullopt},
      {"1023 units", units_1023, true, units_1023},
      {"1024 units", units_1024, false, std::string()},
      {"shell text", std::string("$(touch x); touch y"), true, std::string("$(touch x); touch y")},
      {"beyond ASCII", std::string("http://example.com/caf\xc3\xa9/\xf0\x9f\x98\x80"), true,
       std::string("http://example.com/caf\xc3\xa9/\xf0\x9f\x98\x80")},
  };
  std::u16string field_before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_xdotool({"windowactivate", std::to_string(other_window)});
    ASSERT_TRUE(eventually([&] { return qv_test::active_window() == other_window; }));
    const utl::InstanceInfo before = record();

    int exit_code = -5;
    const auto lines = second_start(
        c.argument ? std::vector<std::string>{*c.argument} : std::vector<std::string>{}, &exit_code);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"handed-over"});
    EXPECT_TRUE(eventually([&] { return qv_test::active_window() == window; }));

    const utl::InstanceInfo after = record();
    EXPECT_EQ(after.mainWindow, window);
    EXPECT_EQ(after.ready, 1u);
    if (c.written) {
      const std::u16string expected = utf16(*c.argument);
      EXPECT_EQ(std::u16string(after.commandLine.data(), expected.size()), expected);
      EXPECT_EQ(after.commandLine[expected.size()], 0);
    } else if (c.opened) {
      EXPECT_EQ(after.commandLine, utl::CommandLineBuffer{});  // emptied, then sent
    } else {
      EXPECT_EQ(after.commandLine, before.commandLine);  // nothing written
    }
    // The first instance read the field before the second start ended.
    const auto opened = first.lines_now();
    if (c.opened) {
      EXPECT_EQ(opened, std::vector<std::string>{"open " + hex_units(utf16(*c.opened))});
    } else {
      EXPECT_TRUE(opened.empty()) << opened.front();
    }
  }
  fs::current_path(old_cwd);
  EXPECT_TRUE(fs::is_empty(dir.path() / "cwd"));
  EXPECT_EQ(qv_test::client_windows_of(first.pid()).size(), 1u);
  EXPECT_FALSE(first.wait_for_exit(0ms));
}

TEST_F(InstanceCheckerProcessTest, MinimisedWindowIsRestoredAndActivated) {
  instance_process first;
  const unsigned long window = first.published();
  ASSERT_NE(window, 0u);
  // A window the window manager does not manage yet ignores the request
  // to minimise it (seen under load: published, then never minimised); the
  // manager has it once it made it the active window.
  ASSERT_TRUE(eventually([&] { return qv_test::is_viewable(window) && qv_test::active_window() == window; }));
  run_xdotool({"windowminimize", std::to_string(window)});
  ASSERT_TRUE(
      eventually([&] { return qv_test::is_minimised(window) && qv_test::active_window() != window; }));
  EXPECT_EQ(second_start({}), std::vector<std::string>{"handed-over"});
  EXPECT_TRUE(eventually([&] { return !qv_test::is_minimised(window) && qv_test::is_viewable(window); }));
  EXPECT_TRUE(eventually([&] { return qv_test::active_window() == window; }));
}

// With a modal dialog open, the dialog comes to the front, not the window
// beneath it.
TEST_F(InstanceCheckerProcessTest, OpenModalDialogIsPresented) {
  instance_process first;
  const unsigned long window = first.published();
  ASSERT_NE(window, 0u);
  first.command("modal");
  unsigned long dialog = 0;
  ASSERT_TRUE(eventually([&] {
    for (unsigned long candidate : qv_test::client_windows_of(first.pid())) {
      if (qv_test::window_title(candidate) == "Quenvar test dialog") dialog = candidate;
    }
    return dialog != 0 && qv_test::is_viewable(dialog);
  }));
  run_xdotool({"windowminimize", std::to_string(window)});
  ASSERT_TRUE(eventually([&] { return qv_test::active_window() != dialog; }));
  EXPECT_EQ(second_start({"http://example.com/"}), std::vector<std::string>{"handed-over"});
  EXPECT_TRUE(eventually([&] { return qv_test::active_window() == dialog; }));
  EXPECT_TRUE(eventually([&] { return !qv_test::is_minimised(window); }));
  // The field was read while the dialog was open.
  EXPECT_EQ(first.next_line(), "open " + hex_units(u"http://example.com/"));
}

// A first instance whose main frame is gone (ready flag 0) while its
// process goes on is killed; the new start publishes into the same record.
TEST_F(InstanceCheckerProcessTest, InstanceShuttingDownIsReplaced) {
  auto first = std::make_unique<instance_process>();
  ASSERT_NE(first->published(), 0u);
  first->command("clear");
  ASSERT_EQ(first->next_line(), "cleared");
  struct stat before;
  ASSERT_EQ(::stat(record_path.c_str(), &before), 0);

  instance_process second({"http://example.com/"});
  EXPECT_TRUE(first->wait_for_exit());
  EXPECT_EQ(first->exit_code(), -1);  // ended by a signal
  const unsigned long window = second.published();
  ASSERT_NE(window, 0u);
  struct stat after;
  ASSERT_EQ(::stat(record_path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(record().mainWindow, window);
  EXPECT_EQ(record().ready, 1u);
  first.reset();
  // The new instance serves the next start.
  EXPECT_EQ(second_start({"http://example.com/next"}), std::vector<std::string>{"handed-over"});
  EXPECT_EQ(second.next_line(), "open " + hex_units(u"http://example.com/next"));
}

// A first instance killed outright leaves its record with ready 1 and its
// socket file; the next start is normal all the same.
TEST_F(InstanceCheckerProcessTest, StartAfterAKilledInstanceIsNormal) {
  {
    instance_process first;
    ASSERT_NE(first.published(), 0u);
    first.kill();
    ASSERT_TRUE(first.wait_for_exit());
  }
  EXPECT_EQ(record().ready, 1u);
  EXPECT_TRUE(fs::exists(fs::symlink_status(socket_path)));
  instance_process next({"http://example.com/"});
  const unsigned long window = next.published();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(record().mainWindow, window);
}

// A raw peer of the running instance's socket.
class raw_peer {
 public:
  explicit raw_peer(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      ADD_FAILURE() << "connect";
  }
  ~raw_peer() { ::close(fd_); }
  void send_bytes(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t sent = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return;
      at += static_cast<std::size_t>(sent);
    }
  }
  void end_sending() { ::shutdown(fd_, SHUT_WR); }

 private:
  int fd_;
};

// Hostile and torn hand-overs against a running first instance: it never
// crashes, and the next proper hand-over still works.
TEST_F(InstanceCheckerProcessTest, HostilePeersLeaveTheInstanceServing) {
  instance_process first;
  ASSERT_NE(first.published(), 0u);
  struct Case {
    const char* name;
    std::function<void(raw_peer&)> behave;
  };
  const Case cases[] = {
      {"a peer that sends nothing", [](raw_peer&) {}},
      {"an unknown byte", [](raw_peer& p) { p.send_bytes("\x7f"); }},
      {"a megabyte", [](raw_peer& p) { p.send_bytes(std::string(1 << 20, '\x02')); }},
      {"half a request", [](raw_peer& p) { p.end_sending(); }},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hostile peer holds its connection while a proper start comes.
    raw_peer hostile(socket_path);
    c.behave(hostile);
    const std::string address = "http://example.com/" + std::to_string(++round);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second_start({address}), std::vector<std::string>{"handed-over"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(first.next_line(), "open " + hex_units(utf16(address)));
  }
  EXPECT_FALSE(first.wait_for_exit(0ms));
}

// A record that fails its checks counts as no instance: the start is
// normal. A record whose field holds 1024 units without a terminator is
// read up to the field's end and no further.
TEST_F(InstanceCheckerProcessTest, TamperedRecords) {
  struct Case {
    const char* name;
    std::function<void()> tamper;
    bool hands_over;
  };
  const std::string target = dir.file("elsewhere");
  const Case cases[] = {
      {"cut to 10 bytes", [&] { fs::resize_file(record_path, 10); }, false},
      {"grown to 1 MiB", [&] { fs::resize_file(record_path, 1 << 20); }, false},
      {"made 0644", [&] { ::chmod(record_path.c_str(), 0644); }, false},
      {"replaced by a link",
       [&] {
         fs::copy_file(record_path, target, fs::copy_options::overwrite_existing);
         fs::remove(record_path);
         fs::create_symlink(target, record_path);
       },
       false},
      {"1024 units without a terminator",
       [&] {
         std::fstream file(record_path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(8);
         for (int i = 0; i < 1024; ++i) file.write("A\0", 2);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instance_process first;
    ASSERT_NE(first.published(), 0u);
    c.tamper();
    if (c.hands_over) {
      // The field as it is, read by the first instance when asked.
      raw_peer peer(socket_path);
      peer.send_bytes("\x02");
      EXPECT_EQ(first.next_line(), "open " + hex_units(std::u16string(1024, u'A')));
      EXPECT_EQ(second_start({}), std::vector<std::string>{"handed-over"});
    } else {
      instance_process next({"http://example.com/"});
      EXPECT_NE(next.published(), 0u);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record_path)));
      EXPECT_EQ(fs::file_size(record_path), utl::kInstanceInfoSize);
      EXPECT_EQ(mode_of(record_path), 0600u);
    }
    EXPECT_FALSE(first.wait_for_exit(0ms));
    fs::remove(target);
  }
}

}  // namespace
