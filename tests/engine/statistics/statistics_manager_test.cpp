// The statistics manager: first run, the statistics thread's cycles, the
// first-run window and the daily upload, retries, stop, and uploads to
// servers that misbehave. The thread's wait and the clock are driven by the
// test, so a cycle runs exactly when the test lets it.
#include "engine/statistics/statistics_manager.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "engine/statistics/statistics_manager_impl.h"
#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

namespace fs = boost::filesystem;
namespace pt = boost::posix_time;
using qv_test::test_http_server;
using qvengine::statistics_manager;
using tools::module_wstring;

const char kIdentifier[] = "2786905223-1336421643";
const std::string kAgent =
    "Mozilla/5.0 (Windows NT 5.1) ApleWebKit/535.7 (KHTML, like Gecko) Chrome/16.0.912.77 Safari/535.7";

pt::ptime at(const char* text) {
  return pt::time_from_string(text);
}
module_wstring wide(const std::string& text) {
  return module_wstring(text.begin(), text.end());
}
using qv_test::narrow;

// The body of a raw request.
std::string body_of(const std::string& request) {
  // The 4 steps over the CR LF CR LF that ends the headers. The request must contain it: otherwise
  // find gives npos and the offset wraps round to the front of the text.
  return request.substr(request.find("\r\n\r\n") + 4);
}

// The time the manager sees through environment.now. The test thread sets it while the statistics
// thread may be reading it, so both sides take the mutex and times are copied in and out.
class fake_clock {
 public:
  explicit fake_clock(pt::ptime start) : now_(start) {}
  pt::ptime now() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return now_;
  }
  void set(pt::ptime time) {
    std::lock_guard<std::mutex> guard(mutex_);
    now_ = time;
  }

 private:
  mutable std::mutex mutex_;
  pt::ptime now_;
};

// The statistics thread's wait: each call blocks until the test releases
// the cycle. The wait is a boost.thread interruption point, as stop needs; a
// wait ended by stop leaves nothing behind for the next thread.
class cycle_gate {
 public:
  // Notes the generation before sleeping and leaves once release has changed it, so a spurious
  // wake-up does not start a cycle. entered_ goes up under the same lock before the sleep, which
  // tells the test that the previous cycle is finished. A release with no wait in progress is not
  // remembered: the next wait notes the new generation and blocks. When stop interrupts the sleep,
  // the exception unwinds through the lock and frees it.
  void wait(pt::time_duration) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    const int generation = generation_;
    ++entered_;
    changed_.notify_all();
    while (generation_ == generation) changed_.wait(lock);
  }
  // count is a running total over the gate's lifetime, not the number of threads waiting now, so
  // callers read entered() first and ask for one more. Gives false after 60 seconds, so a stuck
  // thread fails the test instead of hanging it.
  bool wait_until_entered(int count) {
    boost::unique_lock<boost::mutex> lock(mutex_);
    return changed_.wait_for(lock, boost::chrono::seconds(60), [&] { return entered_ >= count; });
  }
  void release() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    ++generation_;
    changed_.notify_all();
  }
  int entered() {
    boost::lock_guard<boost::mutex> lock(mutex_);
    return entered_;
  }

 private:
  boost::mutex mutex_;
  boost::condition_variable changed_;
  int entered_ = 0;
  int generation_ = 0;
};

// Joins a real manager and its thread to a fake clock, a gate in place of the wait, and a local
// server that answers with status. The environment's functions capture the fixture, so a manager
// made from it must be gone before the fixture is; the tests keep theirs as locals.
class StatisticsManagerTest : public ::testing::Test {
 protected:
  StatisticsManagerTest()
      : clock(at("2012-03-07 10:00:00")),
        server([this](test_http_server::socket_type& connection, const std::string&) {
          test_http_server::write(connection, test_http_server::status_answer(status));
        }) {
    std::ofstream(dir.file("machine-id")) << "0123456789abcdef0123456789abcdef\n";
    environment.machine_id_file = dir.file("machine-id");
    environment.user_id = 1000;
    environment.now = [this] { return clock.now(); };
    environment.wait = [this](pt::time_duration interval) { gate.wait(interval); };
    // Half a second for each stage lets a silent server fail its cycle long before
    // wait_until_entered gives up at 60 seconds.
    environment.http_limits.connect = environment.http_limits.send = environment.http_limits.status =
        environment.http_limits.header = environment.http_limits.data = std::chrono::milliseconds(500);
  }

  module_wstring folder() const { return wide(dir.path().string()); }
  module_wstring url() const { return wide(server.url()); }

  // Starts manager and waits until its thread has saved and waits for its
  // first cycle.
  void start(statistics_manager& manager, const module_wstring& address) {
    // Read before the start: the new thread may reach its wait at once, and a count taken
    // afterwards would then ask for an entry that does not come.
    const int entered = gate.entered();
    manager.start(folder(), address);
    ASSERT_TRUE(gate.wait_until_entered(entered + 1));
  }

  // Lets the statistics thread run one cycle at time and waits until it is
  // back in its wait, with the cycle's upload and save done.
  void run_cycle_at(pt::ptime time) {
    const int entered = gate.entered();
    // The clock moves before the release, since the freed cycle may read it at once. Afterwards
    // the thread is blocked in the gate again, so the test can check requests and the store
    // without racing it.
    clock.set(time);
    gate.release();
    ASSERT_TRUE(gate.wait_until_entered(entered + 1));
  }
  void run_cycle_after(pt::time_duration step) { run_cycle_at(clock.now() + step); }

  // A store left by an earlier run.
  void preload(const char* first_run, pt::ptime last_send) {
    statistics_manager::impl state(environment);
    state.folder = folder();
    state.identifier = u"5-6";
    state.last_send = last_send;
    // A null first_run leaves the key out. An empty one sets it, but save drops empty values, so
    // the file comes out the same.
    if (first_run != nullptr) state.values[u"first_run_p"] = wide(first_run);
    state.values[u"zoom_n"] = u"4";
    state.save();
  }

  // The store as a new run would load it.
  std::unique_ptr<statistics_manager::impl> reload() {
    // Loads through a separate state, so the checks see what is on disk and not the running
    // manager's memory. The load is checked with EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    auto state = std::make_unique<statistics_manager::impl>(environment);
    state->folder = folder();
    EXPECT_TRUE(state->load());
    return state;
  }

  static pt::ptime last_send(statistics_manager& manager) {
    boost::lock_guard<boost::recursive_mutex> guard(manager.state()->lock);
    return manager.state()->last_send;
  }

  qv_test::temp_dir dir;
  fake_clock clock;
  cycle_gate gate;
  std::atomic<int> status{200};
  test_http_server server;
  qvengine::statistics_environment environment;
};

TEST_F(StatisticsManagerTest, ValuesNeedAStartedManager) {
  statistics_manager manager(environment);
  try {
    manager.get_value(u"zoom_n");
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "statistics system is not yet initialized!");
  }
  manager.stop();  // nothing started: nothing to do
  EXPECT_FALSE(fs::exists(dir.file("stats.dat")));
}

TEST_F(StatisticsManagerTest, FirstStartSavesAtOnceAndTheOneShotCheckUploads) {
  statistics_manager manager(environment);
  start(manager, url());
  // Saved before the thread's first cycle.
  {
    auto stored = reload();
    EXPECT_EQ(narrow(stored->identifier), kIdentifier);
    EXPECT_EQ(stored->last_send, qvengine::never_sent());
    EXPECT_EQ(narrow(stored->values[u"installed_on_s"]), "7.3.2012");
    EXPECT_EQ(narrow(stored->values[u"first_run_p"]), "2012-Mar-07");
  }
  EXPECT_EQ(server.request_count(), 0u);

  clock.set(at("2012-03-07 10:00:05"));
  qvengine::send_statistics_if_due(manager);
  ASSERT_EQ(server.request_count(), 1u);
  const std::string body = std::string("id=") + kIdentifier + "&installed_on_s=7.3.2012";
  EXPECT_EQ(server.requests()[0],
            "POST /stats HTTP/1.1\r\n"
            "Accept: */*\r\n"
            "Connection: keep-alive\r\n"
            "Host: 127.0.0.1\r\n"
            "User-Agent: " +
                kAgent +
                "\r\n"
                "Content-length: " +
                std::to_string(body.size()) +
                "\r\n"
                "Content-type: application/x-www-form-urlencoded\r\n"
                "\r\n" +
                body);
  // No cycle has been released yet, so the new time in the file comes from the one-shot check
  // itself.
  EXPECT_EQ(last_send(manager), at("2012-03-07 10:00:05"));
  EXPECT_EQ(reload()->last_send, at("2012-03-07 10:00:05"));
}

TEST_F(StatisticsManagerTest, UploadBodyLeavesOutPrivateKeysAndEncodesFraming) {
  statistics_manager manager(environment);
  start(manager, url());
  manager.get_value(u"zoom_n") = u"3";
  manager.get_value(u"first_version_p") = u"1.0";
  manager.get_value(u"shop") = u"private by its last letter";
  // Asking for a missing value creates it. The upload carries it as an empty pair, though a save
  // would leave it out.
  manager.get_value(u"empty_s");
  manager.get_value(u"country_s") = u"a&b=c%d+e\r\nf";
  manager.get_value(u"city_s") = u"M\u00fcnchen";
  manager.get_value(u"application_version_s") = u"1.3.1 (1.3.1)";
  qvengine::send_statistics_if_due(manager);
  ASSERT_EQ(server.request_count(), 1u);
  // The pairs come in key order, not in the order they were set. In country_s the characters & = %
  // + CR LF become %26 %3D %25 %2B %0D %0A, while spaces and brackets go out as they are and the
  // umlaut as its UTF-8 bytes C3 BC.
  EXPECT_EQ(body_of(server.requests()[0]), std::string("id=") + kIdentifier +
                                               "&application_version_s=1.3.1 (1.3.1)"
                                               "&city_s=M\xc3\xbcnchen"
                                               "&country_s=a%26b%3Dc%25d%2Be%0D%0Af"
                                               "&empty_s="
                                               "&installed_on_s=7.3.2012"
                                               "&zoom_n=3");
}

TEST_F(StatisticsManagerTest, OnlyPrivateKeysUploadTheIdentifierAlone) {
  {
    statistics_manager::impl state(environment);
    state.folder = folder();
    state.identifier = u"5-6";
    state.values[u"first_run_p"] = u"2012-Mar-01";
    state.values[u"other_p"] = u"x";
    state.save();
  }
  statistics_manager manager(environment);
  start(manager, url());
  qvengine::send_statistics_if_due(manager);
  ASSERT_EQ(server.request_count(), 1u);
  EXPECT_EQ(body_of(server.requests()[0]), "id=5-6");
}

TEST_F(StatisticsManagerTest, FirstRunWindowThenDailyUploads) {
  statistics_manager manager(environment);
  start(manager, url());
  qvengine::send_statistics_if_due(manager);
  ASSERT_EQ(server.request_count(), 1u);  // 10:00:00

  // Four steps of 63 seconds make 252, or 4 minutes 12, short of the five minutes; a fifth makes
  // 315 and passes them.
  for (int i = 0; i < 4; ++i) run_cycle_after(pt::seconds(63));  // 10:04:12
  EXPECT_EQ(server.request_count(), 1u);
  run_cycle_after(pt::seconds(63));  // 10:05:15: five minutes passed
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_EQ(last_send(manager), at("2012-03-07 10:05:15"));
  run_cycle_after(pt::seconds(63));
  EXPECT_EQ(server.request_count(), 2u);

  run_cycle_at(at("2012-03-08 23:00:00"));  // the next day is still inside
  EXPECT_EQ(server.request_count(), 3u);
  run_cycle_at(at("2012-03-08 23:05:00"));
  EXPECT_EQ(server.request_count(), 4u);

  // The last upload is over an hour old, but the first run is now two calendar days back, though
  // less than 48 hours, so the daily rule applies. 23:04:59 is one second short of 24 hours and
  // 23:05:00 meets them exactly.
  run_cycle_at(at("2012-03-09 00:10:00"));  // the window has closed
  run_cycle_at(at("2012-03-09 23:04:59"));
  EXPECT_EQ(server.request_count(), 4u);
  run_cycle_at(at("2012-03-09 23:05:00"));  // a day after the last upload
  EXPECT_EQ(server.request_count(), 5u);
  EXPECT_EQ(reload()->last_send, at("2012-03-09 23:05:00"));
}

TEST_F(StatisticsManagerTest, WindowDependsOnTheFirstRunDate) {
  // uploads tells whether first_run leaves the window open on 7 March. Text that is not a date, or
  // no value at all, counts as closed.
  struct window_case {
    const char* first_run;
    bool uploads;
  };
  const window_case cases[] = {
      {"2012-Mar-05", false},  // two calendar days ago
      {"2012-Mar-06", true},   // yesterday
      {"2012-Mar-07", true},   // today
      {"2012-Mar-20", true},   // a date in the future passes
      {"", false},
      {"the day I installed it", false},
      {nullptr, false},
  };
  for (const window_case& c : cases) {
    SCOPED_TRACE(c.first_run == nullptr ? "missing" : c.first_run);
    const std::size_t before = server.request_count();
    // The last upload lies an hour back: more than the window's five minutes and less than a day,
    // so an upload in this cycle can come from the window alone.
    preload(c.first_run, at("2012-03-07 09:00:00"));
    statistics_manager manager(environment);
    start(manager, url());
    run_cycle_at(at("2012-03-07 10:00:00"));
    EXPECT_EQ(server.request_count() - before, c.uploads ? 1u : 0u);
    // The clock has not moved since the cycle's upload, so a second request here shows that stop
    // does not apply the five-minute wait.
    manager.stop();
    // stop uploads once more exactly when inside the window.
    EXPECT_EQ(server.request_count() - before, c.uploads ? 2u : 0u);
  }
}

TEST_F(StatisticsManagerTest, FailedUploadIsRetriedEveryCycleUntilAnswered) {
  // The first run is six days back, which keeps the window closed. The two requests 63 seconds
  // apart therefore come from the daily rule: a 500 answer leaves last_send as it was, and the
  // upload stays due.
  preload("2012-Mar-01", at("2012-03-05 08:00:00"));
  status = 500;
  statistics_manager manager(environment);
  start(manager, url());
  run_cycle_at(at("2012-03-07 10:00:00"));
  run_cycle_at(at("2012-03-07 10:01:03"));
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_EQ(last_send(manager), at("2012-03-05 08:00:00"));

  status = 200;
  run_cycle_at(at("2012-03-07 10:02:06"));
  EXPECT_EQ(server.request_count(), 3u);
  EXPECT_EQ(last_send(manager), at("2012-03-07 10:02:06"));
  run_cycle_at(at("2012-03-07 10:03:09"));
  run_cycle_at(at("2012-03-08 10:02:05"));
  EXPECT_EQ(server.request_count(), 3u);
  run_cycle_at(at("2012-03-08 10:02:06"));
  EXPECT_EQ(server.request_count(), 4u);
}

// The one-shot check is stricter than a cycle: exactly 24 hours is not enough here, while a cycle
// uploads at that point.
TEST_F(StatisticsManagerTest, OneShotCheckWantsMoreThanADay) {
  preload("2012-Mar-01", at("2012-03-06 10:00:00"));
  statistics_manager manager(environment);
  start(manager, url());
  qvengine::send_statistics_if_due(manager);  // exactly one day
  EXPECT_EQ(server.request_count(), 0u);
  clock.set(at("2012-03-07 10:00:01"));
  qvengine::send_statistics_if_due(manager);
  EXPECT_EQ(server.request_count(), 1u);
  EXPECT_EQ(reload()->last_send, at("2012-03-07 10:00:01"));
}

TEST_F(StatisticsManagerTest, MinutesRunningCountsCyclesAndAnEmptyAddressSendsNothing) {
  // First run today and no upload so far would make an upload due, so the count of zero below is
  // down to the empty address.
  preload("2012-Mar-07", qvengine::never_sent());
  statistics_manager manager(environment);
  start(manager, u"");
  run_cycle_after(pt::minutes(10));
  run_cycle_after(pt::hours(30));
  run_cycle_after(pt::seconds(1));
  // The value counts finished cycles, not clock time: three cycles spread over more than 30 hours
  // give 3.
  EXPECT_EQ(narrow(reload()->values[u"minutes_running_n"]), "3");
  EXPECT_EQ(narrow(reload()->values[u"zoom_n"]), "4");
  qvengine::send_statistics_if_due(manager);
  manager.stop();
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_EQ(reload()->last_send, qvengine::never_sent());
}

TEST_F(StatisticsManagerTest, StopInsideTheWindowUploadsAndEveryStopSaves) {
  statistics_manager manager(environment);
  start(manager, url());
  qvengine::send_statistics_if_due(manager);
  ASSERT_EQ(server.request_count(), 1u);
  clock.set(at("2012-03-07 10:01:00"));
  manager.get_value(u"application_terminated_ok_p") = u"true";
  manager.stop();
  EXPECT_EQ(server.request_count(), 2u);
  EXPECT_EQ(reload()->last_send, at("2012-03-07 10:01:00"));
  EXPECT_EQ(narrow(reload()->values[u"application_terminated_ok_p"]), "true");

  // A second stop (the process exit after the shut-down) saves again.
  fs::remove(dir.file("stats.dat"));
  // With the file gone, the reload below can succeed only through a new save. Values stay usable
  // after the first stop, and ++ on a value that was not set gives 1.
  manager.get_value(u"zoom_n")++;
  clock.set(at("2012-03-07 10:02:00"));
  manager.stop();
  EXPECT_EQ(server.request_count(), 3u);
  EXPECT_EQ(narrow(reload()->values[u"zoom_n"]), "1");
}

TEST_F(StatisticsManagerTest, StopOutsideTheWindowDoesNotUpload) {
  preload("2012-Mar-01", at("2012-03-07 09:59:00"));
  statistics_manager manager(environment);
  start(manager, url());
  manager.stop();
  EXPECT_EQ(server.request_count(), 0u);
}

TEST_F(StatisticsManagerTest, MisbehavingServersCannotHarmTheStore) {
  // counts says whether the upload is taken as sent, which needs a whole answer and not just a 200
  // line. Two body bytes of a stated two are complete even though the connection stays open; 7 of
  // a stated 50 are not. With no length given, the body runs until the server closes, so an open
  // connection ends in the time limit and a failure.
  struct server_case {
    const char* name;
    test_http_server::behaviour behaviour;
    bool counts;
  };
  const server_case cases[] = {
      {"accepts and never answers", test_http_server::never_answer(), false},
      {"answers and keeps the connection open",
       test_http_server::answer_and_keep_open("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"), true},
      {"closes in the middle of the body",
       test_http_server::answer("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\npartial"), false},
      {"answers without a body and keeps the connection open",
       test_http_server::answer_and_keep_open("HTTP/1.1 200 OK\r\n\r\n"), false},
  };
  for (const server_case& c : cases) {
    SCOPED_TRACE(c.name);
    test_http_server bad_server(c.behaviour);
    preload("2012-Mar-01", at("2012-03-05 08:00:00"));
    statistics_manager manager(environment);
    start(manager, wide(bad_server.url()));
    // The preload stored 4, so a saved 5 shows that a failed upload does not keep the cycle from
    // writing changed values.
    manager.get_value(u"zoom_n") += 1;
    run_cycle_at(at("2012-03-07 10:00:00"));
    EXPECT_EQ(bad_server.request_count(), 1u);
    const pt::ptime expected = c.counts ? at("2012-03-07 10:00:00") : at("2012-03-05 08:00:00");
    EXPECT_EQ(last_send(manager), expected);
    auto stored = reload();
    EXPECT_EQ(stored->last_send, expected);
    EXPECT_EQ(narrow(stored->identifier), "5-6");
    EXPECT_EQ(narrow(stored->values[u"zoom_n"]), "5");
    EXPECT_EQ(narrow(stored->values[u"minutes_running_n"]), "1");
    manager.stop();
  }
}

}  // namespace
