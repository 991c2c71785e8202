/*
 * Answers the document engine's condition names by turning each known one into a float query to
 * the engine's host. A lookup goes from the registered target through the plugin object to the
 * queries, and blocks until the reply or the end of the query wait.
 */
#include "engine/provider_condition_target.h"

#include <boost/make_shared.hpp>

#include "halcyne/settings.h"

namespace qvengine {

namespace detail {

bool evaluate_condition(const provider_queries& queries, const tools::module_wstring& name, float* value) {
  unsigned key;
  if (name == u"IE") {
    key = plugin_query_key::ie_version;
  } else if (name == u"supports_ie_conditional_comments") {
    key = plugin_query_key::ie_conditional_comments;
  } else {
    return false;
  }
  bool found = false;
  const float answer = queries.get_float(key, 0.0f, &found);
  // An unanswered query still stores 0.0 here, while an unknown name leaves the caller's variable
  // untouched.
  if (value != nullptr) *value = answer;
  return found;
}

bool ConditionTargetPlugin::evaluate(const tools::module_wstring& name, float* value) {
  return evaluate_condition(*queries_, name, value);
}

}  // namespace detail

void provider_condition_target::register_target() {
  if (target_) return;
  target_ = std::make_unique<html::ConditionTarget>(
      html::ConditionTarget::make(boost::make_shared<detail::ConditionTargetPlugin>(&queries_)));
  settings::add_html_tree_target(*target_);
}

void provider_condition_target::unregister_target() {
  if (!target_) return;
  // Removed before the reset, because the settings were given this very object.
  settings::remove_html_tree_target(*target_);
  target_.reset();
}

}  // namespace qvengine
