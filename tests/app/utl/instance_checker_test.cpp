// The single-instance check inside one process: the record's layout and
// checks, the hand-over field, and the socket protocol against hostile and
// broken peers. The same check between real processes with a window is in
// instance_checker_process_test.cpp.
#include "app/utl/instance_checker.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "app/utl/instance_socket.h"
#include "app/utl/module_text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;

mode_t mode_of(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

utl::InstanceInfo read_record(const std::string& path) {
  const std::string bytes = qv_test::read_bytes(path);
  unsigned char raw[utl::kInstanceInfoSize] = {};
  std::memcpy(raw, bytes.data(), std::min(bytes.size(), sizeof raw));
  return utl::InstanceInfo::Decode(raw);
}

// A raw client of an instance socket.
class raw_client {
 public:
  explicit raw_client(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~raw_client() { ::close(fd_); }
  bool connected() const { return connected_; }
  void send_bytes(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t sent = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return;  // the instance closed its end
      at += static_cast<std::size_t>(sent);
    }
  }
  void end_sending() { ::shutdown(fd_, SHUT_WR); }
  // What the instance sent before it closed, within the bound; "timeout"
  // when it neither answered nor closed.
  std::string answer(std::chrono::milliseconds bound) {
    std::string got;
    for (;;) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(bound.count())) != 1) return "timeout";
      char bytes[64];
      const ssize_t n = ::recv(fd_, bytes, sizeof bytes, 0);
      if (n <= 0) return got;
      got.append(bytes, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

class InstanceCheckerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }
  void TearDown() override { qv_test::wx_pump_pending(); }

  qv_test::temp_dir dir;
  const std::string folder = dir.file("Quenvar");
  const std::string record = folder + "/QuenvarFGF78HHAA77672HJ";
  const std::string socket_path = record + ".socket";
};

TEST_F(InstanceCheckerTest, MappingName) {
  EXPECT_EQ(utl::InstanceChecker::GetMappingName(), "QuenvarFGF78HHAA77672HJ");
}

TEST_F(InstanceCheckerTest, RecordLayoutIsLittleEndian) {
  utl::InstanceInfo info;
  info.mainWindow = 0x04030201;
  info.ready = 1;
  info.commandLine[0] = u'a';
  info.commandLine[1] = 0x20AC;
  info.commandLine[1023] = 0xFFFF;
  unsigned char bytes[utl::kInstanceInfoSize];
  info.Encode(bytes);
  const unsigned char head[] = {0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0x00, 0x00, 'a', 0x00, 0xAC, 0x20, 0x00};
  EXPECT_EQ(std::memcmp(bytes, head, sizeof head), 0);
  EXPECT_EQ(bytes[2054], 0xFF);
  EXPECT_EQ(bytes[2055], 0xFF);
  const utl::InstanceInfo back = utl::InstanceInfo::Decode(bytes);
  EXPECT_EQ(back.mainWindow, info.mainWindow);
  EXPECT_EQ(back.ready, 1u);
  EXPECT_EQ(back.commandLine, info.commandLine);
  EXPECT_EQ(utl::CommandLineText(back.commandLine), wxString(L"a\u20AC"));
}

TEST_F(InstanceCheckerTest, CommandLineTextStopsAtTheFieldsEnd) {
  utl::CommandLineBuffer field;
  field.fill(u'x');
  EXPECT_EQ(utl::CommandLineText(field).length(), 1024u);
  field.fill(0);
  EXPECT_TRUE(utl::CommandLineText(field).empty());
}

// The first start finds nothing and publishes: window 0 (no window here),
// flag 1, an empty field; folder 0700, record and socket 0600.
TEST_F(InstanceCheckerTest, FirstStartPublishes) {
  utl::InstanceChecker first(folder);
  EXPECT_FALSE(first.HasMapping());
  EXPECT_TRUE(first.IsFolderUsable());
  EXPECT_FALSE(utl::HandOverToRunningInstance(first, "http://example.com/"));
  first.PublishMainWindow(nullptr);
  EXPECT_TRUE(first.HasMapping());
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(record), 0600u);
  EXPECT_EQ(mode_of(socket_path), 0600u);
  EXPECT_EQ(fs::file_size(record), utl::kInstanceInfoSize);
  const utl::InstanceInfo info = read_record(record);
  EXPECT_EQ(info.mainWindow, 0u);
  EXPECT_EQ(info.ready, 1u);
  EXPECT_EQ(info.commandLine, utl::CommandLineBuffer{});
}

// The field takes texts below 1024 UTF-16 units whole; longer ones leave it
// empty. Units, not characters, count.
TEST_F(InstanceCheckerTest, HandOverFieldTakesFewerThan1024Units) {
  utl::InstanceChecker first(folder);
  first.PublishMainWindow(nullptr);
  utl::InstanceChecker second(folder);
  ASSERT_TRUE(second.HasMapping());
  EXPECT_FALSE(second.IsStarting());
  struct Case {
    const char* name;
    wxString text;
    std::size_t units;  // in the field afterwards
  };
  const Case cases[] = {
      {"1023 units", wxString(L'a', 1023), 1023},
      {"1024 units", wxString(L'a', 1024), 0},
      {"511 pairs and one", wxString(L'\U0001F600', 511) + "b", 1023},
      {"512 pairs", wxString(L'\U0001F600', 512), 0},
      {"short after long", "http://x/", 9},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    second.WriteCommandLine(c.text);
    utl::CommandLineBuffer field;
    field.fill(u'?');
    first.ReadCommandLine(field);
    const wxString text = utl::CommandLineText(field);
    EXPECT_EQ(utl::Utf16Length(text), c.units);
    if (c.units > 0) {
      EXPECT_EQ(text, c.text);
    }
    // Zero-filled after the text.
    for (std::size_t i = c.units; i < field.size(); ++i) ASSERT_EQ(field[i], 0) << i;
  }
}

TEST_F(InstanceCheckerTest, ClearedFlagMakesTheNextStartSeeAStartingInstance) {
  utl::InstanceChecker first(folder);
  first.PublishMainWindow(nullptr);
  first.WriteCommandLine("kept");
  first.ClearReadyFlag();
  const utl::InstanceInfo info = read_record(record);
  EXPECT_EQ(info.ready, 0u);
  EXPECT_EQ(utl::CommandLineText(info.commandLine), "kept");
  utl::InstanceChecker second(folder);
  EXPECT_TRUE(second.HasMapping());
  EXPECT_TRUE(second.IsStarting());
}

// A record whose instance is gone (its socket refuses) counts as no
// mapping, whatever its flag says; publishing replaces it.
TEST_F(InstanceCheckerTest, RecordOfAGoneInstanceCountsAsNone) {
  {
    utl::InstanceChecker first(folder);
    first.PublishMainWindow(nullptr);
  }
  EXPECT_FALSE(fs::exists(socket_path));
  EXPECT_EQ(read_record(record).ready, 1u);
  {
    utl::InstanceChecker second(folder);
    EXPECT_FALSE(second.HasMapping());
    EXPECT_FALSE(second.IsStarting());
    EXPECT_EQ(second.ActivateRunningInstance(), 0u);
    EXPECT_FALSE(second.TerminateRunningInstance());
  }
  // A socket file left behind by a killed instance refuses as well.
  {
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  utl::InstanceChecker third(folder);
  EXPECT_FALSE(third.HasMapping());
  third.PublishMainWindow(nullptr);
  utl::InstanceChecker fourth(folder);
  EXPECT_TRUE(fourth.HasMapping());
}

// Records that fail their checks count as no mapping; publishing puts a
// proper record in place of the name (a link is replaced, its target kept).
TEST_F(InstanceCheckerTest, BrokenRecordsCountAsNoneAndAreReplaced) {
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const std::string target = dir.file("target");
  const Case cases[] = {
      {"cut to 10 bytes", [&] { fs::resize_file(record, 10); }},
      {"grown to 1 MiB", [&] { fs::resize_file(record, 1 << 20); }},
      {"made 0644", [&] { ::chmod(record.c_str(), 0644); }},
      {"replaced by a link",
       [&] {
         fs::copy_file(record, target, fs::copy_options::overwrite_existing);
         ::chmod(target.c_str(), 0600);
         fs::remove(record);
         fs::create_symlink(target, record);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    utl::InstanceChecker first(folder);
    first.PublishMainWindow(nullptr);
    c.damage();
    utl::InstanceChecker second(folder);
    EXPECT_FALSE(second.HasMapping());
    EXPECT_FALSE(utl::HandOverToRunningInstance(second, "http://x/"));
    utl::CommandLineBuffer field{};
    field[0] = u'u';
    second.ReadCommandLine(field);
    EXPECT_EQ(field[0], u'u');  // nothing read
    second.PublishMainWindow(nullptr);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record)));
    EXPECT_EQ(fs::file_size(record), utl::kInstanceInfoSize);
    EXPECT_EQ(mode_of(record), 0600u);
    if (fs::exists(target)) {
      EXPECT_EQ(read_record(target).ready, 1u);  // the link's target is not written
      fs::remove(target);
    }
  }
}

// A folder that is not private to this user is never used.
TEST_F(InstanceCheckerTest, FolderThatIsNotPrivateIsNeverUsed) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"group and others may enter",
       [&] {
         fs::create_directory(folder);
         ::chmod(folder.c_str(), 0755);
       }},
      {"a link to a folder",
       [&] {
         fs::create_directory(dir.file("real"));
         ::chmod(dir.file("real").c_str(), 0700);
         fs::create_directory_symlink(dir.file("real"), folder);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    utl::InstanceChecker checker(folder);
    EXPECT_FALSE(checker.IsFolderUsable());
    EXPECT_FALSE(checker.HasMapping());
    checker.PublishMainWindow(nullptr);
    EXPECT_FALSE(checker.HasMapping());
    EXPECT_FALSE(fs::exists(fs::symlink_status(record)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket_path)));
    fs::remove_all(folder);
    fs::remove_all(dir.file("real"));
  }
}

// The running instance answers a request once its user-interface thread has
// done the work; without a window there is nothing to do: "not handled".
TEST_F(InstanceCheckerTest, RequestsReachTheUserInterfaceThread) {
  utl::InstanceChecker first(folder);
  first.PublishMainWindow(nullptr);
  std::atomic<int> answer{-1};
  std::thread second([&] {
    auto connection = utl::InstanceConnection::Open(socket_path, ::geteuid(), 2s);
    if (!connection) return;
    EXPECT_EQ(connection->peer_pid(), ::getpid());
    answer = connection->Request(utl::kInstanceActivate, 10s).value_or(0xEE);
  });
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return answer >= 0; }));
  second.join();
  EXPECT_EQ(answer, utl::kInstanceNotHandled);
}

// Against a running instance: peers that send nothing, too much, the wrong
// thing or half of it are closed within the bounds, and the next proper
// request is still served.
TEST_F(InstanceCheckerTest, HostilePeersAreClosedAndTheNextRequestWorks) {
  std::atomic<int> handled{0};
  utl::InstanceSocketServer server(
      [&](unsigned char) {
        ++handled;
        return true;
      },
      ::geteuid(), 300ms);
  fs::create_directories(folder);
  ASSERT_TRUE(server.Listen(socket_path));
  struct Case {
    const char* name;
    std::function<void(raw_client&)> behave;
  };
  const Case cases[] = {
      {"sends nothing", [](raw_client&) {}},
      {"unknown byte", [](raw_client& c) { c.send_bytes("\x7f"); }},
      {"a megabyte", [](raw_client& c) { c.send_bytes(std::string(1 << 20, '\x01')); }},
      {"two requests at once", [](raw_client& c) { c.send_bytes("\x01\x02"); }},
      {"half a request", [](raw_client& c) { c.end_sending(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = handled;
    {
      raw_client hostile(socket_path);
      ASSERT_TRUE(hostile.connected());
      c.behave(hostile);
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(hostile.answer(10s), "");  // closed without an answer
      EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    EXPECT_EQ(handled, before);
    raw_client proper(socket_path);
    proper.send_bytes("\x02");
    EXPECT_EQ(proper.answer(10s), "\x02");
    EXPECT_EQ(handled, before + 1);
  }
}

// The credential check: an instance serves only its own user, and a caller
// talks only to an instance of its own user.
TEST_F(InstanceCheckerTest, PeersOfAnotherUserAreRefused) {
  fs::create_directories(folder);
  std::atomic<int> handled{0};
  {
    utl::InstanceSocketServer stranger_only(
        [&](unsigned char) {
          ++handled;
          return true;
        },
        ::geteuid() + 1);
    ASSERT_TRUE(stranger_only.Listen(socket_path));
    raw_client client(socket_path);
    client.send_bytes("\x01");
    EXPECT_EQ(client.answer(10s), "");
    EXPECT_EQ(handled, 0);
  }
  utl::InstanceSocketServer server([](unsigned char) { return true; });
  ASSERT_TRUE(server.Listen(socket_path));
  int error = 0;
  EXPECT_EQ(utl::InstanceConnection::Open(socket_path, ::geteuid() + 1, 2s, &error), nullptr);
  EXPECT_EQ(error, EPERM);
  EXPECT_NE(utl::InstanceConnection::Open(socket_path, ::geteuid(), 2s, &error), nullptr);
  fs::remove(socket_path);
  EXPECT_EQ(utl::InstanceConnection::Open(socket_path, ::geteuid(), 2s, &error), nullptr);
  EXPECT_EQ(error, ENOENT);
}

// The socket is removed at the end only while it still is the server's own.
TEST_F(InstanceCheckerTest, SocketOfAnotherServerIsLeftAtTheEnd) {
  fs::create_directories(folder);
  auto first = std::make_unique<utl::InstanceSocketServer>([](unsigned char) { return true; });
  ASSERT_TRUE(first->Listen(socket_path));
  auto second = std::make_unique<utl::InstanceSocketServer>([](unsigned char) { return true; });
  ASSERT_TRUE(second->Listen(socket_path));  // takes the name over
  struct stat before;
  ASSERT_EQ(::lstat(socket_path.c_str(), &before), 0);
  first.reset();
  struct stat after;
  ASSERT_EQ(::lstat(socket_path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  raw_client client(socket_path);
  client.send_bytes("\x01");
  EXPECT_EQ(client.answer(10s), "\x01");
  second.reset();
  EXPECT_FALSE(fs::exists(fs::symlink_status(socket_path)));
}

}  // namespace
