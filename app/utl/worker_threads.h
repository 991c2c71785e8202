#pragma once

// Worker threads started from one thread (the user-interface thread) that
// each end on their own: a worker sets its flag as its last step; the
// finished ones are joined whenever the owner looks (before starting
// another, or to learn whether any still runs), and JoinAll waits for
// every one (at the owner's end, after telling them to stop).
//
//   WorkerThreads workers;
//   WorkerThreads::DoneFlag done = WorkerThreads::NewDoneFlag();
//   workers.Add(std::thread([done] { Work(); done->store(true); }), done);
//   ...
//   if (workers.JoinFinished()) ...;   // none runs
//   workers.JoinAll();
//
// The owner's thread only.

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace utl {

class WorkerThreads {
 public:
  using DoneFlag = std::shared_ptr<std::atomic<bool>>;

  static DoneFlag NewDoneFlag() { return std::make_shared<std::atomic<bool>>(false); }

  void Add(std::thread thread, DoneFlag done) { workers_.push_back({std::move(thread), std::move(done)}); }

  // Joins the workers whose flags are set; true when none is left.
  bool JoinFinished() {
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    return workers_.empty();
  }

  // Workers not joined yet, running or finished.
  std::size_t Count() const { return workers_.size(); }

  void JoinAll() {
    for (Worker& worker : workers_) worker.thread.join();
    workers_.clear();
  }

 private:
  struct Worker {
    std::thread thread;
    DoneFlag done;
  };
  std::vector<Worker> workers_;
};

}  // namespace utl
