#pragma once

// Internal: builds the trees of one load of a page for the given targets.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/html/condition_target.h"
#include "halcyne/html/tree_set.h"

namespace html {
namespace detail {

struct TreeSetOptions {
  // False: every target sees the page as the universal target does, and no
  // target is asked anything.
  bool evaluate_conditions = true;
  // Asked between steps; true ends the build with a null result.
  std::function<bool()> cancelled;
};

// Parses text (UTF-8) once for the universal target and, when the page has
// conditional comments, once more per distinct way the targets evaluate
// them. Each target is asked through ConditionTarget::evaluate on the
// calling thread, each name at most once. Throws what the parser throws.
std::shared_ptr<TreeSet> build_tree_set(const std::string& text, const std::vector<ConditionTarget>& targets,
                                        const TreeSetOptions& options);

}  // namespace detail
}  // namespace html
