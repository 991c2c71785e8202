#pragma once

// The condition target of one engine: how the document engine sees a page
// as this engine does. Conditional comments of a page are evaluated for it
// by asking the engine's host.
//
//   qvengine::provider_condition_target target(queries);
//   target.register_target();            // settings::add_html_tree_target
//   const html::ConditionTarget* trees = target.get();
//   ...
//   target.unregister_target();          // at the latest by the destructor
//
// Names: "IE" asks query key ie_version as float, "supports_ie_conditional_comments"
// key ie_conditional_comments as float (exact, case-sensitive); any other
// name answers false without a request.
//
// Threads: registered and unregistered on the provider's thread; evaluated
// by the document engine on any thread except the provider's receive thread.

#include <memory>

#include "engine/provider_queries.h"
#include "halcyne/html/condition_target.h"
#include "tools/module_string.h"

namespace qvengine {

namespace detail {

// The document engine's view of one engine; evaluates through the engine's
// queries (a plain pointer: the queries outlive the registration).
class ConditionTargetPlugin : public html::ConditionTargetBase {
 public:
  explicit ConditionTargetPlugin(const provider_queries* queries) : queries_(queries) {}
  bool evaluate(const tools::module_wstring& name, float* value) override;

 private:
  const provider_queries* queries_;
};

// The answer of queries for a condition name (see above).
bool evaluate_condition(const provider_queries& queries, const tools::module_wstring& name, float* value);

}  // namespace detail

class provider_condition_target {
 public:
  explicit provider_condition_target(const provider_queries& queries) : queries_(queries) {}
  provider_condition_target(const provider_condition_target&) = delete;
  provider_condition_target& operator=(const provider_condition_target&) = delete;
  ~provider_condition_target() { unregister_target(); }

  void register_target();
  void unregister_target();

  bool valid() const { return static_cast<bool>(target_); }
  // The registered target; null before registration and after it ended.
  const html::ConditionTarget* get() const { return target_.get(); }

 private:
  const provider_queries& queries_;
  std::unique_ptr<html::ConditionTarget> target_;
};

}  // namespace qvengine
