#pragma once

// The receive thread of a provider: takes every message its host sends and
// runs the channel's handlers for it (replies go to their reply handlers,
// host events to the channel's message handler).
//
//   qvengine::provider_receiver receiver;
//   receiver.start(channel);
//   ...
//   receiver.stop([&] { return host_gone(); });
//
// A handler that lets an error escape loses its message; the loop goes on.
//
// Threads: start and stop on the provider's thread; the loop on its own
// thread, which is the provider's receive thread.

#include <functional>

#include <boost/chrono/duration.hpp>
#include <boost/thread/thread.hpp>

#include "tools/ipc/channel_manager.h"

namespace qvengine {

class provider_receiver {
 public:
  // How long a thread whose host is known gone may take to end before it is
  // left behind.
  static constexpr boost::chrono::milliseconds kDeadHostJoinLimit{1000};

  provider_receiver() = default;
  provider_receiver(const provider_receiver&) = delete;
  provider_receiver& operator=(const provider_receiver&) = delete;
  // stop, with a host never taken as gone.
  ~provider_receiver();

  // Starts the thread over channel, which outlives it.
  void start(tools::ipc::channel_manager& channel);

  // Interrupts the thread and joins it. A host killed while it held a
  // queue's lock leaves that lock held for good, and a receive waiting to
  // take it back never returns: once host_gone answers true and the thread
  // still has not ended kDeadHostJoinLimit later, it is left behind, asleep
  // on a lock nobody will release, running none of the provider's code again.
  void stop(const std::function<bool()>& host_gone);

 private:
  void loop(tools::ipc::channel_manager& channel);

  boost::thread thread_;
};

}  // namespace qvengine
