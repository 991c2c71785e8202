/*
 * Runs one thread that sleeps a period, takes the plugin data lock and makes one scheduling pass,
 * until a pass reports that nothing is left or the destructor sets stop_.
 */
#include "pluginhost/destruction_scheduler.h"

#include "pluginhost/host_browsers.h"
#include "pluginhost/plugin_host.h"

namespace pluginhost {

// thread_ is the last member declared, so the lock, the condition and the flags exist before run()
// can touch them.
destruction_scheduler::destruction_scheduler(plugin_host& host, host_browsers& browsers,
                                             const std::atomic<bool>& quit, std::chrono::milliseconds period)
    : host_(host), browsers_(browsers), quit_(quit), period_(period), thread_([this] { run(); }) {}

destruction_scheduler::~destruction_scheduler() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void destruction_scheduler::run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      if (wake_.wait_for(guard, period_, [this] { return stop_; })) break;
    }
    auto data = host_.plugin_data();
    if (browsers_.schedule_pass(*data, quit_)) break;
  }
  done_ = true;
}

}  // namespace pluginhost
