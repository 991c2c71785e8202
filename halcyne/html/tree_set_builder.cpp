/*
 * Builds the universal tree first, which also yields the page's conditional blocks, then asks each
 * target how it evaluates them. Targets with equal outcomes share one tree, and a new outcome
 * costs one expansion and one more parse. Node identities are given out only at the end, when the
 * number of nodes in all trees is known.
 */
#include "halcyne/html/tree_set_builder.h"

#include <atomic>
#include <map>

#include "halcyne/html/tree_builder.h"

namespace html {
namespace detail {

namespace {

// Shared by all loads in the process; being atomic, it gives builds on different threads separate
// ranges.
std::atomic<std::uint32_t> g_next_identity{1};

// The cast through unsigned char keeps a byte such as E9 at 00E9 instead of sign-extending it.
tools::module_wstring wide(const std::string& ascii) {
  tools::module_wstring out;
  for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

// What one target answered during this load.
struct Answers {
  const ConditionTarget* target;
  std::map<std::string, std::pair<bool, float>> values;  // name -> (answered, value)

  // A refusal is remembered as well, so a name the target does not answer is not asked again. In
  // that case the caller's value is left untouched.
  bool lookup(const std::string& name, float* value) {
    auto found = values.find(name);
    if (found == values.end()) {
      float answer = 0.0f;
      bool answered = target->evaluate(wide(name), &answer);
      found = values.emplace(name, std::make_pair(answered, answer)).first;
    }
    if (found->second.first && value != nullptr) *value = found->second.second;
    return found->second.first;
  }
};

}  // namespace

std::shared_ptr<TreeSet> build_tree_set(const std::string& text, const std::vector<ConditionTarget>& targets,
                                        const TreeSetOptions& options) {
  auto cancelled = [&] { return options.cancelled && options.cancelled(); };
  auto set = std::make_shared<TreeSet>();
  std::vector<ConditionalBlock> blocks;
  set->trees.push_back(std::make_unique<Tree>());
  Tree& universal = *set->trees.front();
  // Trees are held by pointer, so this reference stays valid when more are pushed.
  universal.set = set.get();
  TreeBuilder::build(text, false, nullptr, universal, &blocks);

  // Outcome key per target; the empty key is the universal tree.
  std::map<std::vector<bool>, Tree*> by_outcome;
  for (const ConditionTarget& target : targets) {
    if (cancelled()) return nullptr;
    if (!target.is_valid() || target.is_universal()) continue;
    bool known = false;
    for (const auto& entry : set->by_target) known = known || entry.first == target;
    // A target listed twice keeps its first entry and is not asked again.
    if (known) continue;
    const Tree* tree = &universal;
    if (options.evaluate_conditions) {
      Answers answers{&target, {}};
      float support = 0.0f;
      // The target must both answer and give a non-zero value; otherwise it sees the universal
      // tree.
      bool supports = answers.lookup("supports_ie_conditional_comments", &support) && support != 0.0f;
      if (supports) {
        float version = 0.0f;
        bool has_version = answers.lookup("IE", &version);
        target.note_answers(true, has_version, version);
        if (!blocks.empty()) {
          // One flag per block, in block order. Three targets with outcomes {1,0}, {1,0} and {0,1}
          // lead to two expanded trees. All flags false still gives an expanded tree, not the
          // universal one.
          std::vector<bool> outcomes;
          outcomes.reserve(blocks.size());
          for (const ConditionalBlock& block : blocks)
            outcomes.push_back(block.expression->evaluate(
                [&](const std::string& name, float* value) { return answers.lookup(name, value); }));
          auto found = by_outcome.find(outcomes);
          if (found == by_outcome.end()) {
            // Asked again just before the costly expansion and parse.
            if (cancelled()) return nullptr;
            OffsetMap map;
            std::string expanded = expand_conditional_comments(text, blocks, outcomes, map);
            set->trees.push_back(std::make_unique<Tree>());
            Tree& built = *set->trees.back();
            built.set = set.get();
            TreeBuilder::build(expanded, true, &map, built, nullptr);
            found = by_outcome.emplace(outcomes, &built).first;
          }
          tree = found->second;
        }
      } else {
        target.note_answers(false, false, 0.0f);
      }
    }
    set->by_target.emplace_back(target, tree);
  }
  std::uint32_t count = 0;
  for (const auto& tree : set->trees) count += static_cast<std::uint32_t>(tree->nodes.size());
  // Reserves the whole range in one step. With the counter at 1 and trees of 10 and 12 nodes, the
  // identities are 1 to 10 and 11 to 22, and the next load begins at 23.
  std::uint32_t base = g_next_identity.fetch_add(count);
  for (const auto& tree : set->trees) base += TreeBuilder::assign_identities(*tree, base);
  return set;
}

}  // namespace detail
}  // namespace html
