#pragma once

// The receiving side of the host's channel, for a main loop that blocks
// while it has nothing to do: a thread of its own waits on the channel's
// receive queue, and every message it takes is handed to the main thread,
// which handles it in its channel slice.
//
//   pluginhost::channel_inbox inbox(channel, [&] { wakeup.wake(); });
//   inbox.start();                                   // after the handler exists
//   while (inbox.handle_one([&](const tools::ipc::imessage& m) { dispatch(m); })) {}
//   inbox.stop();                                    // joins the thread
//
// The inbox thread holds each message until the main thread has handled it
// (the message's bytes are the channel's receive buffer, valid only for that
// long), and takes the next one from the queue only then. So messages are
// handled in the order they were sent, on the main thread alone, and the
// queue keeps its back-pressure: a main thread that serves nothing leaves
// the peer's messages in the queue, as it did when it received them itself.
// on_ready runs on the inbox thread each time a message is there to be
// handled; it wakes the main loop.
//
// Threads: construction, start, handle_one, stop and destruction on the main
// thread. The channel's receive notifications and the response callbacks of
// the host's own requests (the pan origins' replies) run on the inbox thread,
// which is the channel's one receiving thread.
//
// Failure: an exception of the handler leaves handle_one (the message counts
// as handled, so the inbox thread goes on). One raised on the inbox thread
// (by a response callback, or by the channel while it receives) ends that
// thread and is raised again by the next handle_one, on the main thread.

#include <exception>
#include <functional>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "tools/ipc/channel_manager.h"
#include "tools/ipc/imessage.h"

namespace pluginhost {

class channel_inbox {
 public:
  channel_inbox(tools::ipc::channel_manager channel, std::function<void()> on_ready);
  // stop.
  ~channel_inbox();
  channel_inbox(const channel_inbox&) = delete;
  channel_inbox& operator=(const channel_inbox&) = delete;

  // Installs the channel's message handler and starts the inbox thread.
  void start();

  // Handles the message that waits, if one does, with handler: true when it
  // handled one. Raises what ended the inbox thread, if something did.
  bool handle_one(const std::function<void(const tools::ipc::imessage&)>& handler);

  // True when a message waits to be handled (or a failure to be raised).
  bool ready() const;

  // Ends the inbox thread (a message it holds is dropped unhandled) and
  // joins it; it notices within one receive slice of the channel. Messages
  // still in the queue stay there. Does nothing the second time.
  void stop();

 private:
  void run();
  // The channel's message handler, on the inbox thread.
  void hand_over(const tools::ipc::imessage& message);

  tools::ipc::channel_manager channel_;
  const std::function<void()> onReady_;
  mutable boost::mutex lock_;
  boost::condition_variable handled_;
  const tools::ipc::imessage* waiting_ = nullptr;
  bool stopping_ = false;
  std::exception_ptr failure_;
  boost::thread thread_;
};

}  // namespace pluginhost
