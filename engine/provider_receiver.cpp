/*
 * Runs the channel's receive loop on its own thread and ends it by interruption. Errors from
 * handlers stay inside the loop, while an interruption leaves it.
 */
#include "engine/provider_receiver.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread_time.hpp>

namespace qvengine {

provider_receiver::~provider_receiver() {
  stop([] { return false; });
}

void provider_receiver::start(tools::ipc::channel_manager& channel) {
  thread_ = boost::thread([this, &channel] { loop(channel); });
}

void provider_receiver::loop(tools::ipc::channel_manager& channel) {
  try {
    for (;;) {
      boost::this_thread::interruption_point();
      bool received = false;
      try {
        received = channel.receive(boost::get_system_time() + boost::posix_time::hours(48));
      } catch (const boost::thread_interrupted&) {
        // Must come before the catch-all, which would otherwise swallow the interruption and keep
        // the thread running.
        throw;
      } catch (...) {
        // A handler let an error escape: the message is lost, the loop goes on.
      }
      // Reached after a timeout, a failed receive or a handler error; the pause keeps a receive
      // that fails at once from spinning.
      if (!received) boost::this_thread::sleep_for(boost::chrono::milliseconds(500));
    }
  } catch (const boost::thread_interrupted&) {
    // The provider ends.
  }
}

void provider_receiver::stop(const std::function<bool()>& host_gone) {
  if (!thread_.joinable()) return;
  thread_.interrupt();
  const auto slice = boost::chrono::milliseconds(100);
  while (!thread_.try_join_for(slice)) {
    if (!host_gone()) continue;
    // If the host is gone at the first question, stop takes about 1.1 seconds at most: one 100 ms
    // slice and then this limit.
    if (!thread_.try_join_for(kDeadHostJoinLimit)) thread_.detach();
    return;
  }
}

}  // namespace qvengine
