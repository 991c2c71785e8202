// Tasks posted and run per second through the notification-style task queue
// (one serving thread, every post returns a handler), against a plain queue
// of functions behind a mutex and a condition variable in the same run. The
// ratio of the two is what to compare between machines.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>
#include <boost/thread/thread.hpp>

#include "tools/task_queue.h"

namespace {

constexpr int kBatch = 1000;

// The baseline: a FIFO of functions with one consumer thread.
class plain_queue {
 public:
  plain_queue() : consumer_([this] { serve(); }) {}
  ~plain_queue() {
    post(nullptr);
    consumer_.join();
  }
  void post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
  }

 private:
  void serve() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      if (!task) return;
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
  std::thread consumer_;
};

// A one-shot signal for the baseline's "the last task has run".
class done_signal {
 public:
  void set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    done_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
};

class served_task_queue {
 public:
  served_task_queue()
      : server_([this] {
          try {
            queue.serve();
          } catch (const boost::thread_interrupted&) {
          }
        }) {}
  ~served_task_queue() {
    server_.interrupt();
    server_.join();
  }
  tools::task_queue queue;

 private:
  boost::thread server_;
};

void BM_TaskQueue_Batch(benchmark::State& state) {
  served_task_queue served;
  long counter = 0;
  for (auto _ : state) {
    tools::detail::task_handler last;
    for (int i = 0; i < kBatch; ++i) last = served.queue.post([&counter] { ++counter; });
    last.wait();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_TaskQueue_Batch_PlainBaseline(benchmark::State& state) {
  plain_queue queue;
  done_signal done;
  long counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch - 1; ++i) queue.post([&counter] { ++counter; });
    queue.post([&counter, &done] {
      ++counter;
      done.set();
    });
    done.wait();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// One task at a time: post, then wait until it has run.
void BM_TaskQueue_RoundTrip(benchmark::State& state) {
  served_task_queue served;
  long counter = 0;
  for (auto _ : state) served.queue.post([&counter] { ++counter; }).wait();
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations());
}

void BM_TaskQueue_RoundTrip_PlainBaseline(benchmark::State& state) {
  plain_queue queue;
  done_signal done;
  long counter = 0;
  for (auto _ : state) {
    queue.post([&counter, &done] {
      ++counter;
      done.set();
    });
    done.wait();
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TaskQueue_Batch)->UseRealTime();
BENCHMARK(BM_TaskQueue_Batch_PlainBaseline)->UseRealTime();
BENCHMARK(BM_TaskQueue_RoundTrip)->UseRealTime();
BENCHMARK(BM_TaskQueue_RoundTrip_PlainBaseline)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
