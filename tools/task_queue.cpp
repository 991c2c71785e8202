#include "tools/task_queue.h"

#include <algorithm>
#include <utility>

#include "tools/scope_guard.h"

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

bool task_handler::has_run() const { return !gate_ || gate_->is_open(); }

void task_handler::complete() const {
  if (gate_) gate_->open();
}

}  // namespace detail

namespace {

// Heap order: the record that runs later is "less". A higher priority runs
// first; among equal priorities the earlier post does.
bool runs_later(const detail::task_record& a, const detail::task_record& b) {
  if (a.priority != b.priority) return a.priority < b.priority;
  return a.sequence > b.sequence;
}

}  // namespace

task_queue::task_queue() = default;

detail::task_handler task_queue::post(task_function task, std::int32_t priority) {
  detail::task_record record;
  record.function = std::move(task);
  record.priority = priority;
  record.handler = detail::task_handler::pending();
  detail::task_handler handler = record.handler;
  {
    boost::lock_guard<boost::mutex> lock(mutex_);
    record.sequence = next_sequence_++;
    heap_.push_back(std::move(record));
    std::push_heap(heap_.begin(), heap_.end(), runs_later);
  }
  posted_.notify_one();
  return handler;
}

void task_queue::wait_for_task() {
  boost::unique_lock<boost::mutex> lock(mutex_);
  while (heap_.empty()) posted_.wait(lock);
}

std::optional<detail::task_record> task_queue::pop() {
  boost::lock_guard<boost::mutex> lock(mutex_);
  if (heap_.empty()) return std::nullopt;
  std::pop_heap(heap_.begin(), heap_.end(), runs_later);
  std::optional<detail::task_record> record(std::move(heap_.back()));
  heap_.pop_back();
  return record;
}

void task_queue::run(detail::task_record& record) {
  const detail::task_handler handler = record.handler;
  detail::scope_guard complete([handler] { handler.complete(); });
  if (record.function) record.function();
}

void task_queue::serve() {
  for (;;) {
    wait_for_task();
    std::optional<detail::task_record> record = pop();
    if (record) run(*record);
  }
}

std::size_t task_queue::size() const {
  boost::lock_guard<boost::mutex> lock(mutex_);
  return heap_.size();
}

}  // namespace tools
