/*
 * Compiles CSS value grammars from text into node trees and decides whether a list of component
 * values fits one. Grammar::compile runs a recursive descent reader, and Grammar::match and
 * matches run a backtracking matcher over the resulting tree. The matcher passes along what must
 * follow as a continuation, so a choice stands only if the rest of the list fits too. References
 * between grammars stay names until a match first reaches them, when resolve looks them up and
 * caches the pointer in the node. Single items are judged by item_is, which starts a separate
 * match for transform functions.
 */
#include "halcyne/css/css_grammar.h"

#include <map>
#include <mutex>

#include "halcyne/css/css_math.h"
#include "halcyne/css/css_property_table.h"

namespace css {
namespace detail {

namespace {

// A match gives up after this many steps; values are short, so only input
// made to be pathological comes near it.
constexpr long kStepBudget = 200000;
// Values with more items than this are not read at all.
constexpr std::size_t kMaxItems = 4096;

// ---- Reading grammar text ----------------------------------------------

class GrammarReader {
 public:
  explicit GrammarReader(const std::u16string& text) : text_(text) {}

  // Text left over after a complete grammar, such as the ] in `a ]`, is an error just like a
  // failed parse.
  std::unique_ptr<GrammarNode> read() {
    auto node = one_of();
    skip_space();
    if (!ok_ || pos_ != text_.size()) return nullptr;
    return node;
  }

 private:
  void skip_space() {
    while (pos_ < text_.size() && text_[pos_] == u' ') ++pos_;
  }
  // Skips blanks even when the answer is false, so a caller that cares about adjacency must look
  // at text_[pos_] itself, as multiplied does.
  bool at(const char16_t* s) {
    skip_space();
    std::size_t n = 0;
    while (s[n]) ++n;
    return text_.compare(pos_, n, s) == 0;
  }
  bool take(const char16_t* s) {
    if (!at(s)) return false;
    std::size_t n = 0;
    while (s[n]) ++n;
    pos_ += n;
    return true;
  }

  // A lone part is returned as it is, without a wrapper. Besides keeping the tree small, this lets
  // a grammar like `[ a b ]#` have the comma list itself as its root, which the layer test in
  // repeat depends on.
  std::unique_ptr<GrammarNode> combine(GrammarNode::Kind kind,
                                       std::vector<std::unique_ptr<GrammarNode>> parts) {
    if (parts.size() == 1) return std::move(parts.front());
    auto node = std::make_unique<GrammarNode>();
    node->kind = kind;
    node->children = std::move(parts);
    return node;
  }

  // The parse functions call one another from the loosest operator to the tightest: |, ||, && and
  // then juxtaposition. So `a b | c && d` is a choice between the sequence a b and the pair c &&
  // d.
  std::unique_ptr<GrammarNode> one_of() {
    std::vector<std::unique_ptr<GrammarNode>> parts;
    parts.push_back(any_of());
    while (ok_) {
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == u'|' &&
          !(pos_ + 1 < text_.size() && text_[pos_ + 1] == u'|')) {
        ++pos_;
        parts.push_back(any_of());
      } else {
        break;
      }
    }
    return combine(GrammarNode::one_of, std::move(parts));
  }
  std::unique_ptr<GrammarNode> any_of() {
    std::vector<std::unique_ptr<GrammarNode>> parts;
    parts.push_back(all_of());
    while (ok_ && take(u"||")) parts.push_back(all_of());
    return combine(GrammarNode::any_of, std::move(parts));
  }
  std::unique_ptr<GrammarNode> all_of() {
    std::vector<std::unique_ptr<GrammarNode>> parts;
    parts.push_back(sequence());
    while (ok_ && take(u"&&")) parts.push_back(sequence());
    return combine(GrammarNode::all_of, std::move(parts));
  }
  // Stops in front of a closing bracket or an operator without consuming it; the caller that
  // handles that symbol takes it.
  std::unique_ptr<GrammarNode> sequence() {
    std::vector<std::unique_ptr<GrammarNode>> parts;
    while (ok_) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] == u']' || text_[pos_] == u')' || text_[pos_] == u'|' ||
          at(u"&&"))
        break;
      parts.push_back(multiplied());
    }
    // Nothing stands where a term is required, as in `a |` or `[ ]`. The empty node only keeps the
    // result non-null while the failure travels up.
    if (parts.empty()) {
      ok_ = false;
      return std::make_unique<GrammarNode>();
    }
    return combine(GrammarNode::sequence, std::move(parts));
  }

  // Reads digits at the current position without skipping blanks; no digit at all is an error.
  int number() {
    int n = 0;
    bool any = false;
    while (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
      n = n * 10 + (text_[pos_++] - u'0');
      any = true;
    }
    if (!any) ok_ = false;
    return n;
  }

  std::unique_ptr<GrammarNode> multiplied() {
    auto node = term();
    if (!ok_) return node;
    // Multipliers stick to their term (no blank before them).
    for (;;) {
      if (pos_ >= text_.size()) break;
      char16_t c = text_[pos_];
      int min = -1, max = -1;
      bool comma = false;
      if (c == u'?') {
        min = 0, max = 1, ++pos_;
      } else if (c == u'*') {
        // 1 << 20 stands for no upper limit: each repetition costs at least one matching step, and
        // kStepBudget runs out long before that count.
        min = 0, max = 1 << 20, ++pos_;
      } else if (c == u'+') {
        min = 1, max = 1 << 20, ++pos_;
      } else if (c == u'#') {
        ++pos_;
        comma = true;
        min = 1, max = 1 << 20;
        // Braces directly after # bound the comma list: `<number>#{6}` means exactly six numbers
        // with commas between them.
        if (pos_ < text_.size() && text_[pos_] == u'{') {
          ++pos_;
          min = number();
          max = min;
          if (pos_ < text_.size() && text_[pos_] == u',') {
            ++pos_;
            // An open range such as {2,} has no second number, so the closing brace is tested
            // before number() would report an error.
            max = (pos_ < text_.size() && text_[pos_] == u'}') ? 1 << 20 : number();
          }
          if (!take(u"}")) ok_ = false;
        }
      } else if (c == u'{') {
        ++pos_;
        min = number();
        max = min;
        if (pos_ < text_.size() && text_[pos_] == u',') {
          ++pos_;
          max = (pos_ < text_.size() && text_[pos_] == u'}') ? 1 << 20 : number();
        }
        if (!take(u"}")) ok_ = false;
      } else {
        break;
      }
      // In `a+#` the + is already on the node for a, so the # goes on a new group around it: runs
      // of a, separated by commas.
      if (node->min != 1 || node->max != 1 || node->comma_list) {
        // A second multiplier applies to the group the first one made.
        auto group = std::make_unique<GrammarNode>();
        group->kind = GrammarNode::sequence;
        group->children.push_back(std::move(node));
        node = std::move(group);
      }
      node->min = min;
      node->max = max;
      node->comma_list = comma;
    }
    return node;
  }

  std::unique_ptr<GrammarNode> term() {
    skip_space();
    auto node = std::make_unique<GrammarNode>();
    if (pos_ >= text_.size()) {
      ok_ = false;
      return node;
    }
    char16_t c = text_[pos_];
    if (c == u'[') {
      ++pos_;
      auto inner = one_of();
      if (!take(u"]")) ok_ = false;
      // The extra node gives the brackets a count of their own, which keeps a multiplier after the
      // ] apart from one inside them.
      auto group = std::make_unique<GrammarNode>();
      group->kind = GrammarNode::sequence;
      group->children.push_back(std::move(inner));
      return group;
    }
    if (c == u',') {
      ++pos_;
      node->kind = GrammarNode::comma;
      return node;
    }
    if (c == u'/') {
      ++pos_;
      node->kind = GrammarNode::slash;
      return node;
    }
    if (c == u'<') {
      ++pos_;
      bool property = pos_ < text_.size() && text_[pos_] == u'\'';
      if (property) ++pos_;
      std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != u'>' && text_[pos_] != u'\'' && text_[pos_] != u'@')
        ++pos_;
      std::u16string name = text_.substr(start, pos_ - start);
      if (property && !take(u"'")) ok_ = false;
      std::u16string tag;
      if (pos_ < text_.size() && text_[pos_] == u'@') {
        ++pos_;
        std::size_t tag_start = pos_;
        while (pos_ < text_.size() && text_[pos_] != u'>') ++pos_;
        tag = text_.substr(tag_start, pos_ - tag_start);
      }
      if (!take(u">")) ok_ = false;
      // A property reference is recorded under its own name even without an explicit tag; other
      // types are recorded only when a tag is written.
      if (property) {
        node->kind = GrammarNode::property;
        node->text = name;
        node->tag = tag.empty() ? name : tag;
        return node;
      }
      node->tag = tag;
      // Just this spelling of a range is recognised: `length-percentage [0,∞]` becomes the name
      // length-percentage plus the flag. Any other range stays part of the name. The flag has an
      // effect on primitives only.
      const std::u16string range = u" [0,\u221e]";
      if (name.size() > range.size() && name.compare(name.size() - range.size(), range.size(), range) == 0) {
        name.erase(name.size() - range.size());
        node->non_negative = true;
      }
      // Primitive names win over productions. An unknown name still compiles, as a production, and
      // then fails whenever a match reaches it.
      ValueType type = primitive_of(name);
      if (type != ValueType::none) {
        node->kind = GrammarNode::primitive;
        node->type = type;
      } else {
        node->kind = GrammarNode::production;
        node->text = name;
      }
      return node;
    }
    // A keyword or a function.
    std::size_t start = pos_;
    while (pos_ < text_.size() && (is_css_name(text_[pos_]) || text_[pos_] == u'-')) ++pos_;
    if (pos_ == start) {
      ok_ = false;
      return node;
    }
    std::u16string word = text_.substr(start, pos_ - start);
    // The parenthesis must follow the word directly; after a blank the word is a keyword.
    if (pos_ < text_.size() && text_[pos_] == u'(') {
      ++pos_;
      node->kind = GrammarNode::function;
      node->text = word;
      skip_space();
      // `name()` is allowed here, although one_of would reject empty text; a function node without
      // children accepts only an empty argument list.
      if (!at(u")")) node->children.push_back(one_of());
      if (!take(u")")) ok_ = false;
      return node;
    }
    node->kind = GrammarNode::keyword;
    node->text = word;
    return node;
  }

  static ValueType primitive_of(const std::u16string& name) {
    static const std::pair<const char16_t*, ValueType> kTypes[] = {
        {u"length", ValueType::length},
        {u"percentage", ValueType::percentage},
        {u"length-percentage", ValueType::length_percentage},
        {u"number", ValueType::number},
        {u"integer", ValueType::integer},
        {u"angle", ValueType::angle},
        {u"time", ValueType::time},
        {u"resolution", ValueType::resolution},
        {u"flex", ValueType::flex},
        {u"color", ValueType::color},
        {u"url", ValueType::url},
        {u"string", ValueType::string},
        {u"custom-ident", ValueType::custom_ident},
        {u"image", ValueType::image},
        {u"transform-function", ValueType::transform_function},
        {u"easing-function", ValueType::easing_function},
        {u"any", ValueType::any},
    };
    for (const auto& t : kTypes)
      if (name == t.first) return t.second;
    return ValueType::none;
  }

  // A reference, not a copy: the text has to outlive the reader.
  const std::u16string& text_;
  // Never passes text_.size(). at() needs this, because compare throws for a start beyond the end.
  std::size_t pos_ = 0;
  // Once false it stays false. The loops then stop and read() discards the tree, so the parse
  // functions can return a node in every case and callers need no null checks.
  bool ok_ = true;
};

// ---- Matching -------------------------------------------------------------

struct Continuation {
  // Answers whether everything after position pos fits as well. One abstract type lets the matcher
  // recurse freely; templating it on each lambda would nest types without end.
  virtual bool operator()(std::size_t pos) const = 0;

 protected:
  // Protected and non-virtual, because continuations live on the stack and are not deleted through
  // this type.
  ~Continuation() = default;
};

// Keeps only a reference to the callable, so it must not be stored. In the matcher the callable is
// a local of a frame that waits for the call to return, which keeps the reference valid without
// any allocation.
template <class F>
struct ContinuationOf final : Continuation {
  explicit ContinuationOf(const F& f) : f_(f) {}
  bool operator()(std::size_t pos) const override { return f_(pos); }
  const F& f_;
};

template <class F>
ContinuationOf<F> continuation(const F& f) {
  return ContinuationOf<F>(f);
}

// Finds a reference's grammar on first use. Resolving while compiling would call Grammar::named
// during the initialisation of its own static table; waiting also lets productions name each other
// in any order. Threads that race here look up the same name, and the release store paired with
// the acquire load makes the grammar visible along with its pointer. A null result is not
// remembered, so a failed lookup is repeated.
const Grammar* resolve(const GrammarNode& node) {
  const Grammar* target = node.target.load(std::memory_order_acquire);
  if (!target) {
    target = node.kind == GrammarNode::property ? property_grammar(node.text) : Grammar::named(node.text);
    node.target.store(target, std::memory_order_release);
  }
  return target;
}

// One matcher serves one attempt. The match functions return true only when their own part and the
// continuation k both succeed, so true means the whole remaining path fits, and false makes the
// caller try its next choice.
class GrammarMatcher {
 public:
  GrammarMatcher(const GrammarNode& root, ValueList& top, bool keep) : root_(root), top_(top), keep_(keep) {}

  bool run() {
    // The last continuation: without it a grammar could succeed on just the beginning of the list.
    const auto done = [&](std::size_t pos) { return pos == top_.size(); };
    return match(root_, top_, 0, continuation(done));
  }

  // Used as stacks that follow the current path: entries are pushed before the continuation runs
  // and dropped if it fails. The contents are meaningful only after run() has returned true.
  std::vector<std::pair<ComponentValue*, ValueType>> marks;
  std::vector<GrammarRecord> records;
  int layers = 1;

 private:
  // The counter covers the whole attempt, including productions and function arguments. Once it is
  // exceeded, each further call that checks it fails at once, so the search unwinds quickly.
  bool over_budget() { return ++steps_ > kStepBudget; }

  // Nodes that occur exactly once skip the counting in repeat. A comma list goes through repeat
  // even for a count of one.
  bool match(const GrammarNode& n, ValueList& list, std::size_t pos, const Continuation& k) {
    if (over_budget()) return false;
    if (n.min == 1 && n.max == 1 && !n.comma_list) return once(n, list, pos, k);
    return repeat(n, list, pos, 0, k);
  }

  // Tries one more repetition before settling for the count so far. For `[ x ]#` on the items a,
  // comma, b, where x accepts a and b: count 0 takes a, count 1 steps over the comma and takes b,
  // and count 2 finds no comma, so k gets position 3.
  bool repeat(const GrammarNode& n, ValueList& list, std::size_t pos, int count, const Continuation& k) {
    if (over_budget()) return false;
    if (count < n.max) {
      std::size_t start = pos;
      bool can = true;
      // Between repetitions a comma is required. Only start moves past it, so if the next
      // repetition fails, pos still points at the comma and k may use it.
      if (count > 0 && n.comma_list) {
        if (pos < list.size() && list[pos].kind == ComponentValue::comma)
          start = pos + 1;
        else
          can = false;
      }
      if (can) {
        // Layers are counted only for the grammar's own outermost comma list, on the outermost
        // values. Lists inside referenced grammars or function arguments leave the layer alone.
        const bool layered = &n == &root_ && n.comma_list && &list == &top_;
        int saved_layer = layer_;
        if (layered) layer_ = count;
        const auto more = [&](std::size_t next) {
          if (next == start) return false;  // no progress: stop repeating
          if (layered && count + 1 > layers) layers = count + 1;
          return repeat(n, list, next, count + 1, k);
        };
        bool ok = once(n, list, start, continuation(more));
        // Backtracking can return into an earlier repetition, whose records must again carry that
        // repetition's number.
        layer_ = saved_layer;
        if (ok) return true;
      }
    }
    // Reached when another repetition is impossible or made the rest fail; the shorter count is
    // then offered to k if it satisfies the minimum.
    if (count >= n.min && !(count == 0 && n.comma_list && n.min > 0)) return k(pos);
    return false;
  }

  // Consumes one item. The type is noted rather than written to the item, so an abandoned path
  // leaves the values untouched.
  bool leaf(ComponentValue& item, ValueType type, std::size_t pos, const Continuation& k) {
    if (keep_) marks.emplace_back(&item, type);
    if (k(pos + 1)) return true;
    if (keep_) marks.pop_back();
    return false;
  }

  // Notes the items [pos, end) under the node's tag. Matches inside function arguments are not
  // recorded, since their positions index a different list. As this runs after the node's own
  // match, the records of nested nodes come before that of the enclosing one.
  bool record(const GrammarNode& n, ValueList& list, std::size_t pos, std::size_t end,
              const Continuation& k) {
    if (!keep_ || n.tag.empty() || &list != &top_) return k(end);
    records.push_back(GrammarRecord{n.tag, layer_, pos, end});
    if (k(end)) return true;
    records.pop_back();
    return false;
  }

  bool once(const GrammarNode& n, ValueList& list, std::size_t pos, const Continuation& k) {
    switch (n.kind) {
      case GrammarNode::keyword:
        if (pos < list.size() && list[pos].kind == ComponentValue::ident &&
            equals_ascii_ci(list[pos].text, n.text.c_str()))
          return leaf(list[pos], ValueType::keyword, pos, k);
        return false;
      case GrammarNode::primitive:
        // The sign test is for plain items; a math function has no single value here and is
        // accepted by its type alone.
        if (pos < list.size() && item_is(list[pos], n.type) &&
            !(n.non_negative && list[pos].kind != ComponentValue::function && list[pos].value < 0)) {
          const auto after = [&](std::size_t next) { return record(n, list, pos, next, k); };
          return leaf(list[pos], n.type, pos, continuation(after));
        }
        return false;
      case GrammarNode::production:
      case GrammarNode::property: {
        const Grammar* target = resolve(n);
        if (!target) return false;
        const auto after = [&](std::size_t next) { return record(n, list, pos, next, k); };
        // The referenced grammar goes on in the same list with the same budget, and its root may
        // carry a multiplier, hence match rather than once.
        return match(target->root(), list, pos, continuation(after));
      }
      case GrammarNode::sequence:
        return sequence(n, 0, list, pos, k);
      case GrammarNode::one_of:
        // Order matters, as the first alternative that lets the rest fit wins. In family-list, a
        // lone `serif` is marked as a keyword because generic-family comes before family-name. For
        // `serif foo` that choice leaves foo over, so family-name is tried and takes both words.
        for (const auto& child : n.children)
          if (match(*child, list, pos, k)) return true;
        return false;
      case GrammarNode::any_of:
      case GrammarNode::all_of:
        return combination(n, 0, list, pos, k);
      case GrammarNode::function: {
        if (pos >= list.size() || list[pos].kind != ComponentValue::function ||
            !equals_ascii_ci(list[pos].text, n.text.c_str()))
          return false;
        // Arguments form a list of their own and must be used up completely. Once they fit one
        // way, no other way is tried: it could not change the position after the function.
        ValueList& inner = list[pos].children;
        std::size_t marks_before = marks.size();
        bool inside = false;
        if (n.children.empty()) {
          inside = inner.empty();
        } else {
          const auto end = [&](std::size_t p) { return p == inner.size(); };
          inside = match(*n.children.front(), inner, 0, continuation(end));
        }
        if (inside && k(pos + 1)) return true;
        // The inner match ended in success and so left its marks in place; they must go if the
        // arguments or the rest of the list failed.
        marks.resize(marks_before);
        return false;
      }
      case GrammarNode::comma:
        // Commas and slashes matched literally get no mark, so their type stays as it was.
        if (pos < list.size() && list[pos].kind == ComponentValue::comma) return k(pos + 1);
        return false;
      case GrammarNode::slash:
        if (pos < list.size() && list[pos].is_delim(u'/')) return k(pos + 1);
        return false;
    }
    return false;
  }

  // Matches the children from index i on, each one's continuation starting the next, so a later
  // failure can reopen an earlier child's choice.
  bool sequence(const GrammarNode& n, std::size_t i, ValueList& list, std::size_t pos,
                const Continuation& k) {
    if (i == n.children.size()) return k(pos);
    const auto next = [&](std::size_t p) { return sequence(n, i + 1, list, p, k); };
    return match(*n.children[i], list, pos, continuation(next));
  }

  // Matches the parts in any order; bit i of used says that part i is taken, which limits a group
  // to 32 parts. For shadow, `inset? && <length>{2,4} && <color>?`, on 2px 2px red: inset? finds
  // nothing, the lengths take two items, the colour takes the third. used is then 110 in binary,
  // and the missing inset is fine because its min is 0.
  bool combination(const GrammarNode& n, std::uint32_t used, ValueList& list, std::size_t pos,
                   const Continuation& k) {
    if (over_budget()) return false;
    const std::size_t count = n.children.size();
    for (std::size_t i = 0; i < count && i < 32; ++i) {
      if (used & (1u << i)) continue;
      const auto next = [&](std::size_t p) {
        // A part that matched no item is not counted as used; otherwise optional parts could be
        // ticked off in every order at the same position.
        if (p == pos) return false;
        return combination(n, used | (1u << i), list, p, k);
      };
      if (match(*n.children[i], list, pos, continuation(next))) return true;
    }
    // || needs at least one part, whichever it is; && may leave out only parts whose minimum count
    // is 0.
    if (n.kind == GrammarNode::any_of) return used != 0 && k(pos);
    for (std::size_t i = 0; i < count && i < 32; ++i)
      if (!(used & (1u << i)) && n.children[i]->min > 0) return false;
    return k(pos);
  }

  const GrammarNode& root_;
  ValueList& top_;
  // When false, marks and records stay empty; matches() depends on this for its promise not to
  // change the values.
  bool keep_;
  long steps_ = 0;
  int layer_ = 0;
};

// ---- Primitive types --------------------------------------------------------

bool is_zero_number(const ComponentValue& v) {
  return v.kind == ComponentValue::number && v.value == 0;
}

bool unit_in(const ComponentValue& v, std::initializer_list<const char16_t*> units) {
  if (v.kind != ComponentValue::dimension) return false;
  for (const char16_t* u : units)
    if (equals_ascii_ci(v.text, u)) return true;
  return false;
}

bool is_math_function(const ComponentValue& v) {
  return v.kind == ComponentValue::function &&
         (v.is_function(u"calc") || v.is_function(u"-webkit-calc") || v.is_function(u"min") ||
          v.is_function(u"max") || v.is_function(u"clamp"));
}

// Checks the name and that there are arguments, not what the arguments say.
bool is_gradient(const ComponentValue& v) {
  static const char16_t* const kNames[] = {u"linear-gradient",
                                           u"radial-gradient",
                                           u"repeating-linear-gradient",
                                           u"repeating-radial-gradient",
                                           u"conic-gradient",
                                           u"repeating-conic-gradient",
                                           u"-webkit-linear-gradient",
                                           u"-webkit-radial-gradient",
                                           u"-webkit-repeating-linear-gradient",
                                           u"-webkit-repeating-radial-gradient",
                                           u"-webkit-gradient"};
  if (v.kind != ComponentValue::function) return false;
  for (const char16_t* n : kNames)
    if (v.is_function(n)) return !v.children.empty();
  return false;
}

// The quoted form, url("..."), arrives as a function holding one string; the unquoted form has a
// kind of its own, which callers test separately.
bool is_url_function(const ComponentValue& v) {
  return v.is_function(u"url") && v.children.size() == 1 && v.children[0].kind == ComponentValue::string;
}

bool easing(const ComponentValue& v) {
  if (v.kind == ComponentValue::ident) {
    static const char16_t* const kNames[] = {u"ease",        u"linear",     u"ease-in", u"ease-out",
                                             u"ease-in-out", u"step-start", u"step-end"};
    for (const char16_t* n : kNames)
      if (v.is_ident(n)) return true;
    return false;
  }
  if (v.is_function(u"cubic-bezier")) {
    std::vector<double> numbers;
    // True while a number is due, so doubled, leading and trailing commas fail: `1, 0, 0, 1,`
    // yields four numbers but ends with expect still true.
    bool expect = true;
    for (const ComponentValue& a : v.children) {
      if (a.kind == ComponentValue::comma) {
        if (expect) return false;
        expect = true;
      } else if (a.kind == ComponentValue::number && expect) {
        numbers.push_back(a.value);
        expect = false;
      } else {
        return false;
      }
    }
    // Numbers 0 and 2 are the x coordinates of the control points and must lie in 0 to 1. The y
    // coordinates are free, so cubic-bezier(0.3, -0.5, 0.7, 1.5) is valid.
    return numbers.size() == 4 && !expect && numbers[0] >= 0 && numbers[0] <= 1 && numbers[2] >= 0 &&
           numbers[2] <= 1;
  }
  if (v.is_function(u"steps")) {
    // Either a count alone or three items: count, comma, position. The count must be an integer of
    // at least 1.
    const ValueList& a = v.children;
    if (a.empty() || a[0].kind != ComponentValue::number || !a[0].is_integer || a[0].value < 1) return false;
    if (a.size() == 1) return true;
    if (a.size() != 3 || a[1].kind != ComponentValue::comma || a[2].kind != ComponentValue::ident)
      return false;
    return a[2].is_ident(u"start") || a[2].is_ident(u"end") || a[2].is_ident(u"jump-start") ||
           a[2].is_ident(u"jump-end") || a[2].is_ident(u"jump-none") || a[2].is_ident(u"jump-both");
  }
  return false;
}

// Compiled on the first call and shared from then on. The result is used without a null check, so
// an edit to this text must keep it a valid grammar.
const Grammar* transform_grammar() {
  static const std::unique_ptr<Grammar> g = Grammar::compile(
      u"matrix( <number>#{6} ) | translate( <length-percentage> [ , <length-percentage> ]? ) | "
      u"translatex( <length-percentage> ) | translatey( <length-percentage> ) | translatez( <length> ) | "
      u"translate3d( <length-percentage> , <length-percentage> , <length> ) | "
      u"scale( [ <number> | <percentage> ] [ , [ <number> | <percentage> ] ]? ) | "
      u"scalex( <number> | <percentage> ) | scaley( <number> | <percentage> ) | "
      u"scalez( <number> | <percentage> ) | scale3d( <number>#{3} ) | "
      u"rotate( <angle> ) | rotatex( <angle> ) | rotatey( <angle> ) | rotatez( <angle> ) | "
      u"rotate3d( <number> , <number> , <number> , <angle> ) | "
      u"skew( <angle> [ , <angle> ]? ) | skewx( <angle> ) | skewy( <angle> ) | "
      u"matrix3d( <number>#{16} ) | perspective( <length> | none )");
  return g.get();
}

bool transform_function(const ComponentValue& v) {
  if (v.kind != ComponentValue::function) return false;
  // The matcher works on lists, so the function is copied into a list of one. Its arguments are
  // therefore checked but not marked; the kind test above spares other items the copy.
  ValueList one{v};
  return transform_grammar()->matches(one);
}

// ---- Named productions --------------------------------------------------------

const std::pair<const char16_t*, const char16_t*> kProductions[] = {
    {u"line-width", u"<length> | thin | medium | thick"},
    {u"line-style", u"none | hidden | dotted | dashed | solid | double | groove | ridge | inset | outset"},
    {u"outline-line-style",
     u"auto | none | dotted | dashed | solid | double | groove | ridge | inset | outset"},
    {u"box", u"border-box | padding-box | content-box"},
    {u"visual-box", u"border-box | padding-box | content-box | text"},
    {u"attachment", u"scroll | fixed | local"},
    {u"bg-image", u"none | <image>"},
    {u"bg-size", u"[ <length-percentage> | auto ]{1,2} | cover | contain"},
    {u"repeat-style", u"repeat-x | repeat-y | [ repeat | space | round | no-repeat ]{1,2}"},
    {u"bg-position",
     u"[ left | center | right | top | bottom | <length-percentage> ] | "
     u"[ left | center | right | <length-percentage> ] [ top | center | bottom | <length-percentage> ] | "
     u"[ center | [ left | right ] <length-percentage>? ] && [ center | [ top | bottom ] "
     u"<length-percentage>? ]"},
    {u"position",
     u"[ left | center | right | top | bottom | <length-percentage> ] | "
     u"[ left | center | right | <length-percentage> ] [ top | center | bottom | <length-percentage> ] | "
     u"[ [ left | right ] <length-percentage> ] && [ [ top | bottom ] <length-percentage> ]"},
    {u"shadow", u"inset? && <length>{2,4} && <color>?"},
    {u"text-shadow-item", u"<length>{2,3} && <color>?"},
    {u"family-name", u"<string> | <custom-ident>+"},
    {u"generic-family",
     u"serif | sans-serif | cursive | fantasy | monospace | system-ui | ui-serif | ui-sans-serif | "
     u"ui-monospace | "
     u"ui-rounded | math | emoji | fangsong | -webkit-body | -webkit-pictograph | -webkit-standard"},
    {u"family-list", u"[ <generic-family> | <family-name> ]#"},
    {u"absolute-size", u"xx-small | x-small | small | medium | large | x-large | xx-large | xxx-large"},
    {u"relative-size", u"larger | smaller"},
    {u"font-size-value",
     u"<absolute-size> | <relative-size> | <length-percentage [0,∞]> | -webkit-xxx-large"},
    {u"font-style-value", u"normal | italic | oblique <angle>?"},
    {u"font-weight-value", u"normal | bold | bolder | lighter | <number>"},
    {u"font-stretch-css3",
     u"normal | ultra-condensed | extra-condensed | condensed | semi-condensed | semi-expanded | expanded | "
     u"extra-expanded | ultra-expanded"},
    {u"font-variant-css2", u"normal | small-caps"},
    {u"line-height-value", u"normal | <number> | <length-percentage>"},
    {u"single-transition-property", u"all | none | <custom-ident>"},
    {u"transition-behavior-value", u"normal | allow-discrete"},
    {u"single-animation-iteration-count", u"infinite | <number>"},
    {u"single-animation-direction", u"normal | reverse | alternate | alternate-reverse"},
    {u"single-animation-fill-mode", u"none | forwards | backwards | both"},
    {u"single-animation-play-state", u"running | paused"},
    {u"keyframes-name", u"none | <custom-ident> | <string>"},
    {u"counter-list", u"none | [ <custom-ident> <integer>? ]+"},
    {u"track-breadth", u"<length-percentage> | <flex> | min-content | max-content | auto"},
    {u"track-size",
     u"<track-breadth> | minmax( <track-breadth> , <track-breadth> ) | fit-content( <length-percentage> )"},
    {u"line-names", u"<any>"},
    {u"track-list", u"[ <line-names> | <track-size> | repeat( <any>+ ) ]+"},
    {u"grid-line",
     u"auto | <custom-ident> | [ <integer> && <custom-ident>? ] | [ span && [ <integer> || <custom-ident> ] "
     u"]"},
    {u"content-list",
     u"[ <string> | <url> | <image> | <counter-function> | attr( <any>+ ) | open-quote | "
     u"close-quote | no-open-quote | no-close-quote ]+"},
    {u"counter-function", u"counter( <any>+ ) | counters( <any>+ )"},
    {u"self-position", u"center | start | end | self-start | self-end | flex-start | flex-end"},
    {u"content-position", u"center | start | end | flex-start | flex-end"},
    {u"content-distribution", u"space-between | space-around | space-evenly | stretch"},
    {u"overflow-position", u"unsafe | safe"},
    {u"baseline-position", u"[ first | last ]? baseline"},
    {u"filter-function",
     u"blur( <length>? ) | brightness( [ <number> | <percentage> ]? ) | "
     u"contrast( [ <number> | <percentage> ]? ) | drop-shadow( <any>+ ) | "
     u"grayscale( [ <number> | <percentage> ]? ) | hue-rotate( <angle>? ) | "
     u"invert( [ <number> | <percentage> ]? ) | opacity( [ <number> | <percentage> ]? ) | "
     u"saturate( [ <number> | <percentage> ]? ) | sepia( [ <number> | <percentage> ]? ) | <url>"},
    {u"clip-shape", u"rect( [ <length> | auto ]#{4} ) | rect( [ <length> | auto ]{4} )"},
    {u"quote-pairs", u"[ <string> <string> ]+"},
    {u"cursor-image", u"[ <url> | <image> ] [ <number> <number> ]?"},
    {u"cursor-keyword",
     u"auto | default | none | context-menu | help | pointer | progress | wait | cell | crosshair | text | "
     u"vertical-text | alias | copy | move | no-drop | not-allowed | grab | grabbing | e-resize | n-resize | "
     u"ne-resize | nw-resize | s-resize | se-resize | sw-resize | w-resize | ew-resize | ns-resize | "
     u"nesw-resize | nwse-resize | col-resize | row-resize | all-scroll | zoom-in | zoom-out | -webkit-grab "
     u"| "
     u"-webkit-grabbing | -webkit-zoom-in | -webkit-zoom-out"},
};

}  // namespace

std::unique_ptr<Grammar> Grammar::compile(const std::u16string& text) {
  GrammarReader reader(text);
  // Null here means a syntax error; names that refer to no grammar are not detected at this point.
  std::unique_ptr<GrammarNode> root = reader.read();
  if (!root) return nullptr;
  auto grammar = std::make_unique<Grammar>();
  grammar->root_ = std::move(root);
  return grammar;
}

// The table is built once, on the first call, and the language makes that initialisation
// thread-safe. The pointers stay valid as long as the table exists, so nodes can cache them.
const Grammar* Grammar::named(const std::u16string& name) {
  static const std::map<std::u16string, std::unique_ptr<Grammar>> table = [] {
    std::map<std::u16string, std::unique_ptr<Grammar>> t;
    // A production text that does not compile is stored as null and then looks just like an
    // unknown name.
    for (const auto& p : kProductions) t[p.first] = compile(p.second);
    return t;
  }();
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second.get();
}

bool Grammar::match(ValueList& values, GrammarMatch& result) const {
  if (values.size() > kMaxItems) return false;
  GrammarMatcher matcher(*root_, values, true);
  if (!matcher.run()) return false;
  // Marks are written only now that the whole list is known to fit. A failed match returns earlier
  // and leaves both values and result as they were.
  for (auto& mark : matcher.marks) mark.first->type = mark.second;
  result.records = std::move(matcher.records);
  result.layers = matcher.layers;
  return true;
}

bool Grammar::matches(const ValueList& values) const {
  if (values.size() > kMaxItems) return false;
  // The cast is needed because the matcher takes a mutable list; with keep false it collects no
  // marks, and nothing is written to the values.
  GrammarMatcher matcher(*root_, const_cast<ValueList&>(values), false);
  return matcher.run();
}

// Compares exactly, so the caller must pass the unit in lower case, as item_is does through
// lower().
bool is_length_unit(const std::u16string& u) {
  static const char16_t* const kUnits[] = {
      u"px", u"em", u"rem", u"ex",  u"ch",  u"vw",  u"vh",  u"vmin", u"vmax", u"cm",  u"mm",  u"in", u"pt",
      u"pc", u"q",  u"svw", u"svh", u"lvw", u"lvh", u"dvw", u"dvh",  u"lh",   u"rlh", u"cap", u"ic"};
  for (const char16_t* k : kUnits)
    if (u == k) return true;
  return false;
}

// Based on 96 pixels to the inch: 12pt gives 12 * 96 / 72 = 16 pixels, the same as 1pc. A q is a
// quarter of a millimetre, so 101.6 of them make an inch. The .0 in the pt line matters, as
// integer division would give 1. px is left unchanged when the result is false.
bool absolute_length_factor(const std::u16string& u, double& px) {
  if (u == u"px")
    px = 1;
  else if (u == u"in")
    px = 96;
  else if (u == u"cm")
    px = 96 / 2.54;
  else if (u == u"mm")
    px = 96 / 25.4;
  else if (u == u"q")
    px = 96 / 101.6;
  else if (u == u"pt")
    px = 96.0 / 72;
  else if (u == u"pc")
    px = 16;
  else
    return false;
  return true;
}

// none covers both an item that is not a math function and one that cannot be evaluated; callers
// compare with a real type, so either simply fails to match.
ValueType math_type(const ComponentValue& item) {
  if (!is_math_function(item)) return ValueType::none;
  MathSum sum;
  if (!evaluate_math(item, sum)) return ValueType::none;
  return sum.type();
}

// Judges one item without its neighbours. A dimension is decided by its unit alone, and math
// functions are evaluated only after the cheaper tests on the item's kind.
bool item_is(const ComponentValue& v, ValueType type) {
  switch (type) {
    case ValueType::none:
      return false;
    case ValueType::keyword:
      return v.kind == ComponentValue::ident;
    case ValueType::length:
      if (v.kind == ComponentValue::dimension) return is_length_unit(v.lower());
      if (is_zero_number(v)) return true;
      return math_type(v) == ValueType::length;
    case ValueType::percentage:
      if (v.kind == ComponentValue::percentage) return true;
      return math_type(v) == ValueType::percentage;
    // Also accepts math that mixes the two, such as calc(10px + 5%), which neither length nor
    // percentage takes on its own.
    case ValueType::length_percentage: {
      if (v.kind == ComponentValue::percentage) return true;
      if (v.kind == ComponentValue::dimension) return is_length_unit(v.lower());
      if (is_zero_number(v)) return true;
      ValueType t = math_type(v);
      return t == ValueType::length || t == ValueType::percentage || t == ValueType::length_percentage;
    }
    case ValueType::number:
      if (v.kind == ComponentValue::number) return true;
      return math_type(v) == ValueType::number;
    case ValueType::integer:
      // A plain number must carry the integer flag; a math function is accepted if it yields a
      // number.
      if (v.kind == ComponentValue::number) return v.is_integer;
      return math_type(v) == ValueType::number;
    case ValueType::angle:
      if (v.kind == ComponentValue::dimension) return unit_in(v, {u"deg", u"rad", u"grad", u"turn"});
      if (is_zero_number(v)) return true;
      return math_type(v) == ValueType::angle;
    case ValueType::time:
      if (v.kind == ComponentValue::dimension) return unit_in(v, {u"s", u"ms"});
      return math_type(v) == ValueType::time;
    // Resolutions and flex factors must be plain dimensions; math functions are not considered for
    // them.
    case ValueType::resolution:
      return unit_in(v, {u"dpi", u"dpcm", u"dppx", u"x"});
    case ValueType::flex:
      return unit_in(v, {u"fr"});
    case ValueType::color: {
      // Only a place for parse_color to write to; the colour itself is not kept.
      Rgba c;
      return is_current_color(v) || parse_color(v, c);
    }
    case ValueType::url:
      return v.kind == ComponentValue::url || is_url_function(v);
    case ValueType::string:
      return v.kind == ComponentValue::string;
    case ValueType::custom_ident:
      // The CSS-wide keywords and default are reserved, so `inherit` cannot pass as, say, a family
      // or animation name.
      return v.kind == ComponentValue::ident && !v.is_ident(u"inherit") && !v.is_ident(u"initial") &&
             !v.is_ident(u"unset") && !v.is_ident(u"revert") && !v.is_ident(u"revert-layer") &&
             !v.is_ident(u"default");
    case ValueType::image:
      // image-set and cross-fade are accepted by name alone, whereas a gradient needs at least one
      // argument.
      return v.kind == ComponentValue::url || is_url_function(v) || is_gradient(v) ||
             v.is_function(u"image-set") || v.is_function(u"-webkit-image-set") ||
             v.is_function(u"cross-fade") || v.is_function(u"-webkit-cross-fade");
    case ValueType::transform_function:
      return transform_function(v);
    case ValueType::easing_function:
      return easing(v);
    case ValueType::any:
      // Commas count too, which lets `counter( <any>+ )` run across all the arguments of
      // counter(name, style).
      return v.kind != ComponentValue::other;
  }
  return false;
}

}  // namespace detail
}  // namespace css
