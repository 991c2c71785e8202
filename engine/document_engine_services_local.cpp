/*
 * Stands in for the document engine with one process-wide state: a running flag, a thread sink and
 * a list of condition targets. Threads handed over collect in the sink until deinitialize joins
 * them. Evaluators are stored but not called here, and the list's lock guards registration,
 * removal and counting.
 */
#include "engine/document_engine_services.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace qvengine {
namespace document_engine {
namespace {

struct local_engine {
  std::mutex lock;
  std::vector<condition_target_handle> targets;
  std::atomic<bool> running{false};
  tools::thread_sink sink;
};

// Lives until the process ends: threads handed over late are still joined
// by its destructor.
local_engine& engine() {
  static local_engine* state = new local_engine();
  return *state;
}

}  // namespace

void initialize(const tools::module_wstring&, const tools::module_wstring&) {
  engine().running = true;
}

void deinitialize() {
  try {
    engine().sink.join_all();
  } catch (...) {
    // An interrupted caller leaves the rest for the next join.
  }
  // Reached after an interrupted join too, so running turns false either way; until the join ends
  // it still reads true.
  engine().running = false;
}

bool running() {
  return engine().running;
}

void hand_over_thread(bool interrupt, tools::shared_thread thread) {
  engine().sink.add(interrupt, std::move(thread));
}

tools::thread_sink& thread_sink() {
  return engine().sink;
}

condition_target_handle register_condition_target(condition_evaluator evaluate) {
  if (!evaluate) return condition_target_handle();
  // The handle shares ownership with the list, so the evaluator lives until it is unregistered and
  // the last handle is gone.
  auto target = std::make_shared<condition_evaluator>(std::move(evaluate));
  std::lock_guard<std::mutex> guard(engine().lock);
  engine().targets.push_back(target);
  return target;
}

void unregister_condition_target(const condition_target_handle& target) {
  std::lock_guard<std::mutex> guard(engine().lock);
  auto& targets = engine().targets;
  // Handles match by pointer, so an empty, unknown or already removed one leaves the list
  // unchanged.
  targets.erase(std::remove(targets.begin(), targets.end(), target), targets.end());
}

const html::ConditionTarget* tree_target(const condition_target_handle&) {
  return nullptr;
}

std::size_t condition_target_count() {
  std::lock_guard<std::mutex> guard(engine().lock);
  return engine().targets.size();
}

}  // namespace document_engine
}  // namespace qvengine
