#include "pluginhost/channel_inbox.h"

#include <utility>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread_time.hpp>

#include "tools/scope_guard.h"

namespace pluginhost {

channel_inbox::channel_inbox(tools::ipc::channel_manager channel, std::function<void()> on_ready)
    : channel_(std::move(channel)), onReady_(std::move(on_ready)) {}

channel_inbox::~channel_inbox() {
  stop();
}

void channel_inbox::start() {
  channel_.set_message_handler([this](tools::ipc::imessage message) { hand_over(message); });
  thread_ = boost::thread([this] { run(); });
}

void channel_inbox::run() {
  try {
    for (;;) {
      // A long deadline: the receive waits in slices with an interruption
      // point after each, and takes a message as soon as it arrives.
      if (!channel_.receive(boost::get_system_time() + boost::posix_time::hours(48))) {
        // The queue failed (a peer that died inside a queue call): not a
        // reason to spin.
        boost::this_thread::sleep_for(boost::chrono::milliseconds(500));
      }
      boost::this_thread::interruption_point();
    }
  } catch (const boost::thread_interrupted&) {
    // Stopped.
  } catch (...) {
    // A response callback or the channel raised: the main thread raises it
    // again, which ends the host as a failed request would.
    {
      boost::lock_guard<boost::mutex> guard(lock_);
      failure_ = std::current_exception();
    }
    if (onReady_) onReady_();
  }
}

void channel_inbox::hand_over(const tools::ipc::imessage& message) {
  boost::unique_lock<boost::mutex> guard(lock_);
  if (stopping_) return;
  waiting_ = &message;
  guard.unlock();
  if (onReady_) onReady_();
  guard.lock();
  // Not an interruption point: the message's bytes must stay valid until the
  // main thread is done with it, or stop() took it back.
  boost::this_thread::disable_interruption keep;
  while (waiting_ != nullptr && !stopping_) handled_.wait(guard);
  waiting_ = nullptr;
}

bool channel_inbox::ready() const {
  boost::lock_guard<boost::mutex> guard(lock_);
  return (waiting_ != nullptr && !stopping_) || failure_;
}

bool channel_inbox::handle_one(const std::function<void(const tools::ipc::imessage&)>& handler) {
  const tools::ipc::imessage* message;
  {
    boost::lock_guard<boost::mutex> guard(lock_);
    if (failure_) std::rethrow_exception(failure_);
    if (waiting_ == nullptr || stopping_) return false;
    message = waiting_;
  }
  // Released however the handler ends, so the inbox thread takes the next.
  tools::detail::scope_guard release([this] {
    boost::lock_guard<boost::mutex> guard(lock_);
    waiting_ = nullptr;
    handled_.notify_all();
  });
  handler(*message);
  return true;
}

void channel_inbox::stop() {
  {
    boost::lock_guard<boost::mutex> guard(lock_);
    stopping_ = true;
    handled_.notify_all();
  }
  if (thread_.joinable()) {
    thread_.interrupt();
    thread_.join();
  }
  if (channel_) channel_.set_message_handler(tools::ipc::message_callback());
}

}  // namespace pluginhost
