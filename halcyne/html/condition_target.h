#pragma once

// Condition targets: the variants of a page that differ by conditional
// comments. Every registered target gets its own element tree of each loaded
// page (targets that evaluate alike share one tree).
//
//   class MyTarget : public html::ConditionTargetBase {
//     bool evaluate(const tools::module_wstring& name, float* value) override;
//   };
//   html::ConditionTarget target = html::ConditionTarget::make(boost::make_shared<MyTarget>());
//   settings::add_html_tree_target(target);
//   ...
//   settings::remove_html_tree_target(target);
//
// The engine asks a target through evaluate() for
//   "supports_ie_conditional_comments": non-zero when the target expands
//        conditional comments at all (no answer counts as 0);
//   "IE": the version number the conditions compare against (0: not that
//        engine);
//   any other feature name a page's conditions use (no answer: absent).
// evaluate() may take long: the engine calls it only on its load threads,
// never on the caller's thread and never under a lock that other calls of the
// engine take, and asks each name at most once per target per load.
//
// html::UniversalConditionTarget sees the page as an engine without
// conditional-comment support does; its tree always exists for a loaded page.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "halcyne/halcyne_export.h"
#include "tools/module_string.h"

namespace html {

class HALCYNE_API ConditionTargetBase {
 public:
  // Answers the condition feature name: writes its value and returns true, or
  // returns false (value untouched) when the name means nothing to it. Called
  // on any thread of the engine.
  virtual bool evaluate(const tools::module_wstring& name, float* value) = 0;
  virtual ~ConditionTargetBase();
};

namespace detail {
struct ConditionTargetImpl;
}

// A copyable handle on one target; copies compare equal.
class HALCYNE_API ConditionTarget {
 public:
  struct universal_tag {};

  // An invalid target.
  constexpr ConditionTarget() noexcept = default;
  // The universal target (see html::UniversalConditionTarget).
  explicit constexpr ConditionTarget(universal_tag) noexcept : universal_(true) {}

  // Wraps base. An empty description lets the engine describe the target:
  // "Target N" (N its number in order of making) until a load has evaluated
  // it, then what it answered ("IE 8", "Conditional comments", "No
  // conditional comments"). A null base gives an invalid target.
  static ConditionTarget make(boost::shared_ptr<ConditionTargetBase> base,
                              const tools::module_wstring& description = tools::module_wstring());

  bool is_valid() const noexcept { return universal_ || impl_ != nullptr; }
  bool is_universal() const noexcept { return universal_; }

  // The text a user chooses the target by; never empty for a valid target.
  // An invalid target answers "Invalid target".
  tools::module_wstring description() const;

  // Asks the wrapped target. The universal and an invalid target answer
  // nothing. Exceptions of the wrapped target count as no answer.
  bool evaluate(const tools::module_wstring& name, float* value) const;

  // Identity of the target: the same for every copy, null for the universal
  // and an invalid target.
  const void* key() const noexcept { return impl_.get(); }

  bool operator==(const ConditionTarget& other) const noexcept {
    return universal_ == other.universal_ && impl_ == other.impl_;
  }
  bool operator!=(const ConditionTarget& other) const noexcept { return !(*this == other); }

  // Engine use: records what a load learned of the target, for description().
  void note_answers(bool supports_conditional_comments, bool has_version, float version) const;

 private:
  std::shared_ptr<detail::ConditionTargetImpl> impl_;
  bool universal_ = false;
};

// The target that every list of targets begins with.
HALCYNE_API extern const ConditionTarget UniversalConditionTarget;

}  // namespace html
