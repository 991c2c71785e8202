// Plugin host processes and their watchdog, against a fake host program that
// speaks the catalogue: the statuses a host goes through, crashes counted
// once, hosts of the same program kept apart, and channels that leave
// nothing behind. Intervals are scaled down from the real one-second rounds.
#include "engine/plugin_process_registry.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/thread/thread.hpp>
#include <boost/thread/thread_time.hpp>

#include "engine/catalogue/catalogue_messages.h"
#include "engine/child_process.h"
#include "engine/statistics/statistics_manager.h"
#include "engine/statistics/statistics_value.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tools/ipc/binary_message_queue.h"
#include "tools/thread_gate.h"
#include "tools/thread_sink.h"
#include "tools/utf_conversion.h"

namespace {

using qvengine::plugin_process;
using qvengine::plugin_process_registry;
namespace status = qvengine::process_status;
using status_list = std::vector<status::E>;

const std::chrono::seconds kBound(20);

// The usage statistics run for the whole program, in a private folder and
// without uploads.
class statistics_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    qvengine::statistics_manager::instance().start(tools::windows::utf8_to_utf16(folder_.path().string()),
                                                   tools::module_wstring());
  }
  void TearDown() override { qvengine::statistics_manager::instance().stop(); }

 private:
  qv_test::temp_dir folder_;
};
const auto* const statistics = ::testing::AddGlobalTestEnvironment(new statistics_environment);

std::string crash_count(const char16_t* statistics_name) {
  const tools::module_wstring value =
      qvengine::get_statistics_value(u"plugin_" + tools::module_wstring(statistics_name) + u"_crashes_n");
  return tools::windows::utf16_to_utf8(value.data(), value.size());
}

// Every status change of every process, and the watchdog rounds.
class watch_log {
 public:
  void changed(const plugin_process& process, status::E now) {
    std::lock_guard<std::mutex> lock(mutex_);
    history_[&process].push_back(now);
    changed_.notify_all();
  }
  void round() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++rounds_;
    changed_.notify_all();
  }

  // Waits until the process's status is wanted.
  bool wait_for(const plugin_process& process, status::E wanted) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kBound, [&] { return process.status() == wanted; });
  }
  // Waits until the watchdog has run count more rounds.
  bool wait_rounds(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    const long target = rounds_ + count;
    return changed_.wait_for(lock, kBound, [&] { return rounds_ >= target; });
  }
  status_list history(const plugin_process& process) {
    std::lock_guard<std::mutex> lock(mutex_);
    return history_[&process];
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<const plugin_process*, status_list> history_;
  long rounds_ = 0;
};

// Receives on the owner side of a process's channel, as a provider does, and
// keeps the kinds of the host's messages.
class receiver {
 public:
  explicit receiver(tools::ipc::channel_manager channel) : channel_(channel) {
    channel_.set_message_handler([this](tools::ipc::imessage message) {
      std::lock_guard<std::mutex> lock(mutex_);
      kinds_.push_back(message.read<std::int32_t>());
      arrived_.notify_all();
    });
    thread_ = boost::thread([channel] {
      for (;;) {
        channel.receive(boost::get_system_time() + boost::posix_time::milliseconds(50));
        boost::this_thread::interruption_point();
      }
    });
  }
  ~receiver() {
    thread_.interrupt();
    thread_.join();
  }
  bool wait_for_kind(std::int32_t kind) {
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, kBound,
                             [&] { return std::find(kinds_.begin(), kinds_.end(), kind) != kinds_.end(); });
  }

 private:
  tools::ipc::channel_manager channel_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::int32_t> kinds_;
  boost::thread thread_;
};

bool send_command(plugin_process& process, const char16_t* command) {
  qvengine::test_command_request request;
  request.command = command;
  return process.channel().send(qvengine::make_message(request));
}

bool send_exit(plugin_process& process, std::int32_t code) {
  qvengine::test_command_request request;
  request.command = u"exit";
  tools::ipc::omessage message = qvengine::make_message(request);
  message.append<std::int32_t>(code);
  return process.channel().send(message);
}

bool queues_exist(const std::string& channel_name) {
  using tools::ipc::binary_message_queue;
  return qvengine::detail::channel_queue_exists(binary_message_queue::owner_to_user_name(channel_name)) ||
         qvengine::detail::channel_queue_exists(binary_message_queue::user_to_owner_name(channel_name));
}

// Whether the pid is still a child of ours that has not been reaped.
bool unreaped(pid_t pid) {
  siginfo_t info = {};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

class PluginProcessTest : public ::testing::Test {
 protected:
  // Rounds of 40 ms; a running host is not responding after 8 missed pings,
  // a starting one after more than 10; a ready host is killed after more than
  // 12 (its limit), one that is not ready after more than 1.5 x 10.
  qvengine::process_watch_settings scaled() {
    qvengine::process_watch_settings settings;
    settings.period = boost::posix_time::milliseconds(40);
    settings.not_responding_misses = 8;
    settings.starting_misses = 10;
    settings.initial_ping_miss_limit = 10;
    settings.is_being_debugged = [this](pid_t) { return debugged_.load(); };
    settings.on_status = [this](const plugin_process& p, status::E s) { log_.changed(p, s); };
    return settings;
  }

  void make_registry() {
    registry_ = std::make_unique<plugin_process_registry>(scaled());
    rounds_ = registry_->fiber_host().start_fiber([this] { log_.round(); });
  }

  void TearDown() override { release(); }

  void release() {
    if (!registry_) return;
    tools::fiber_host::cancel(rounds_);
    tools::fiber_host::wait(rounds_);
    registry_.reset();
  }

  std::shared_ptr<plugin_process> start_fake_host(const char16_t* statistics_name) {
    auto process = registry_->start(tools::windows::utf8_to_utf16(std::string(QV_TEST_FAKE_PLUGIN_HOST)));
    process->set_statistics_name(statistics_name);
    return process;
  }

  std::atomic<bool> debugged_{false};
  watch_log log_;
  std::unique_ptr<plugin_process_registry> registry_;
  tools::fiber_handle rounds_;
};

// Starting, running, not responding and back, then the host hangs: killed
// after the limit, counted once.
TEST_F(PluginProcessTest, AHostThatHangsIsKilledAndCountedOnce) {
  make_registry();
  auto process = start_fake_host(u"hangs");
  receiver messages(process->channel());
  ASSERT_EQ(process->status(), status::starting);
  ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_started));
  process->checker().mark_ready(12);
  EXPECT_EQ(process->status(), status::running);

  ASSERT_TRUE(send_command(*process, u"stop_reading"));
  ASSERT_TRUE(log_.wait_for(*process, status::not_responding));
  // Sends fail at once now instead of waiting for queue space.
  EXPECT_FALSE(send_command(*process, u"nothing"));

  ::kill(process->pid(), SIGUSR1);
  ASSERT_TRUE(log_.wait_for(*process, status::running));
  ASSERT_TRUE(send_command(*process, u"hang"));
  ASSERT_TRUE(log_.wait_for(*process, status::hung_terminated));

  ASSERT_TRUE(log_.wait_rounds(4));
  EXPECT_EQ(process->status(), status::hung_terminated);
  EXPECT_EQ(log_.history(*process),
            (status_list{status::starting, status::running, status::not_responding, status::running,
                         status::not_responding, status::hung_terminated}));
  EXPECT_EQ(crash_count(u"hangs"), "1");
  // Killed in the round whose misses first passed the limit of 12.
  const auto misses = process->checker().misses();
  EXPECT_EQ(misses.first + misses.second, 13);
  // Killed and reaped.
  EXPECT_FALSE(unreaped(process->pid()));
  EXPECT_EQ(::kill(process->pid(), 0), -1);
}

// Starting, running, not responding and back, then the host exits: crashed,
// counted once, the channel closed both ways.
TEST_F(PluginProcessTest, AHostThatExitsHasCrashedAndIsCountedOnce) {
  make_registry();
  auto process = start_fake_host(u"exits");
  receiver messages(process->channel());
  ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_started));
  process->checker().mark_ready(12);

  ASSERT_TRUE(send_command(*process, u"stop_reading"));
  ASSERT_TRUE(log_.wait_for(*process, status::not_responding));
  ::kill(process->pid(), SIGUSR1);
  ASSERT_TRUE(log_.wait_for(*process, status::running));
  ASSERT_TRUE(send_exit(*process, 3));
  ASSERT_TRUE(log_.wait_for(*process, status::crashed));

  ASSERT_TRUE(log_.wait_rounds(4));
  EXPECT_EQ(log_.history(*process), (status_list{status::starting, status::running, status::not_responding,
                                                 status::running, status::crashed}));
  EXPECT_EQ(crash_count(u"exits"), "1");
  EXPECT_EQ(process->channel().queue().closed_flags(), 3u);
  EXPECT_FALSE(unreaped(process->pid()));
}

TEST_F(PluginProcessTest, AHostThatEndsAtOnceHasCrashed) {
  make_registry();
  auto process = registry_->start(u"/bin/true");
  process->set_statistics_name(u"ends_at_once");
  ASSERT_TRUE(log_.wait_for(*process, status::crashed));
  ASSERT_TRUE(log_.wait_rounds(4));
  EXPECT_EQ(log_.history(*process), (status_list{status::starting, status::crashed}));
  EXPECT_EQ(crash_count(u"ends_at_once"), "1");
}

TEST_F(PluginProcessTest, AHostThatNeverAnswersIsKilledAfterTheStartingLimit) {
  make_registry();
  // The sleeper never opens its channel.
  auto process = registry_->start(tools::windows::utf8_to_utf16(std::string(QV_TEST_SLEEPER)));
  process->set_statistics_name(u"never_answers");
  ASSERT_TRUE(log_.wait_for(*process, status::hung_terminated));
  ASSERT_TRUE(log_.wait_rounds(2));
  EXPECT_EQ(log_.history(*process),
            (status_list{status::starting, status::not_responding, status::hung_terminated}));
  EXPECT_EQ(crash_count(u"never_answers"), "1");
  const auto misses = process->checker().misses();
  // Killed in the round whose misses first passed 1.5 x 10.
  EXPECT_EQ(misses.first + misses.second, 16);
}

TEST_F(PluginProcessTest, AHostInADebuggerIsNeverCountedAsMissingPings) {
  make_registry();
  auto process = start_fake_host(u"debugged");
  receiver messages(process->channel());
  ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_started));
  process->checker().mark_ready(12);

  debugged_ = true;
  ASSERT_TRUE(send_command(*process, u"stop_reading"));
  ASSERT_TRUE(log_.wait_rounds(16));  // twice the misses that would make it not responding
  EXPECT_EQ(process->status(), status::running);
  EXPECT_EQ(process->checker().misses(), std::make_pair(0, 0));

  debugged_ = false;
  ASSERT_TRUE(log_.wait_for(*process, status::not_responding));
  ::kill(process->pid(), SIGUSR1);
  ASSERT_TRUE(log_.wait_for(*process, status::running));
  EXPECT_EQ(crash_count(u"debugged"), "");
}

// The system's own limits, with the rounds driven by the test (the fiber
// host's period is an hour, so it never runs one itself): a ping is missed
// only once a whole round has passed without an answer, so a host that stops
// reading is not responding in the round after its 5th (21st while starting)
// unanswered ping went out, never earlier.
TEST(ProcessCheckerRoundsTest, APingIsMissedOnlyAfterAWholeRound) {
  struct case_t {
    const char* name;
    bool ready;
    int rounds_still_fine;
    status::E fine;
  };
  const case_t cases[] = {
      {"ready host", true, 5, status::running},
      {"host still starting", false, 21, status::starting},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    tools::thread_sink sink;
    qvengine::process_watch_settings settings;
    settings.period = boost::posix_time::hours(1);
    settings.is_being_debugged = [](pid_t) { return false; };
    settings.release_sink = &sink;
    plugin_process_registry registry(settings);
    auto process = registry.start(tools::windows::utf8_to_utf16(std::string(QV_TEST_FAKE_PLUGIN_HOST)));
    process->set_statistics_name(u"rounds");
    {
      receiver messages(process->channel());
      ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_started));
    }
    if (c.ready) process->checker().mark_ready(60);
    // The host reads this command, then nothing more: every ping stays queued.
    ASSERT_TRUE(send_command(*process, u"stop_reading"));

    for (int round = 1; round <= c.rounds_still_fine; ++round) {
      process->checker().run();
      ASSERT_EQ(process->status(), c.fine) << "round " << round;
      EXPECT_EQ(process->checker().misses(), std::make_pair(0, round - 1)) << "round " << round;
    }
    process->checker().run();
    EXPECT_EQ(process->status(), status::not_responding);
    EXPECT_EQ(process->checker().misses(), std::make_pair(0, c.rounds_still_fine));
    EXPECT_FALSE(send_command(*process, u"nothing"));

    ::kill(process->pid(), SIGKILL);
    registry.release_all();
    sink.join_all();
  }
}

// A plugin's ping miss limit is counted in the system's one-second rounds: a
// watchdog with quicker rounds multiplies it by its rounds per second. A
// ready host that stops reading becomes not responding at the misses the
// settings give and is killed only once its misses pass the scaled limit;
// with twenty rounds a second and 100 misses to not responding (the engine
// tests' watchdog), the plugin's 60 no longer kills a host in the very round
// it stopped responding.
TEST(ProcessCheckerRoundsTest, APluginsLimitIsScaledToTheRoundsPerSecond) {
  struct case_t {
    const char* name;
    std::int32_t not_responding_misses;
    std::int32_t factor;
    std::int32_t plugin_limit;
  };
  const case_t cases[] = {
      {"system rounds", 5, 1, 7},
      {"twenty rounds a second", 100, 20, 60},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    tools::thread_sink sink;
    qvengine::process_watch_settings settings;
    settings.period = boost::posix_time::hours(1);
    settings.not_responding_misses = c.not_responding_misses;
    settings.ping_miss_limit_factor = c.factor;
    settings.is_being_debugged = [](pid_t) { return false; };
    settings.release_sink = &sink;
    plugin_process_registry registry(settings);
    auto process = registry.start(tools::windows::utf8_to_utf16(std::string(QV_TEST_FAKE_PLUGIN_HOST)));
    process->set_statistics_name(u"scaled_limit");
    {
      receiver messages(process->channel());
      ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_started));
    }
    process->checker().mark_ready(c.plugin_limit);
    EXPECT_EQ(process->checker().ping_miss_limit(), c.plugin_limit);
    ASSERT_TRUE(send_command(*process, u"stop_reading"));

    // Round by round: the host stays running below the misses that make it
    // not responding, and is killed in the round whose misses first pass the
    // scaled limit, never earlier.
    const std::int32_t scaled = c.plugin_limit * c.factor;
    std::int32_t not_responding_at = -1, killed_at = -1;
    for (std::int32_t round = 0; round < scaled + c.not_responding_misses + 10 && killed_at < 0; ++round) {
      process->checker().run();
      const auto counts = process->checker().misses();
      const std::int32_t misses = counts.first + counts.second;
      const status::E now = process->status();
      if (misses < c.not_responding_misses) {
        ASSERT_EQ(now, status::running) << "misses " << misses;
      } else {
        ASSERT_NE(now, status::running) << "misses " << misses;
      }
      if (now == status::not_responding && not_responding_at < 0) not_responding_at = misses;
      if (now == status::hung_terminated) killed_at = misses;
    }
    EXPECT_GE(not_responding_at, c.not_responding_misses) << "never not responding";
    EXPECT_EQ(killed_at, scaled + 1);
    // Killed: its host ends and is reaped by a later round.
    EXPECT_TRUE(qv_test::eventually([&] {
      process->checker().run();
      return !unreaped(process->pid());
    }));
    EXPECT_EQ(process->status(), status::hung_terminated);
    registry.release_all();
    sink.join_all();
  }
}

TEST_F(PluginProcessTest, TwoHostsOfTheSameProgramNeverAffectEachOther) {
  make_registry();
  auto first = start_fake_host(u"first_of_two");
  auto second = start_fake_host(u"second_of_two");
  receiver first_messages(first->channel());
  receiver second_messages(second->channel());
  ASSERT_TRUE(first_messages.wait_for_kind(qvengine::plugin_event::host_started));
  ASSERT_TRUE(second_messages.wait_for_kind(qvengine::plugin_event::host_started));
  EXPECT_NE(first->channel_name(), second->channel_name());
  EXPECT_NE(first->pid(), second->pid());
  first->checker().mark_ready(12);
  second->checker().mark_ready(12);

  // The first hangs and is killed: only its own pid.
  ASSERT_TRUE(send_command(*first, u"hang"));
  ASSERT_TRUE(log_.wait_for(*first, status::hung_terminated));
  EXPECT_EQ(::kill(second->pid(), 0), 0);

  // The second exits later: its own crash, seen although the first is gone.
  ASSERT_TRUE(log_.wait_rounds(3));
  EXPECT_EQ(log_.history(*second), (status_list{status::starting, status::running}));
  ASSERT_TRUE(send_exit(*second, 0));
  ASSERT_TRUE(log_.wait_for(*second, status::crashed));
  ASSERT_TRUE(log_.wait_rounds(2));
  EXPECT_EQ(first->status(), status::hung_terminated);
  EXPECT_EQ(crash_count(u"first_of_two"), "1");
  EXPECT_EQ(crash_count(u"second_of_two"), "1");
}

TEST_F(PluginProcessTest, AHostThatShutsDownLeavesNothingBehind) {
  make_registry();
  auto process = start_fake_host(u"orderly");
  const std::string name = process->channel_name();
  const pid_t pid = process->pid();
  const plugin_process* watched = process.get();
  {
    receiver messages(process->channel());
    ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_started));
    EXPECT_TRUE(queues_exist(name));
    // As the plugin manager releases its plugins: the shut-down request, the
    // process goes, then the registry lets go of every process.
    ASSERT_TRUE(process->channel().send(qvengine::make_message(qvengine::shutdown_request())));
    process.reset();
    registry_->release_all();
    ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_exiting));
  }
  // The library's reaper waits for the host it adopted and may reap it at
  // any moment, even between the look and the wait below; while it has not,
  // wait for the host's end and read its exit code.
  if (unreaped(pid)) {
    siginfo_t info = {};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0) {
      EXPECT_EQ(info.si_status, 0);
    } else {
      EXPECT_EQ(errno, ECHILD);
    }
  }
  release();
  // The host it had adopted is reaped; the queues are gone.
  EXPECT_TRUE(qv_test::eventually([&] { return !unreaped(pid); }));
  EXPECT_FALSE(queues_exist(name));
  EXPECT_EQ(log_.history(*watched), status_list{status::starting});
  EXPECT_EQ(crash_count(u"orderly"), "");
}

TEST_F(PluginProcessTest, AHostProgramThatCannotStartFailsAndLeavesNothingBehind) {
  make_registry();
  auto process = registry_->start(u"/nonexistent/plugrun");
  EXPECT_EQ(process->status(), status::start_failed);
  EXPECT_EQ(process->pid(), -1);
  EXPECT_EQ(log_.history(*process), status_list{status::start_failed});
  const std::string name = process->channel_name();
  EXPECT_TRUE(queues_exist(name));
  ASSERT_TRUE(log_.wait_rounds(2));
  EXPECT_EQ(process->status(), status::start_failed);
  process.reset();
  release();
  EXPECT_FALSE(queues_exist(name));
}

TEST_F(PluginProcessTest, AProcessHeldPastReleaseIsNoLongerWatched) {
  make_registry();
  auto process = start_fake_host(u"held");
  receiver messages(process->channel());
  ASSERT_TRUE(messages.wait_for_kind(qvengine::plugin_event::host_started));
  const std::string name = process->channel_name();
  registry_->release_all();
  EXPECT_TRUE(registry_->processes().empty());
  EXPECT_FALSE(registry_->fiber_host().has_thread());
  // The host ends, but no round runs to see it.
  ASSERT_TRUE(send_exit(*process, 0));
  siginfo_t info = {};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(process->pid()), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(process->status(), status::starting);
  EXPECT_TRUE(queues_exist(name));
}

TEST(PluginProcessRegistryTest, ReleaseHandsTheWatchdogThreadToTheSink) {
  tools::thread_sink sink;
  qvengine::process_watch_settings settings;
  settings.period = boost::posix_time::milliseconds(10);
  settings.release_sink = &sink;
  plugin_process_registry registry(settings);
  EXPECT_TRUE(registry.fiber_host().has_thread());
  registry.release_all();
  EXPECT_FALSE(registry.fiber_host().has_thread());
  EXPECT_EQ(sink.size(), 1u);
  sink.join_all();
  EXPECT_EQ(sink.size(), 0u);
}

TEST(PluginProcessRegistryTest, TheHostsFirstSleepEndsWhenTheFirstFiberIsRegistered) {
  auto registered = std::make_shared<tools::thread_gate>();
  tools::sleep_function sleep = qvengine::detail::first_sleep_ends_at(registered);
  std::atomic<bool> woke{false};
  boost::thread host([&] {
    sleep(boost::posix_time::hours(1));
    woke = true;
  });
  registered->open();
  EXPECT_TRUE(qv_test::eventually([&] { return woke.load(); })) << "the first sleep lasted its period";
  host.join();
  // Later sleeps last their period, open gate or not.
  const auto start = std::chrono::steady_clock::now();
  sleep(boost::posix_time::milliseconds(60));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  // A stopped host is not held by its sleep.
  boost::thread stopped([&] { sleep(boost::posix_time::hours(1)); });
  stopped.interrupt();
  stopped.join();
}

TEST(ChannelNameTest, IsTheUnsignedDecimalValue) {
  EXPECT_EQ(qvengine::detail::channel_name_of(0u), "0");
  EXPECT_EQ(qvengine::detail::channel_name_of(static_cast<std::uint32_t>(-50)), "4294967246");
  EXPECT_EQ(qvengine::detail::channel_name_of(0xffffffffu), "4294967295");
}

TEST(ChannelNameTest, NamesCarryThePidAndPassOverExistingQueues) {
  const std::string first = qvengine::detail::next_channel_name();
  const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(first));
  EXPECT_EQ(value >> 10, static_cast<std::uint32_t>(::getpid()));

  // Queues of the next name exist already (left by an ended program).
  const std::string taken = qvengine::detail::channel_name_of(value + 1);
  const std::string queue_name = tools::ipc::binary_message_queue::user_to_owner_name(taken);
  boost::interprocess::message_queue::remove(queue_name.c_str());
  { boost::interprocess::message_queue stale(boost::interprocess::create_only, queue_name.c_str(), 1, 4); }
  ASSERT_TRUE(qvengine::detail::channel_queue_exists(queue_name));
  EXPECT_EQ(qvengine::detail::next_channel_name(), qvengine::detail::channel_name_of(value + 2));
  ASSERT_TRUE(qvengine::detail::channel_queue_exists(queue_name));  // left alone
  boost::interprocess::message_queue::remove(queue_name.c_str());
  EXPECT_FALSE(qvengine::detail::channel_queue_exists(queue_name));
}

}  // namespace

namespace {

TEST(ChannelNameTest, NamesStayInThePidsRangeAfterItsThousandAndTwentyFourValues) {
  const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  std::set<std::string> names;
  for (int i = 0; i < 1100; ++i) {
    const std::string name = qvengine::detail::next_channel_name();
    EXPECT_EQ(static_cast<std::uint32_t>(std::stoul(name)) >> 10, pid) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 1024u) << "every value of the range is drawn before one comes again";
}

TEST(ChannelQueueMakerTest, IsReadFromTheNamesOfTheChannelsQueues) {
  struct Case {
    std::string file;
    pid_t maker;
  };
  const std::vector<Case> cases = {
      {"qv_tools_4195328_owner_to_user", 4097},  // (4097 << 10) | 0
      {"qv_tools_4196351_user_to_owner", 4097},  // (4097 << 10) | 1023
      {"qv_tools_4294967295_owner_to_user", 4194303},
      {"qv_tools_1023_owner_to_user", 0},        // no pid
      {"qv_tools_4294967296_owner_to_user", 0},  // beyond 32 bits
      {"qv_tools_04195328_owner_to_user", 0},    // not as channel_name_of writes it
      {"qv_tools_41953x8_owner_to_user", 0},
      {"qv_tools_t4195328_1_abc_owner_to_user", 0},  // a test's own name
      {"qv_tools__owner_to_user", 0},
      {"qv_tools_4195328_owner_to_user.old", 0},
      {"xqv_tools_4195328_owner_to_user", 0},
      {"qv_tools_4195328_both_ways", 0},
      {"sem.qv_tools_4195328_owner_to_user", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(qvengine::detail::channel_queue_maker(c.file), c.maker) << c.file;
}

TEST(StaleChannelQueuesTest, OnlyThisUsersQueuesOfEndedMakersGo) {
  qv_test::temp_dir folder;
  const uid_t me = ::geteuid();
  const auto channel = [](pid_t maker, unsigned n) {
    return qvengine::detail::channel_name_of((static_cast<std::uint32_t>(maker) << 10) | n);
  };
  const auto make = [&](const std::string& name) {
    std::ofstream(folder.file(name)) << "q";
    return name;
  };
  const pid_t ended = 4001, running = 4002;
  const std::string endedA = make("qv_tools_" + channel(ended, 0) + "_owner_to_user");
  const std::string endedB = make("qv_tools_" + channel(ended, 0) + "_user_to_owner");
  const std::string endedC = make("qv_tools_" + channel(ended, 7) + "_user_to_owner");
  const std::string live = make("qv_tools_" + channel(running, 0) + "_owner_to_user");
  const std::string foreign = make("qv_tools_t" + std::to_string(ended) + "_1_x_owner_to_user");
  const std::string other = make("other_" + channel(ended, 0) + "_owner_to_user");
  // A folder and a link of a queue's name are not queues of this user's.
  const std::string asFolder = "qv_tools_" + channel(ended, 1) + "_owner_to_user";
  boost::filesystem::create_directory(folder.file(asFolder));
  const std::string asLink = "qv_tools_" + channel(ended, 2) + "_owner_to_user";
  boost::filesystem::create_symlink(folder.file(other), folder.file(asLink));
  // Another user's queue can only be made by root.
  std::string anotherUsers;
  if (me == 0) {
    anotherUsers = make("qv_tools_" + channel(ended, 3) + "_owner_to_user");
    ASSERT_EQ(::chown(folder.file(anotherUsers).c_str(), 65534, 65534), 0);
  }

  // Nothing of this user's is another user's to remove.
  const uid_t someone = me == 12345 ? 12346 : 12345;
  EXPECT_TRUE(qvengine::detail::remove_stale_channel_queues(folder.path().string(), someone, [](pid_t) {
                return false;
              }).empty());

  std::set<pid_t> asked;
  const std::vector<std::string> removed =
      qvengine::detail::remove_stale_channel_queues(folder.path().string(), me, [&](pid_t pid) {
        asked.insert(pid);
        return pid == running;
      });

  EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
            (std::set<std::string>{endedA, endedB, endedC}));
  for (const std::string& gone : {endedA, endedB, endedC})
    EXPECT_FALSE(boost::filesystem::exists(folder.file(gone))) << gone;
  for (const std::string& kept : {live, foreign, other, asFolder, asLink})
    EXPECT_TRUE(boost::filesystem::exists(boost::filesystem::symlink_status(folder.file(kept)))) << kept;
  if (!anotherUsers.empty()) EXPECT_TRUE(boost::filesystem::exists(folder.file(anotherUsers)));
  EXPECT_EQ(asked.count(running), 1u);
}

TEST(StaleChannelQueuesTest, AProcessRunsUntilItIsReaped) {
  EXPECT_TRUE(qvengine::detail::process_runs(::getpid()));
  EXPECT_TRUE(qvengine::detail::process_runs(1));
  EXPECT_FALSE(qvengine::detail::process_runs(0));
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // A zombie has ended.
  ASSERT_TRUE(qv_test::eventually([&] { return !qvengine::detail::process_runs(child); }));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(qvengine::detail::process_runs(child));
}

TEST(StaleChannelQueuesTest, TheRealQueuesOfAnEndedMakerGoAndARunningOnesStay) {
  using tools::ipc::binary_message_queue;
  // Queues named as a child process would name them, and then the child
  // killed, as a program is; and queues of this process's own.
  qv_test::child_process child("/bin/sleep", {"600"});
  const std::string killed = qvengine::detail::channel_name_of(static_cast<std::uint32_t>(child.pid()) << 10);
  binary_message_queue left(killed.c_str());
  binary_message_queue mine(qvengine::detail::next_channel_name().c_str());
  const std::string own(mine.channel_name().data(), mine.channel_name().size());
  const auto exists = [](const std::string& queue) { return qvengine::detail::channel_queue_exists(queue); };

  qvengine::remove_stale_channel_queues();
  EXPECT_TRUE(exists(binary_message_queue::owner_to_user_name(killed))) << "its maker still runs";

  child.kill();
  ASSERT_TRUE(child.wait_for_exit(std::chrono::seconds(60)));
  qvengine::remove_stale_channel_queues();
  EXPECT_FALSE(exists(binary_message_queue::owner_to_user_name(killed)));
  EXPECT_FALSE(exists(binary_message_queue::user_to_owner_name(killed)));
  EXPECT_TRUE(exists(binary_message_queue::owner_to_user_name(own)));
  EXPECT_TRUE(exists(binary_message_queue::user_to_owner_name(own)));
}

}  // namespace
