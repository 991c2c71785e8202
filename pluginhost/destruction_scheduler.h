#pragma once

// The destruction scheduler of the plugin host: a thread that, once per
// period, moves every waiting browser that became ready to the due list
// (host_browsers::schedule_pass), and while the host quits first sends every
// remaining browser to wait. It ends once the host quits and nothing is left
// to wait for; the main loop ends only after that.
//
//   pluginhost::destruction_scheduler scheduler(host, browsers, quit, 500ms);
//   ... if (quit && scheduler.done()) break; ...
//
// Threads: constructed and destroyed on the main thread; its passes run on
// its own thread, each with the plugin data lock held.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pluginhost {

class host_browsers;
class plugin_host;

class destruction_scheduler {
 public:
  // Starts the thread.
  destruction_scheduler(plugin_host& host, host_browsers& browsers, const std::atomic<bool>& quit,
                        std::chrono::milliseconds period);
  destruction_scheduler(const destruction_scheduler&) = delete;
  destruction_scheduler& operator=(const destruction_scheduler&) = delete;
  // Wakes the thread, asks it to stop and joins it.
  ~destruction_scheduler();

  // True once the thread has ended.
  bool done() const { return done_; }

 private:
  void run();

  plugin_host& host_;
  host_browsers& browsers_;
  const std::atomic<bool>& quit_;
  const std::chrono::milliseconds period_;
  std::atomic<bool> done_{false};
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace pluginhost
