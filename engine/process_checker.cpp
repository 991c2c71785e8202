/*
 * Watches one plugin host process: a fiber calls run() round after round, which looks for the end
 * of the host, queues a ping and turns the count of missed pings into a status. Messages from the
 * host reach on_notification() on another thread and wipe out those misses. Both paths share the
 * counters, the status and the channel's closed flags under one recursive lock, so the helpers can
 * take it again while a round holds it. start() must come before any round, and stop() must run
 * while the owner still exists.
 */
#include "engine/process_checker.h"

#include <algorithm>
#include <exception>

#include <boost/thread/locks.hpp>

#include "engine/catalogue/catalogue_messages.h"
#include "engine/child_process.h"
#include "engine/plugin_process.h"
#include "engine/statistics/statistics_value.h"

namespace qvengine {

namespace {
using lock_guard = boost::lock_guard<boost::recursive_mutex>;
constexpr std::uint32_t both_sides_closed = tools::ipc::binary_message_queue::send_side_closed |
                                            tools::ipc::binary_message_queue::receive_side_closed;
// Leaves the receive side open, so a message from a host marked not responding can still arrive
// and revive it.
constexpr std::uint32_t send_side_closed = tools::ipc::binary_message_queue::send_side_closed;
}  // namespace

// The limit is read through the member settings_, which is declared and so initialised first; the
// parameter has been moved from by then.
process_checker::process_checker(std::shared_ptr<const process_watch_settings> settings,
                                 const plugin_process& process)
    : settings_(std::move(settings)),
      process_(process),
      ping_miss_limit_(settings_->initial_ping_miss_limit) {}

process_checker::~process_checker() {
  stop();
}

bool process_checker::start(plugin_process* owner, pid_t pid, tools::fiber_host& host) {
  {
    lock_guard lock(lock_);
    pid_ = pid;
    owner_ = owner;
    set_status_locked(process_status::starting);
    // The handler captures this, so stop() must remove it before the checker is destroyed.
    owner_->channel().set_notification_handler(
        [this](tools::ipc::channel_manager& channel, tools::ipc::notification::E code) {
          on_notification(channel, code);
        });
  }
  // The fiber host runs its fibers under its own lock and run() takes ours:
  // the fiber is started after ours is released, so the two are always
  // taken in that order.
  fiber_ = host.start_fiber([this] { run(); });
  return true;
}

// Waits for the fiber without holding the lock, because a running round needs that lock to finish;
// waiting with it held would deadlock. The owner is null when start() was never called.
void process_checker::stop() {
  if (fiber_) {
    tools::fiber_host::cancel(fiber_);
    tools::fiber_host::wait(fiber_);
    fiber_.reset();
  }
  plugin_process* owner;
  {
    lock_guard lock(lock_);
    owner = owner_;
  }
  if (owner != nullptr && owner->channel())
    owner->channel().set_notification_handler(tools::ipc::channel_manager::notification_function());
}

void process_checker::run() {
  lock_guard lock(lock_);
  try {
    // Testing reaped_ first keeps a later round from polling a pid that may already belong to
    // another process.
    if (reaped_ || detail::poll_child(pid_) == detail::child_state::ended) {
      reaped_ = true;
      const process_status::E now = status();
      // A host killed by kill_hung() ends up here too: it is reaped but keeps its status, and its
      // crash is not counted twice.
      if (now != process_status::crashed && now != process_status::hung_terminated) {
        set_closed_flags(both_sides_closed);
        set_status_locked(process_status::crashed);
        count_crash();
      }
      return;
    }

    const bool debugged =
        settings_->is_being_debugged ? settings_->is_being_debugged(pid_) : detail::is_being_debugged(pid_);
    if (debugged) {
      failed_pings_ = 0;
      unanswered_pings_ = 0;
      ping_pending_ = false;
      return;
    }

    // The previous round's ping has had its full period: unanswered by now,
    // it is missed. This round's ping is judged in the next round.
    if (ping_pending_) {
      ping_pending_ = false;
      ++unanswered_pings_;
    }
    ping();
    // With a limit of 5, a running host that goes silent has its first ping queued in round 1 and
    // counted in round 2; round 6 reaches 5 misses and marks it not responding.
    const std::int32_t misses = failed_pings_ + unanswered_pings_;
    if (misses < settings_->not_responding_misses) {
      if (status() == process_status::not_responding) recover();
      return;
    }

    const process_status::E now = status();
    if (now == process_status::running ||
        (now == process_status::starting && misses > settings_->starting_misses)) {
      set_closed_flags(send_side_closed);
      set_status_locked(process_status::not_responding);
    }

    if (status() == process_status::not_responding) {
      if (ready_) {
        // Widened to 64 bits so the product cannot overflow. A limit of 30 with factor 4 gives
        // 120, so the kill comes at 121 misses.
        const std::int64_t limit = static_cast<std::int64_t>(ping_miss_limit_) *
                                   std::max<std::int32_t>(settings_->ping_miss_limit_factor, 1);
        if (misses > limit) kill_hung();
      } else if (static_cast<double>(misses) > settings_->not_ready_limit_factor * ping_miss_limit_) {
        kill_hung();
      }
    }
  } catch (const boost::thread_interrupted&) {
    // The round was cancelled: the fiber host must see it.
    throw;
  } catch (...) {
    // A failed round changes nothing; the next one tries again. There is no
    // log to tell.
  }
}

bool process_checker::ping() {
  lock_guard lock(lock_);
  // Without a channel no miss is counted, so the totals stay as they are.
  if (owner_ == nullptr || !owner_->channel()) return false;
  tools::ipc::channel_manager& channel = owner_->channel();
  const tools::ipc::omessage request = make_message(ping_request());
  // The reply is not awaited: any message from the host proves it alive.
  if (channel.try_send_request(request, tools::ipc::cancellable_response_handler())) {
    failed_pings_ = 0;
    ping_pending_ = true;
    return true;
  }
  const std::uint32_t flags = channel.queue().closed_flags();
  // Both conditions hold after a debugged round has cleared the counters while the send side is
  // still closed. A host with pings outstanding gets no such retry, and its failed sends keep
  // adding up.
  if ((flags & send_side_closed) != 0 && unanswered_pings_ == 0 && !ping_pending_) {
    // A host marked not responding (it sat in a debugger, say) gets one
    // chance to prove it is alive again.
    channel.queue().set_closed_flags(0);
    bool queued = false;
    try {
      queued = channel.try_send_request(request, tools::ipc::cancellable_response_handler());
    } catch (...) {
      channel.queue().set_closed_flags(flags);
      throw;
    }
    // The old flags go back even after success; opening the channel for good is left to recover()
    // or on_notification(), which change the status with it.
    channel.queue().set_closed_flags(flags);
    if (queued) {
      failed_pings_ = 0;
      ping_pending_ = true;
      return true;
    }
  }
  ++failed_pings_;
  return false;
}

void process_checker::on_notification(tools::ipc::channel_manager&, tools::ipc::notification::E code) {
  // Send notifications, including those raised by our own ping, say nothing about the host and
  // must not clear the misses.
  if (code != tools::ipc::notification::message_arrived) return;
  lock_guard lock(lock_);
  failed_pings_ = 0;
  unanswered_pings_ = 0;
  ping_pending_ = false;
  if (status() == process_status::not_responding) {
    set_closed_flags(0);
    set_status_locked(ready_ ? process_status::running : process_status::starting);
  }
}

bool process_checker::recover() {
  lock_guard lock(lock_);
  if (status() != process_status::not_responding) return false;
  set_closed_flags(0);
  set_status_locked(ready_ ? process_status::running : process_status::starting);
  return true;
}

bool process_checker::kill_hung() {
  lock_guard lock(lock_);
  if (status() != process_status::not_responding || reaped_) return false;
  // If the signal fails, the status stays not responding and the next round over the limit tries
  // again. The ended host is reaped by a later round.
  if (!detail::kill_child(pid_)) return false;
  set_status_locked(process_status::hung_terminated);
  count_crash();
  return true;
}

void process_checker::count_crash() {
  lock_guard lock(lock_);
  try {
    ++get_statistics_value(u"plugin_" + statistics_name_ + u"_crashes_n");
  } catch (const std::exception&) {
    // The statistics are not running, or the name makes no valid key: the
    // crash goes uncounted, the watchdog goes on.
  }
}

void process_checker::set_status(process_status::E status) {
  lock_guard lock(lock_);
  set_status_locked(status);
}

void process_checker::set_status_locked(process_status::E status) {
  // The exchange yields the previous status, so the observer hears only real changes. It is called
  // with the lock held and must not wait for another thread that needs this checker.
  if (status_.exchange(status) == status) return;
  if (settings_->on_status) settings_->on_status(process_, status);
}

void process_checker::set_closed_flags(std::uint32_t flags) {
  if (owner_ != nullptr && owner_->channel()) owner_->channel().queue().set_closed_flags(flags);
}

bool process_checker::reaped() const {
  lock_guard lock(lock_);
  return reaped_;
}

void process_checker::mark_ready(std::int32_t ping_miss_limit) {
  lock_guard lock(lock_);
  ping_miss_limit_ = ping_miss_limit;
  ready_ = true;
  // A host that is not responding at this moment keeps that status, but ready_ is now set, so its
  // recovery leads to running instead of starting.
  if (status() == process_status::starting) set_status_locked(process_status::running);
}

bool process_checker::ready() const {
  lock_guard lock(lock_);
  return ready_;
}

std::int32_t process_checker::ping_miss_limit() const {
  lock_guard lock(lock_);
  return ping_miss_limit_;
}

tools::module_wstring process_checker::statistics_name() const {
  lock_guard lock(lock_);
  return statistics_name_;
}

// The name is read when a crash is counted, so it has to be set before then to take effect.
void process_checker::set_statistics_name(const tools::module_wstring& name) {
  lock_guard lock(lock_);
  statistics_name_ = name;
}

// Both counters are read under one lock, so their sum is a total that run() could have compared
// with its limits.
std::pair<std::int32_t, std::int32_t> process_checker::misses() const {
  lock_guard lock(lock_);
  return {failed_pings_, unanswered_pings_};
}

}  // namespace qvengine
