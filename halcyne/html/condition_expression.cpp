/*
 * Parses a boolean expression over named features and version comparisons, such as "lt IE 7 |
 * !foo", into a tree and evaluates the tree against values supplied by a lookup. The constructor
 * runs a recursive descent parser with one method per precedence level: | binds loosest, then &,
 * then ! and parentheses. A null node stands for a syntax error and travels up through the levels,
 * so text with an error has no tree and evaluates to false.
 */
#include "halcyne/html/condition_expression.h"

#include <cctype>
#include <cmath>

namespace html {
namespace detail {

// kOr and kAnd use both children, kNot only left. The operator, feature and version fields matter
// only for kFeature.
struct ConditionExpression::Node {
  enum Kind { kOr, kAnd, kNot, kConstant, kFeature } kind = kConstant;
  enum Op { kNone, kLt, kLte, kGt, kGte } op = kNone;
  bool constant = false;
  std::string feature;
  bool has_version = false;
  double version = 0.0;
  // Digits written after the point: 0 for "6", 1 for "5.5".
  int decimals = 0;
  std::unique_ptr<Node> left, right;
};

namespace {

using Node = ConditionExpression::Node;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class Parser {
 public:
  Parser(const std::string& text, std::vector<std::string>& features) : text_(text), features_(features) {}

  std::unique_ptr<Node> parse() {
    auto node = parse_or();
    skip_space();
    // Text left over, such as the 7 in "IE 6 7", makes the whole expression invalid.
    if (!node || pos_ != text_.size()) return nullptr;
    return node;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  bool take(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::string word() {
    skip_space();
    std::size_t start = pos_;
    if (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
      ++pos_;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
        ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  std::unique_ptr<Node> parse_or() {
    auto left = parse_and();
    // Chains group to the left: a | b | c becomes (a | b) | c. An operator without a right operand
    // fails the parse.
    while (left && take('|')) {
      auto right = parse_and();
      if (!right) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::kOr;
      node->left = std::move(left);
      node->right = std::move(right);
      left = std::move(node);
    }
    return left;
  }
  std::unique_ptr<Node> parse_and() {
    auto left = parse_unary();
    while (left && take('&')) {
      auto right = parse_unary();
      if (!right) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::kAnd;
      node->left = std::move(left);
      node->right = std::move(right);
      left = std::move(node);
    }
    return left;
  }
  std::unique_ptr<Node> parse_unary() {
    // The operand is a whole unary, so "!lt IE 7" negates the comparison and "!!a" is accepted.
    if (take('!')) {
      auto inner = parse_unary();
      if (!inner) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::kNot;
      node->left = std::move(inner);
      return node;
    }
    if (take('(')) {
      auto inner = parse_or();
      if (!inner || !take(')')) return nullptr;
      return inner;
    }
    std::string first = word();
    if (first.empty()) return nullptr;
    std::string key = lower(first);
    auto node = std::make_unique<Node>();
    if (key == "true" || key == "false") {
      node->kind = Node::kConstant;
      node->constant = key == "true";
      return node;
    }
    if (key == "lt" || key == "lte" || key == "gt" || key == "gte") {
      node->op = key == "lt" ? Node::kLt : key == "lte" ? Node::kLte : key == "gt" ? Node::kGt : Node::kGte;
      first = word();
      if (first.empty()) return nullptr;
      key = lower(first);
    }
    node->kind = Node::kFeature;
    // Only "ie" is accepted in any case and stored as IE; Foo and foo stay two different features.
    node->feature = key == "ie" ? std::string("IE") : first;
    if (!parse_version(*node)) return nullptr;
    // "lt IE" has nothing to compare with and is rejected, while "IE" alone is accepted.
    if (node->op != Node::kNone && !node->has_version) return nullptr;
    bool known = false;
    for (const auto& f : features_) known = known || f == node->feature;
    if (!known) features_.push_back(node->feature);
    return node;
  }
  // A version follows the feature after white space.
  bool parse_version(Node& node) {
    // pos_ stands right after the feature name. An operator, a closing parenthesis or the end may
    // follow instead of a version, so without a space and a digit the position goes back and the
    // feature counts as unversioned.
    std::size_t save = pos_;
    skip_space();
    if (pos_ == save || pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      pos_ = save;
      return true;
    }
    std::size_t start = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      std::size_t decimals_start = pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      if (pos_ == decimals_start) return false;
      node.decimals = static_cast<int>(pos_ - decimals_start);
    }
    if (node.decimals > 6) return false;
    node.has_version = true;
    node.version = std::stod(text_.substr(start, pos_ - start));
    // Rejects "6a" and "5.5.1" at once instead of reading 6 or 5.5 and leaving the rest.
    if (pos_ < text_.size() && (std::isalpha(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
      return false;
    return true;
  }

  const std::string& text_;
  std::vector<std::string>& features_;
  std::size_t pos_ = 0;
};

bool eval(const Node& node, const ConditionExpression::FeatureLookup& lookup) {
  switch (node.kind) {
    case Node::kOr:
      return eval(*node.left, lookup) || eval(*node.right, lookup);
    case Node::kAnd:
      return eval(*node.left, lookup) && eval(*node.right, lookup);
    case Node::kNot:
      return !eval(*node.left, lookup);
    case Node::kConstant:
      return node.constant;
    case Node::kFeature: {
      float value = 0.0f;
      // A feature the lookup does not report is false even in a comparison, so its negation is
      // true.
      if (!lookup(node.feature, &value)) return false;
      if (!node.has_version) return value != 0.0f;
      // Otherwise a value of 0 for IE would satisfy "lt IE 7".
      if (value == 0.0f && node.feature == "IE") return false;
      // Compare at the precision the version is written with.
      double scale = std::pow(10.0, node.decimals);
      // With a value of 5.5, "IE 5" compares 5 with 5 and holds, while "IE 5.0" compares 55 with
      // 50 and does not. "gt IE 5" is false as well.
      double have = std::floor(static_cast<double>(value) * scale + 1e-6);
      double want = std::floor(node.version * scale + 1e-6);
      switch (node.op) {
        case Node::kNone:
          return have == want;
        case Node::kLt:
          return have < want;
        case Node::kLte:
          return have <= want;
        case Node::kGt:
          return have > want;
        case Node::kGte:
          return have >= want;
      }
      return false;
    }
  }
  return false;
}

}  // namespace

ConditionExpression::ConditionExpression(const std::string& text) {
  root_ = Parser(text, features_).parse();
  // The parser adds features as it meets them, so a failed parse can leave some behind.
  if (!root_) features_.clear();
}

ConditionExpression::~ConditionExpression() = default;

bool ConditionExpression::evaluate(const FeatureLookup& lookup) const {
  return root_ != nullptr && eval(*root_, lookup);
}

}  // namespace detail
}  // namespace html
