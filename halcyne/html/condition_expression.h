#pragma once

// The condition of a conditional comment, parsed once and evaluated per
// target.
//
// Grammar (tokens separated by optional white space; keywords and the
// feature name IE in any letter case):
//   condition  := or
//   or         := and ( "|" and )*
//   and        := unary ( "&" unary )*
//   unary      := "!" unary | "(" or ")" | "true" | "false" | comparison
//   comparison := [ "lt" | "lte" | "gt" | "gte" ] feature [ version ]
//   feature    := a letter, then letters, digits or "_"
//   version    := digits [ "." digits ]
// A feature without a version holds when the target answers it with a
// non-zero value. With a version, the target's value is cut to as many
// decimals as the version is written with and compared: equal without an
// operator ("IE 8" holds for 8 to 8.999), less, less or equal, greater,
// greater or equal with lt, lte, gt, gte. An operator needs a version. A
// feature the target does not answer makes every comparison false (so "!IE"
// holds for it). A condition that does not parse is false.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace html {
namespace detail {

class ConditionExpression {
 public:
  // Answer of a target for a feature name: false when it has none.
  using FeatureLookup = std::function<bool(const std::string& name, float* value)>;

  explicit ConditionExpression(const std::string& text);
  ConditionExpression(const ConditionExpression&) = delete;
  ConditionExpression& operator=(const ConditionExpression&) = delete;
  ~ConditionExpression();

  bool valid() const { return root_ != nullptr; }
  // Feature names in order of first use; "IE" in any case is given as "IE".
  const std::vector<std::string>& features() const { return features_; }
  // False for an invalid condition.
  bool evaluate(const FeatureLookup& lookup) const;

  struct Node;

 private:
  std::unique_ptr<Node> root_;
  std::vector<std::string> features_;
};

}  // namespace detail
}  // namespace html
