/*
 * Forwards the engine's start, stop, thread and condition target calls to the document engine
 * library. A condition evaluator is wrapped in a target object, added to the library's settings
 * and returned as an untyped handle, which later serves to remove the target or to reach it. The
 * count of targets is kept here, beside the library's own state.
 */
#include <atomic>

#include <boost/make_shared.hpp>

#include "engine/document_engine_services.h"
#include "halcyne/core.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/settings.h"

namespace qvengine {
namespace document_engine {
namespace {

class evaluator_target : public html::ConditionTargetBase {
 public:
  explicit evaluator_target(condition_evaluator evaluate) : evaluate_(std::move(evaluate)) {}
  bool evaluate(const tools::module_wstring& name, float* value) override { return evaluate_(name, value); }

 private:
  condition_evaluator evaluate_;
};

std::atomic<std::size_t>& target_count() {
  static std::atomic<std::size_t> count{0};
  return count;
}

}  // namespace

void initialize(const tools::module_wstring& user_folder, const tools::module_wstring& temp_folder) {
  halcyne::core::HalcyneInitializationSettings start;
  start.user_folder = user_folder;
  start.temp_folder = temp_folder;
  halcyne::core::initialize_engine(start);
}

void deinitialize() {
  halcyne::core::deinitialize_engine();
}

bool running() {
  return halcyne::core::engine_running();
}

void hand_over_thread(bool interrupt, tools::shared_thread thread) {
  halcyne::core::halcyne_thread_sink().add(interrupt, std::move(thread));
}

tools::thread_sink& thread_sink() {
  return halcyne::core::halcyne_thread_sink();
}

condition_target_handle register_condition_target(condition_evaluator evaluate) {
  if (!evaluate) return condition_target_handle();
  // The handle owns a html::ConditionTarget behind a void pointer; the casts in
  // unregister_condition_target and tree_target rely on exactly this type.
  auto target = std::make_shared<html::ConditionTarget>(
      html::ConditionTarget::make(boost::make_shared<evaluator_target>(std::move(evaluate))));
  settings::add_html_tree_target(*target);
  // Counted after the target was added, so a throw from the settings call leaves the count as it
  // was.
  ++target_count();
  return target;
}

// Call it once for each registered handle: a call with a non-empty handle lowers the count by one
// without looking whether the target was still registered.
void unregister_condition_target(const condition_target_handle& target) {
  if (!target) return;
  settings::remove_html_tree_target(*std::static_pointer_cast<html::ConditionTarget>(target));
  --target_count();
}

const html::ConditionTarget* tree_target(const condition_target_handle& target) {
  return static_cast<const html::ConditionTarget*>(target.get());
}

std::size_t condition_target_count() {
  return target_count();
}

}  // namespace document_engine
}  // namespace qvengine
