/*
 * Gives the condition-target handle its behaviour. make() wraps a caller's object in a record that
 * copies of the handle share, so a description learned through one copy shows in the others.
 * evaluate() passes questions on to the wrapped object, note_answers() turns a load's findings
 * into a description, and description() reads it under the same mutex. The universal and the
 * invalid target have no record, so the methods settle them first.
 */
#include "halcyne/html/condition_target.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace html {

namespace detail {

struct ConditionTargetImpl {
  boost::shared_ptr<ConditionTargetBase> base;
  unsigned number = 0;
  std::mutex mutex;                   // guards description
  tools::module_wstring description;  // given, or learned, or "Target N"
  bool fixed_description = false;     // given by the maker
};

}  // namespace detail

namespace {
std::atomic<unsigned> g_target_numbers{0};

tools::module_wstring ascii(const char* text) {
  tools::module_wstring out;
  for (; *text != '\0'; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}
}  // namespace

// The constexpr constructor makes this a constant initialization, so static initializers elsewhere
// can already read it.
const ConditionTarget UniversalConditionTarget{ConditionTarget::universal_tag{}};

ConditionTargetBase::~ConditionTargetBase() = default;

ConditionTarget ConditionTarget::make(boost::shared_ptr<ConditionTargetBase> base,
                                      const tools::module_wstring& description) {
  ConditionTarget target;
  if (!base) return target;
  auto impl = std::make_shared<detail::ConditionTargetImpl>();
  impl->base = std::move(base);
  // The number is taken even when a description is given, so the N of "Target N" counts those
  // targets too.
  impl->number = ++g_target_numbers;
  if (!description.empty()) {
    impl->description = description;
    impl->fixed_description = true;
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "Target %u", impl->number);
    impl->description = ascii(text);
  }
  target.impl_ = std::move(impl);
  return target;
}

tools::module_wstring ConditionTarget::description() const {
  if (universal_) return ascii("Universal");
  if (!impl_) return ascii("Invalid target");
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->description;
}

bool ConditionTarget::evaluate(const tools::module_wstring& name, float* value) const {
  if (!impl_) return false;
  try {
    // A local takes the answer, so the caller's value stays untouched when the wrapped object
    // writes to it and then returns false or throws.
    float answer = 0.0f;
    if (!impl_->base->evaluate(name, &answer)) return false;
    if (value != nullptr) *value = answer;
    return true;
  } catch (...) {
    return false;
  }
}

void ConditionTarget::note_answers(bool supports_conditional_comments, bool has_version,
                                   float version) const {
  if (!impl_) return;
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A description given to make() is final; a learned one is replaced by the next call.
  if (impl_->fixed_description) return;
  char text[64];
  if (!supports_conditional_comments) {
    std::snprintf(text, sizeof text, "No conditional comments");
  } else if (has_version && version > 0.0f) {
    // Whole versions without decimals, others with as many as they need.
    if (std::floor(version) == version)
      std::snprintf(text, sizeof text, "IE %d", static_cast<int>(version));
    else
      std::snprintf(text, sizeof text, "IE %g", static_cast<double>(version));
  } else {
    std::snprintf(text, sizeof text, "Conditional comments");
  }
  impl_->description = ascii(text);
}

}  // namespace html
