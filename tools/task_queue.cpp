/*
 * Keeps posted tasks in a binary heap under one mutex. The serving thread sleeps while the heap is
 * empty, then takes the top record out and runs it with the mutex released, so a task may itself
 * post. The record's handler shares one gate with the copy returned to the poster, and running the
 * record opens that gate.
 */
#include "tools/task_queue.h"

#include <algorithm>
#include <utility>

namespace tools {
namespace detail {

task_handler task_handler::pending() {
  task_handler handler;
  handler.gate_ = std::make_shared<thread_gate>(false);
  return handler;
}

void task_handler::wait() const {
  if (gate_) gate_->wait();
}

bool task_handler::has_run() const {
  return !gate_ || gate_->is_open();
}

void task_handler::complete() const {
  if (gate_) gate_->open();
}

}  // namespace detail

namespace {

// Heap order: the record that runs later is "less". A higher priority runs
// first; among equal priorities the earlier post does.
struct runs_later_t {
  // With priorities 0 and 5, the 0 is "less", so 5 reaches the top; at equal priority, sequence 4
  // is "less" than 3.
  bool operator()(const detail::task_record& a, const detail::task_record& b) const {
    if (a.priority != b.priority) return a.priority < b.priority;
    return a.sequence > b.sequence;
  }
};
constexpr runs_later_t runs_later{};

}  // namespace

task_queue::task_queue() = default;

detail::task_handler task_queue::post(task_function task, std::int32_t priority) {
  detail::task_record record;
  record.function = std::move(task);
  record.priority = priority;
  record.handler = detail::task_handler::pending();
  // Copied before the record moves into the heap, since the serving thread may take it as soon as
  // the mutex is free.
  detail::task_handler handler = record.handler;
  bool wake;
  {
    boost::lock_guard<boost::mutex> lock(mutex_);
    record.sequence = next_sequence_++;
    heap_.push_back(std::move(record));
    std::push_heap(heap_.begin(), heap_.end(), runs_later);
    // Read under the mutex: a thread that gets there later finds the heap filled and does not
    // sleep.
    wake = waiters_ > 0;
  }
  // Only a thread in wait_for_task() can be asleep on the queue.
  if (wake) posted_.notify_one();
  return handler;
}

void task_queue::wait_for_task() {
  boost::unique_lock<boost::mutex> lock(mutex_);
  if (!heap_.empty()) return;
  ++waiters_;
  try {
    while (heap_.empty()) posted_.wait(lock);
  } catch (...) {
    // The wait has locked the mutex again before it throws, so the count changes under it.
    --waiters_;  // interrupted
    throw;
  }
  --waiters_;
}

std::optional<detail::task_record> task_queue::pop() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  if (heap_.empty()) return std::nullopt;
  std::pop_heap(heap_.begin(), heap_.end(), runs_later);
  std::optional<detail::task_record> record(std::move(heap_.back()));
  heap_.pop_back();
  return record;
}

namespace {

// Completes a handler when it goes, also when the task throws.
class completion {
 public:
  explicit completion(const detail::task_handler& handler) : handler_(handler) {}
  completion(const completion&) = delete;
  completion& operator=(const completion&) = delete;
  ~completion() { handler_.complete(); }

 private:
  // A reference, so the record must outlive this object.
  const detail::task_handler& handler_;
};

}  // namespace

void task_queue::run(detail::task_record& record) {
  completion complete(record.handler);
  if (record.function) record.function();
}

void task_queue::serve() {
  for (;;) {
    wait_for_task();
    std::optional<detail::task_record> record = pop();
    // With several serving threads, another may have taken the task between the wait and the pop.
    if (record) run(*record);
  }
}

std::size_t task_queue::size() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return heap_.size();
}

}  // namespace tools
