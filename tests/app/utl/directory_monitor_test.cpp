// The directory monitor: what a change of a watched tree reports, on the
// user-interface thread; one worker per monitor; listeners that are let go
// hear nothing more.
#include "app/utl/directory_monitor.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <wx/app.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "app/utl/directory_monitor_handler.h"
#include "app/utl/directory_records.h"
#include "app/utl/directory_watch.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/utl/qv_directory_listener.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

namespace fs = boost::filesystem;

struct Heard {
  int kind;
  wxString path;
};

// What a listener heard; outlives the listener, which the monitor deletes.
struct ListenerLog {
  std::vector<Heard> heard;
  bool deleted = false;
  bool on_main_thread = true;
  int calls_after_delete = 0;
  bool throw_on_modified = false;

  int count(int kind) const {
    int n = 0;
    for (const Heard& h : heard) n += h.kind == kind ? 1 : 0;
    return n;
  }
  bool heard_modified(const wxString& path) const {
    for (const Heard& h : heard) {
      if (h.kind == utl::FileModified && h.path == path) return true;
    }
    return false;
  }
};

class RecordingListener : public utl::DirectoryListener {
 public:
  explicit RecordingListener(std::shared_ptr<ListenerLog> log) : log_(std::move(log)) {}
  ~RecordingListener() override { log_->deleted = true; }
  void OnWatchFailed(const wxString& path) override { Record(utl::WatchFailed, path); }
  void OnWatchStarted(const wxString& path) override { Record(utl::WatchStarted, path); }
  void OnWatchStopped(const wxString& path) override { Record(utl::WatchStopped, path); }
  void OnFileModified(const wxString& path) override { Record(utl::FileModified, path); }
  void OnFileAdded(const wxString& path) override { Record(utl::FileAdded, path); }
  void OnFileRemoved(const wxString& path) override { Record(utl::FileRemoved, path); }
  void OnFileRenamed(const wxString& path) override { Record(utl::FileRenamed, path); }

 private:
  void Record(int kind, const wxString& path) {
    if (log_->deleted) ++log_->calls_after_delete;
    if (!wxIsMainThread()) log_->on_main_thread = false;
    log_->heard.push_back({kind, path});
    if (kind == utl::FileModified && log_->throw_on_modified) throw std::runtime_error("listener failed");
  }
  std::shared_ptr<ListenerLog> log_;
};

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The directory monitors' workers among this process's threads. A thread
// joined may still be listed for a moment (the kernel lets it go after
// the join has returned), so counts are waited for.
int worker_count() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      count += name == utl::DirectoryMonitorThread::kThreadName ? 1 : 0;
    }
    ::closedir(tasks);
  }
  return count;
}

bool workers_become(int count) {
  return qv_test::eventually([count] { return worker_count() == count; }, std::chrono::seconds(5));
}

class DirectoryMonitorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_wx_app()); }
  void SetUp() override { fs::create_directories(root / "sub"); }
  void TearDown() override { qv_test::wx_pump_pending(); }

  wxString wide(const std::string& path) const { return utl::FromUtf8(path); }
  // Watches root with a new recording listener; returns its log once the
  // watch has started.
  std::shared_ptr<ListenerLog> watch(utl::DirectoryMonitor& monitor, const std::string& folder) {
    auto log = std::make_shared<ListenerLog>();
    EXPECT_TRUE(monitor.Watch(wide(folder), new RecordingListener(log)));
    EXPECT_TRUE(qv_test::wx_pump_until([&] { return log->count(utl::WatchStarted) == 1; }));
    return log;
  }
  // Makes the change, again and again, until the file's report arrives. A
  // batch of changes reports only its first record, so the record of one
  // change may be dropped behind a record still queued from an earlier one;
  // a change made again starts a later batch.
  bool change_until_reported(const ListenerLog& log, const std::string& path,
                             const std::function<void()>& change) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      change();
      if (qv_test::wx_pump_until([&] { return log.heard_modified(wide(path)); },
                                 std::chrono::milliseconds(200))) {
        return true;
      }
    }
    return false;
  }
  bool write_until_reported(const ListenerLog& log, const std::string& path) {
    return change_until_reported(log, path, [&] { write_file(path, "x"); });
  }

  qv_test::temp_dir dir;
  const fs::path root = dir.path() / "project";
  const std::string root_text = root.string();
};

TEST_F(DirectoryMonitorTest, ChangesOfAFileReachOnFileModified) {
  write_file(root_text + "/a.css", "old");
  write_file(root_text + "/sub/b.css", "old");
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string reported;
  };
  const std::string a = root_text + "/a.css";
  const Case cases[] = {
      {"saved in place",
       [&] {
         std::ofstream out(a, std::ios::binary | std::ios::trunc);
         out << "saved";
       },
       a},
      {"a file written elsewhere moved onto the name",
       [&] {
         write_file(dir.file("outside.css"), "new");
         fs::rename(dir.file("outside.css"), a);
       },
       a},
      {"touched",
       [&] {
         utimbuf times{1000000000, 1000000000};
         ::utime(a.c_str(), &times);
       },
       a},
      {"below a subfolder", [&] { write_file(root_text + "/sub/b.css", "saved"); }, root_text + "/sub/b.css"},
  };
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, root_text);
  EXPECT_EQ(monitor.GetPath(), wide(root_text));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log->heard.clear();
    EXPECT_TRUE(change_until_reported(*log, c.reported, c.change));
  }
  EXPECT_TRUE(log->on_main_thread);
}

// Editors save through a temporary file that they rename over the original.
TEST_F(DirectoryMonitorTest, TemporaryRenamedOverTheOriginalReportsTheOriginal) {
  const std::string original = root_text + "/page.html";
  const std::string temporary = root_text + "/.page.html.swp";
  write_file(original, "old");
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, root_text);
  EXPECT_TRUE(change_until_reported(*log, original, [&] {
    write_file(temporary, "new");
    fs::rename(temporary, original);
  }));
}

TEST_F(DirectoryMonitorTest, FolderWithTrailingSlashGivesNoDoubledSlash) {
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, root_text + "/");
  EXPECT_EQ(log->heard.front().path, wide(root_text + "/"));
  EXPECT_TRUE(write_until_reported(*log, root_text + "/sub/a.css"));
}

TEST_F(DirectoryMonitorTest, SubfolderMadeLaterIsWatched) {
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, root_text);
  fs::create_directories(root / "later" / "deeper");
  EXPECT_TRUE(write_until_reported(*log, root_text + "/later/deeper/new.css"));
  // A folder moved in from outside is watched too, under its new name.
  fs::create_directories(dir.path() / "elsewhere" / "inner");
  fs::rename(dir.path() / "elsewhere", root / "moved");
  EXPECT_TRUE(write_until_reported(*log, root_text + "/moved/inner/c.css"));
  // A folder moved away is no longer reported under its old name. Reports
  // come in the order of the changes: once the first marker is heard, every
  // report of the writes before it has been heard too.
  fs::rename(root / "moved", dir.path() / "gone");
  ASSERT_TRUE(write_until_reported(*log, root_text + "/marker"));
  log->heard.clear();
  write_file(dir.file("gone/inner/c.css"), "x");
  EXPECT_TRUE(write_until_reported(*log, root_text + "/second-marker"));
  for (const Heard& h : log->heard) EXPECT_EQ(h.path.Find("moved"), wxNOT_FOUND) << h.path;
}

// A link inside the tree, even one that leads back up, is not followed: a
// write through it is reported under the file's real place.
TEST_F(DirectoryMonitorTest, LinkLoopIsNotFollowed) {
  fs::create_directory_symlink(root, root / "sub" / "loop");
  fs::create_directory_symlink(dir.path(), root / "up");
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, root_text);
  EXPECT_TRUE(change_until_reported(*log, root_text + "/x.css",
                                    [&] { write_file(root_text + "/sub/loop/sub/loop/x.css", "x"); }));
  write_file(dir.file("beside.css"), "x");
  ASSERT_TRUE(write_until_reported(*log, root_text + "/marker"));
  for (const Heard& h : log->heard) EXPECT_EQ(h.path.Find("loop"), wxNOT_FOUND) << h.path;
  for (const Heard& h : log->heard) EXPECT_EQ(h.path.Find("beside"), wxNOT_FOUND) << h.path;
}

// A watched folder given as a link to a folder is watched.
TEST_F(DirectoryMonitorTest, WatchedFolderMayBeALink) {
  fs::create_directory_symlink(root, dir.path() / "link");
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, dir.file("link"));
  EXPECT_TRUE(change_until_reported(*log, dir.file("link") + "/sub/a.css",
                                    [&] { write_file(root_text + "/sub/a.css", "x"); }));
}

TEST_F(DirectoryMonitorTest, WatchOfNoFolderFailsAndFreesItsListener) {
  write_file(dir.file("a-file"), "x");
  struct Case {
    const char* name;
    std::string folder;
  };
  const Case cases[] = {
      {"a file", dir.file("a-file")},
      {"empty text", ""},
      {"missing folder", dir.file("missing")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    utl::DirectoryMonitor monitor;
    auto previous = watch(monitor, root_text);
    auto log = std::make_shared<ListenerLog>();
    EXPECT_FALSE(monitor.Watch(wide(c.folder), new RecordingListener(log)));
    EXPECT_TRUE(log->deleted);
    EXPECT_TRUE(monitor.GetPath().empty());
    EXPECT_TRUE(qv_test::wx_pump_until([&] { return previous->count(utl::WatchStopped) == 1; }));
    EXPECT_EQ(previous->heard.back().path, wide(root_text));
    EXPECT_TRUE(log->heard.empty());
  }
}

TEST_F(DirectoryMonitorTest, UnwatchableFolderFailsWithOnWatchFailed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may watch any folder";
  fs::permissions(root, fs::no_perms);
  utl::DirectoryMonitor monitor;
  auto log = std::make_shared<ListenerLog>();
  EXPECT_FALSE(monitor.Watch(wide(root_text), new RecordingListener(log)));
  fs::permissions(root, fs::owner_all);
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return log->count(utl::WatchFailed) == 1; }));
}

// Two watches one after the other: one worker thread, the second listener
// hears the second folder, the first is deleted and never called again.
TEST_F(DirectoryMonitorTest, SecondWatchKeepsOneWorkerAndReplacesTheListener) {
  fs::create_directories(dir.path() / "second");
  {
    utl::DirectoryMonitor monitor;
    auto first = watch(monitor, root_text);
    EXPECT_TRUE(workers_become(1));
    auto second = watch(monitor, dir.file("second"));
    EXPECT_TRUE(workers_become(1));
    EXPECT_TRUE(first->deleted);
    EXPECT_EQ(monitor.GetPath(), wide(dir.file("second")));
    EXPECT_TRUE(write_until_reported(*second, dir.file("second/x.css")));
    EXPECT_EQ(first->calls_after_delete, 0);
    EXPECT_EQ(first->count(utl::FileModified), 0);
  }
  // The destructor ends the worker.
  EXPECT_TRUE(workers_become(0));
  EXPECT_EQ(utl::DirectoryMonitorHandler::LiveHandlers(), 0);
  EXPECT_EQ(utl::DirectoryMonitorHandler::NotificationWindow(), nullptr);
}

// Reports already queued for a listener that is then replaced never reach
// it (built with AddressSanitizer, a call would be a use after free).
TEST_F(DirectoryMonitorTest, ReplacedListenerWithQueuedReportsIsNeverCalled) {
  utl::DirectoryMonitor monitor;
  auto first = watch(monitor, root_text);
  write_file(root_text + "/queued.css", "x");
  // Waits, without delivering anything, until the report is queued.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!wxTheApp->HasPendingEvents() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ASSERT_TRUE(wxTheApp->HasPendingEvents());
  fs::create_directories(dir.path() / "second");
  auto second = std::make_shared<ListenerLog>();
  ASSERT_TRUE(monitor.Watch(wide(dir.file("second")), new RecordingListener(second)));
  EXPECT_TRUE(first->deleted);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return second->count(utl::WatchStarted) == 1; }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(first->calls_after_delete, 0);
  EXPECT_EQ(first->count(utl::FileModified), 0);
  EXPECT_EQ(first->count(utl::WatchStopped), 0);
  EXPECT_FALSE(second->heard_modified(wide(root_text + "/queued.css")));
}

TEST_F(DirectoryMonitorTest, StopWatchKeepsWorkerAndListener) {
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, root_text);
  monitor.StopWatch();
  EXPECT_TRUE(monitor.GetPath().empty());
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return log->count(utl::WatchStopped) == 1; }));
  EXPECT_FALSE(log->deleted);
  EXPECT_TRUE(workers_become(1));
  monitor.StopWatch();  // nothing watched: nothing happens
  // The same monitor watches again.
  auto again = watch(monitor, root_text);
  EXPECT_TRUE(write_until_reported(*again, root_text + "/after.css"));
}

TEST_F(DirectoryMonitorTest, ListenerExceptionStaysInTheListener) {
  utl::DirectoryMonitor monitor;
  auto log = watch(monitor, root_text);
  log->throw_on_modified = true;
  ASSERT_TRUE(write_until_reported(*log, root_text + "/one.css"));
  EXPECT_TRUE(write_until_reported(*log, root_text + "/two.css"));
}

// Each modification the monitor reports to the project listener becomes
// one WM_QV_DIRECTORYCHANGED to the main window, and nothing else does.
TEST_F(DirectoryMonitorTest, ProjectListenerSendsOneMessagePerModification) {
  // Counts the reports it gets before it sends.
  class CountingListener : public CQVDirectoryListener {
   public:
    CountingListener(wxEvtHandler* frame, int* reports) : CQVDirectoryListener(frame), reports_(reports) {}
    void OnFileModified(const wxString& path) override {
      ++*reports_;
      CQVDirectoryListener::OnFileModified(path);
    }

   private:
    int* reports_;
  };
  wxEvtHandler frame;
  int messages = 0;
  int reports = 0;
  frame.Bind(
      utl::EVT_PRIVATE_MESSAGE, [&](utl::PrivateMessageEvent&) { ++messages; }, utl::WM_QV_DIRECTORYCHANGED);
  utl::DirectoryMonitor monitor;
  ASSERT_TRUE(monitor.Watch(wide(root_text), new CountingListener(&frame, &reports)));
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const int before = messages;
    write_file(root_text + "/page.html", std::to_string(i));
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return messages > before; }));
  }
  monitor.StopWatch();
  qv_test::wx_pump_pending();
  EXPECT_EQ(messages, reports);
}

TEST(DirectoryRecordsTest, ActionTable) {
  struct Case {
    std::uint32_t action;
    int kind;  // 0: none
  };
  const Case cases[] = {{utl::kActionAdded, utl::FileAdded},
                        {utl::kActionRemoved, utl::FileRemoved},
                        {utl::kActionModified, utl::FileModified},
                        {utl::kActionRenamedOldName, utl::FileRenamed},
                        {utl::kActionRenamedNewName, 0},
                        {0, 0},
                        {6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    const auto kind = utl::ReportKindOfAction(c.action);
    EXPECT_EQ(kind ? static_cast<int>(*kind) : 0, c.kind);
    const auto report = utl::ReportOfBatch("/p", {{c.action, "sub/a.css"}, {utl::kActionModified, "b.css"}});
    EXPECT_EQ(report ? static_cast<int>(report->kind) : 0, c.kind);
    if (report) {
      EXPECT_EQ(report->path, "/p/sub/a.css");
    }
  }
  EXPECT_FALSE(utl::ReportOfBatch("/p", {}));
}

TEST(DirectoryRecordsTest, FullPaths) {
  const wxString long_name(L'n', 300);
  struct Case {
    wxString folder;
    wxString name;
    wxString path;
  };
  const Case cases[] = {
      {"/p", "sub/a.css", "/p/sub/a.css"},
      {"/p/", "sub/a.css", "/p/sub/a.css"},
      {"", "a.css", "a.css"},
      {"/", "a.css", "/a.css"},
      {"/p", long_name, "/p/" + long_name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(utl::FullPathOfRecord(c.folder, c.name), c.path);
  }
}

// Notifications by kind reach the matching callback; one whose listener is
// gone reaches nothing.
TEST(DirectoryRecordsTest, DeliveryByKind) {
  auto log = std::make_shared<ListenerLog>();
  auto listener = std::make_shared<RecordingListener>(log);
  for (int kind = 0; kind <= 8; ++kind) utl::DeliverDirectoryNotification({kind, "/x", listener});
  ASSERT_EQ(log->heard.size(), 7u);
  for (int kind = 1; kind <= 7; ++kind) EXPECT_EQ(log->heard[kind - 1].kind, kind);
  std::weak_ptr<utl::DirectoryListener> gone = listener;
  listener.reset();
  utl::DeliverDirectoryNotification({utl::FileModified, "/x", gone});
  EXPECT_EQ(log->calls_after_delete, 0);
}

}  // namespace
