/*
 * Parses CSS selector lists and tests elements of an HTML tree against them. SelectorParser turns
 * tokens into complex selectors whose compounds run from right to left, and finish adds the
 * specificity, the never flag and the names that ancestors must carry. SelectorMatcher starts at
 * the element and works leftwards through the tree, taking ids, classes and ancestor name filters
 * from an ElementCache that the caller passes in and that fills itself on demand. quick_scan is a
 * separate, cheaper pass over the raw text for keys and names, and gives up on input it cannot
 * read plainly.
 */
#include "halcyne/css/css_selector_list.h"

#include <algorithm>
#include <array>

#include "halcyne/css/css_text_units.h"
#include "halcyne/css/css_tokenizer.h"
#include "halcyne/css/css_value.h"

namespace css {
namespace detail {

namespace {

// How deep selectors may nest in the arguments of pseudo-classes. pseudo() refuses a functional
// pseudo-class at this depth, which bounds the recursion of the parser and, through it, that of
// the matcher.
constexpr int kMaxSelectorNesting = 32;
// Matching walks a complex selector's compounds recursively: longer ones are
// invalid.
constexpr std::size_t kMaxCompounds = 1024;

bool equal_ci(const tools::module_wstring& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_unit(a[i]) != lower_unit(b[i])) return false;
  return true;
}

bool equal_ci(std::u16string_view a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_unit(a[i]) != lower_unit(b[i])) return false;
  return true;
}

bool equal(const tools::module_wstring& a, const std::u16string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The document node is no element, so the root element has no parent here; the upward walks in
// this code end there.
const html::HtmlNode* parent_element(const html::HtmlNode* e) {
  const html::HtmlNode* p = e->parent();
  return is_element(p) ? p : nullptr;
}

// Walks back from the element's own index among its parent's children and skips nodes that are not
// elements. index() must therefore agree with the order of children().
const html::HtmlNode* previous_element(const html::HtmlNode* e) {
  const html::HtmlNode* p = e->parent();
  if (!p) return nullptr;
  const auto& children = p->children();
  for (std::uint32_t i = e->index(); i > 0; --i)
    if (is_element(children[i - 1])) return children[i - 1];
  return nullptr;
}

const html::HtmlNode* next_element(const html::HtmlNode* e) {
  const html::HtmlNode* p = e->parent();
  if (!p) return nullptr;
  const auto& children = p->children();
  for (std::uint32_t i = e->index() + 1; i < children.size(); ++i)
    if (is_element(children[i])) return children[i];
  return nullptr;
}

bool html_element(const html::HtmlNode* e) {
  return e->element_namespace() == html::element_namespace::html;
}

// lower has to be in lower case, because the name is compared as stored. Elements of other
// namespaces do not count, so an SVG "a" is not taken for an HTML link.
bool named(const html::HtmlNode* e, const char16_t* lower) {
  return html_element(e) && e->name() == lower;
}

const tools::module_wstring* attribute_of(const html::HtmlNode* e, const char16_t* name) {
  return e->attribute(name);
}

bool has_attribute(const html::HtmlNode* e, const char16_t* name) {
  return attribute_of(e, name) != nullptr;
}

// An absent attribute and a blank one both give an empty string; code that must tell them apart
// has to ask has_attribute.
std::u16string attribute_lower(const html::HtmlNode* e, const char16_t* name) {
  const tools::module_wstring* v = attribute_of(e, name);
  if (!v) return std::u16string();
  std::u16string s(v->data(), v->size());
  std::size_t b = 0, en = s.size();
  while (b < en && is_space(s[b])) ++b;
  while (en > b && is_space(s[en - 1])) --en;
  return ascii_lower(s.substr(b, en - b));
}

// The attributes whose values HTML compares without regard to ASCII case.
bool case_insensitive_attribute(const std::u16string& lower_name) {
  // lower_name must already be in lower case, as Simple::lower is. Values of attributes outside
  // this list, class and id among them, keep their case unless the selector carries the "i" flag.
  static const char16_t* const kNames[] = {
      u"accept",     u"accept-charset", u"align",     u"alink",    u"axis",     u"bgcolor", u"charset",
      u"checked",    u"clear",          u"codetype",  u"color",    u"compact",  u"declare", u"defer",
      u"dir",        u"direction",      u"disabled",  u"enctype",  u"face",     u"frame",   u"hreflang",
      u"http-equiv", u"lang",           u"language",  u"link",     u"media",    u"method",  u"multiple",
      u"nohref",     u"noresize",       u"noshade",   u"nowrap",   u"readonly", u"rel",     u"rev",
      u"rules",      u"scope",          u"scrolling", u"selected", u"shape",    u"target",  u"text",
      u"type",       u"valign",         u"valuetype", u"vlink"};
  for (const char16_t* n : kNames)
    if (lower_name == n) return true;
  return false;
}

// ---- Form control facts --------------------------------------------------

std::u16string input_type(const html::HtmlNode* e) {
  // " CheckBox " is trimmed and lowered to "checkbox"; a missing type or an unknown one such as
  // "foo" falls back to "text" at the end.
  std::u16string type = attribute_lower(e, u"type");
  static const char16_t* const kTypes[] = {
      u"hidden", u"text",  u"search",         u"tel",    u"url",   u"email", u"password", u"date",  u"month",
      u"week",   u"time",  u"datetime-local", u"number", u"range", u"color", u"checkbox", u"radio", u"file",
      u"submit", u"image", u"reset",          u"button"};
  for (const char16_t* t : kTypes)
    if (type == t) return type;
  return u"text";
}

bool is_form_control(const html::HtmlNode* e) {
  // optgroup, option and fieldset count as well, since they too can be disabled.
  return named(e, u"button") || named(e, u"input") || named(e, u"select") || named(e, u"textarea") ||
         named(e, u"optgroup") || named(e, u"option") || named(e, u"fieldset");
}

bool is_disabled(const html::HtmlNode* e) {
  if (!html_element(e)) return false;
  if (named(e, u"button") || named(e, u"input") || named(e, u"select") || named(e, u"textarea") ||
      named(e, u"fieldset")) {
    if (has_attribute(e, u"disabled")) return true;
    // Inside a disabled fieldset, but not in that fieldset's first legend.
    const html::HtmlNode* child = e;
    // child trails one step behind p, so at a disabled fieldset it is the fieldset's own child on
    // the path to e. If that child is the first legend the control is spared, but the walk goes
    // on, since a fieldset further out can still disable it. In a fieldset without a legend
    // first_legend stays null and the control is disabled.
    for (const html::HtmlNode* p = parent_element(e); p; child = p, p = parent_element(p)) {
      if (named(p, u"fieldset") && has_attribute(p, u"disabled")) {
        const html::HtmlNode* first_legend = nullptr;
        for (const html::HtmlNode* c : p->children())
          if (is_element(c) && named(c, u"legend")) {
            first_legend = c;
            break;
          }
        if (child != first_legend) return true;
      }
    }
    return false;
  }
  if (named(e, u"optgroup")) return has_attribute(e, u"disabled");
  if (named(e, u"option")) {
    if (has_attribute(e, u"disabled")) return true;
    // An option takes over the disabled state of an optgroup directly around it; the select itself
    // is not looked at.
    const html::HtmlNode* p = parent_element(e);
    return p && named(p, u"optgroup") && has_attribute(p, u"disabled");
  }
  return false;
}

bool mutable_text_control(const html::HtmlNode* e) {
  if (named(e, u"textarea")) return !has_attribute(e, u"readonly") && !is_disabled(e);
  if (named(e, u"input")) {
    std::u16string t = input_type(e);
    static const char16_t* const kText[] = {u"text",           u"search", u"tel",   u"url",  u"email",
                                            u"password",       u"date",   u"month", u"week", u"time",
                                            u"datetime-local", u"number"};
    // Input types without editable text, such as checkbox or submit, give false whatever their
    // readonly attribute says.
    bool text_like = false;
    for (const char16_t* k : kText) text_like = text_like || t == k;
    return text_like && !has_attribute(e, u"readonly") && !is_disabled(e);
  }
  return false;
}

// The nearest element upwards, e included, with a recognised contenteditable value decides. An
// unrecognised value such as "maybe" is passed over like a missing one, so the state then comes
// from further up.
bool editable(const html::HtmlNode* e) {
  for (const html::HtmlNode* p = e; p; p = parent_element(p)) {
    const tools::module_wstring* v = attribute_of(p, u"contenteditable");
    if (!v) continue;
    std::u16string value = ascii_lower(std::u16string(v->data(), v->size()));
    if (value.empty() || value == u"true" || value == u"plaintext-only") return true;
    if (value == u"false") return false;
  }
  return false;
}

bool supports_required(const html::HtmlNode* e) {
  if (named(e, u"select") || named(e, u"textarea")) return true;
  if (!named(e, u"input")) return false;
  std::u16string t = input_type(e);
  // On these types the required attribute has no effect. A hidden input that carries it therefore
  // matches :optional and is not reported as missing a value.
  return t != u"hidden" && t != u"range" && t != u"color" && t != u"submit" && t != u"image" &&
         t != u"reset" && t != u"button";
}

// The options of a select in tree order (those of its optgroups included).
void options_of(const html::HtmlNode* select, std::vector<const html::HtmlNode*>& out) {
  for (const html::HtmlNode* c : select->children()) {
    if (!is_element(c)) continue;
    if (named(c, u"option")) out.push_back(c);
    // One level of optgroup is entered; an option deeper down is not found.
    if (named(c, u"optgroup"))
      for (const html::HtmlNode* o : c->children())
        if (is_element(o) && named(o, u"option")) out.push_back(o);
  }
}

// Works from attributes alone, which is the state the page starts in. The first part answers for
// an option marked selected, the second finds the default choice of a drop-down. With A, B
// selected and C selected, only C counts as selected; with none marked, the first option that is
// not disabled does.
bool option_selected(const html::HtmlNode* option) {
  if (has_attribute(option, u"selected")) {
    // In a single select, only the last selected option stays selected.
    const html::HtmlNode* select = parent_element(option);
    if (select && named(select, u"optgroup")) select = parent_element(select);
    // Outside a select, or in a multiple one, a marked option does not compete with others, so its
    // own attribute settles it.
    if (!select || !named(select, u"select") || has_attribute(select, u"multiple")) return true;
    std::vector<const html::HtmlNode*> options;
    options_of(select, options);
    const html::HtmlNode* last = nullptr;
    for (const html::HtmlNode* o : options)
      if (has_attribute(o, u"selected")) last = o;
    return last == option;
  }
  // A single select shown as a drop-down selects its first enabled option
  // when none is selected.
  const html::HtmlNode* select = parent_element(option);
  if (select && named(select, u"optgroup")) select = parent_element(select);
  if (!select || !named(select, u"select") || has_attribute(select, u"multiple")) return false;
  const tools::module_wstring* size = attribute_of(select, u"size");
  if (size) {
    std::u16string s(size->data(), size->size());
    int n = 0;
    bool digits = !s.empty();
    for (char16_t c : s) {
      if (c < u'0' || c > u'9') {
        digits = false;
        break;
      }
      n = n * 10 + (c - u'0');
      // Leaving early keeps n from overflowing on long digit strings; by now it is clearly above
      // 1, which is what counts below.
      if (n > 1000) break;
    }
    // A size above 1 shows a list box, where nothing is selected by default. A size that is not
    // all digits is ignored and the select is treated as a drop-down.
    if (digits && n > 1) return false;
  }
  std::vector<const html::HtmlNode*> options;
  options_of(select, options);
  for (const html::HtmlNode* o : options)
    if (has_attribute(o, u"selected")) return false;
  for (const html::HtmlNode* o : options)
    if (!is_disabled(o)) return o == option;
  // With every option disabled there is no default choice.
  return false;
}

bool is_checked(const html::HtmlNode* e) {
  if (named(e, u"input")) {
    std::u16string t = input_type(e);
    if (t != u"checkbox" && t != u"radio") return false;
    if (!has_attribute(e, u"checked")) return false;
    if (t == u"checkbox") return true;
    // Of the radio buttons of one group, the last one marked checked is.
    const tools::module_wstring* name = attribute_of(e, u"name");
    // A radio button without a name belongs to no group, so its own attribute decides.
    if (!name || name->empty()) return true;
    const html::HtmlNode* root = e;
    // The group reaches as far as the nearest form around the button or, outside a form, the top
    // of the tree. Everything below that root is searched on each call, so the cost grows with the
    // size of the form or document.
    for (const html::HtmlNode* p = e; p; p = p->parent()) {
      root = p;
      if (named(p, u"form")) break;
    }
    const html::HtmlNode* last = nullptr;
    std::vector<const html::HtmlNode*> stack{root};
    while (!stack.empty()) {
      const html::HtmlNode* n = stack.back();
      stack.pop_back();
      if (is_element(n) && named(n, u"input") && input_type(n) == u"radio" && has_attribute(n, u"checked")) {
        const tools::module_wstring* other = attribute_of(n, u"name");
        // identity() ranks the candidates and the greatest wins: of two checked buttons of one
        // name with identities 10 and 14, the one with 14 is checked.
        if (other && *other == *name && (last == nullptr || n->identity() > last->identity())) last = n;
      }
      for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(*it);
    }
    return last == e;
  }
  if (named(e, u"option")) return option_selected(e);
  return false;
}

std::u16string text_content(const html::HtmlNode* e) {
  std::u16string out;
  std::vector<const html::HtmlNode*> stack{e};
  // The limit is tested between nodes, so the result can pass 65536 units by the text of the last
  // node. The callers here test only for emptiness, so a cut text does them no harm.
  while (!stack.empty() && out.size() < 1u << 16) {
    const html::HtmlNode* n = stack.back();
    stack.pop_back();
    if (n->kind() == html::node_kind::text || n->kind() == html::node_kind::multiline_text)
      out.append(n->text().data(), n->text().size());
    // The stack gives back the last child pushed first, so pushing in reverse yields the text in
    // document order.
    for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(*it);
  }
  return out;
}

bool value_missing(const html::HtmlNode* e) {
  if (!has_attribute(e, u"required") || !supports_required(e) || is_disabled(e)) return false;
  if (named(e, u"input")) {
    std::u16string t = input_type(e);
    if (t == u"checkbox" || t == u"radio") return !has_attribute(e, u"checked");
    const tools::module_wstring* v = attribute_of(e, u"value");
    return !v || v->empty();
  }
  if (named(e, u"textarea")) return text_content(e).empty();
  if (named(e, u"select")) {
    std::vector<const html::HtmlNode*> options;
    options_of(e, options);
    // The first selected option decides, by its value attribute or, without one, by its text. A
    // leading option with an empty value attribute thus leaves a required select without a value,
    // as does a select with nothing selected.
    for (const html::HtmlNode* o : options)
      if (option_selected(o)) {
        const tools::module_wstring* v = attribute_of(o, u"value");
        std::u16string value = v ? std::u16string(v->data(), v->size()) : text_content(o);
        return value.empty();
      }
    return true;
  }
  return false;
}

bool validation_candidate(const html::HtmlNode* e) {
  // An element refused in this function matches neither :valid nor :invalid, since both ask it
  // first.
  if (is_disabled(e)) return false;
  if (named(e, u"input")) {
    std::u16string t = input_type(e);
    return t != u"hidden" && t != u"reset" && t != u"button" && !has_attribute(e, u"readonly");
  }
  if (named(e, u"button")) {
    std::u16string t = attribute_lower(e, u"type");
    // A button without a type is a submit button and takes part; "reset" and "button" do not.
    return t.empty() || t == u"submit";
  }
  return named(e, u"select") || named(e, u"textarea") ||
         (named(e, u"textarea") && !has_attribute(e, u"readonly"));
}

bool parse_number_attribute(const html::HtmlNode* e, const char16_t* name, double& out) {
  const tools::module_wstring* v = attribute_of(e, name);
  if (!v || v->empty()) return false;
  std::string s = narrow_ascii(std::u16string(v->data(), v->size()));
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole attribute must be a number: "5px" stops at "p" and gives false. out has been written
  // by then, so its content counts only after a true result.
  return end && *end == 0;
}

// ---- Selector data ---------------------------------------------------------

enum class Combinator : std::uint8_t { none, descendant, child, next_sibling, subsequent_sibling };

// What a pseudo-class asks for, once the parser has merged its spellings: :link and :any-link
// share one value. States that are valid to write but cannot be read from the document, such as
// :hover, are all mapped to the last value, which matches nothing.
enum class Pseudo : std::uint8_t {
  root,
  empty,
  first_child,
  last_child,
  only_child,
  first_of_type,
  last_of_type,
  only_of_type,
  nth_child,
  nth_last_child,
  nth_of_type,
  nth_last_of_type,
  not_,
  is,
  where,
  has,
  lang,
  link,
  checked,
  disabled,
  enabled,
  required,
  optional,
  read_only,
  read_write,
  default_,
  placeholder_shown,
  valid,
  invalid,
  in_range,
  out_of_range,
  indeterminate,
  defined,
  scope,
  never,
};

struct SelectorListData;

// One part of a compound; kind tells which of the other fields mean something. Copies share the
// same argument list, which is not changed once pseudo() has stored it.
struct Simple {
  enum Kind : std::uint8_t { type, universal, id, class_name, attribute, pseudo, pseudo_element, anchor };
  Kind kind = universal;
  // type: name as written and in lower case; id and class: the value and its
  // lower case; attribute: name (as written, lower case), value.
  std::u16string name;
  std::u16string lower;
  std::u16string value;
  std::u16string value_lower;
  char16_t op = 0;            // attribute: 0 (present), '=', '~', '|', '^', '$', '*'
  char16_t flag = 0;          // attribute: 0, 'i' or 's'
  bool any_namespace = true;  // type/universal: "*|" or no prefix
  bool no_namespace = false;  // type/universal: "|"
  Pseudo which = Pseudo::never;
  int a = 0, b = 0;  // nth forms
  std::vector<std::u16string> languages;
  std::shared_ptr<SelectorListData> argument;  // :is :where :not :has, nth ... of S
};

// Holds at least one part after a successful parse, in the order written, with a type or universal
// selector first if there is one.
struct Compound {
  std::vector<Simple> simples;
  Combinator to_left = Combinator::none;  // relation to the compound on its left
};

}  // namespace

struct ComplexSelector {
  // "div > p a" is stored as a, p, div: the to_left of a is descendant, that of p is child and
  // that of div is none.
  std::vector<Compound> compounds;  // right to left
  Specificity specificity;
  // Set by finish when some part cannot match any element, so that matches() can refuse without
  // touching the tree.
  bool never = false;
  std::uint32_t text_begin = 0, text_end = 0;  // in the parsed text
  bool relative = false;                       // its leftmost compound is the :has() anchor
  bool sibling_scoped = false;                 // relative with a sibling combinator at its start
  NameFilter ancestors_exact;                  // see SelectorList::ancestor_names
  NameFilter ancestors_folded;
  bool ancestry_only = false;  // see SelectorList::ancestry_only
};

namespace {

// The result for a top-level list or for the argument of a functional pseudo-class. valid and
// empty are separate matters: an :is() whose items were all dropped has a valid list that matches
// nothing.
struct SelectorListData {
  std::vector<ComplexSelector> selectors;
  bool valid = false;
  Specificity max_specificity;
  bool never = false;          // every selector never matches
  bool ancestry_only = false;  // every selector depends on ancestry alone
};

// ---- Parsing -------------------------------------------------------------------

class SelectorParser {
 public:
  // tokens is the caller's buffer (reused between parses).
  SelectorParser(const std::u16string& text, std::vector<CssToken>& tokens) : text_(text), tokens_(tokens) {
    // Comments are dropped here, so the parsing methods need not expect them between tokens. The
    // end token is kept, so the vector holds at least one entry and token_count cannot go below
    // zero.
    tokens_.clear();
    CssTokenizer tokenizer(text.data(), text.data() + text.size());
    for (;;) {
      CssToken t = tokenizer.next();
      if (t.type == CssTokenType::comment) continue;
      tokens_.push_back(t);
      if (t.type == CssTokenType::eof) break;
    }
  }
  // The tokens of the text, without the end.
  std::size_t token_count() const { return tokens_.size() - 1; }

  // A list over the token range [begin, end); forgiving drops invalid items.
  std::shared_ptr<SelectorListData> list(std::size_t begin, std::size_t end, bool forgiving, bool relative,
                                         int depth) {
    auto data = std::make_shared<SelectorListData>();
    data->valid = true;
    std::size_t start = begin;
    int nesting = 0;
    bool all_never = true;
    // The loop runs one step past the range: at i == end it acts as if a comma stood there, which
    // closes the last item. An empty item, as in "a,,b" or after a trailing comma, makes complex()
    // fail.
    for (std::size_t i = begin; i <= end; ++i) {
      CssTokenType type = i < end ? tokens_[i].type : CssTokenType::eof;
      if (type == CssTokenType::function || type == CssTokenType::left_paren ||
          type == CssTokenType::left_bracket)
        ++nesting;
      if ((type == CssTokenType::right_paren || type == CssTokenType::right_bracket) && nesting > 0)
        --nesting;
      // Commas inside brackets or function arguments belong to the current item: ":is(a, b), c"
      // has two items, not three.
      if (i < end && !(type == CssTokenType::comma && nesting == 0)) continue;
      if (data->selectors.empty()) {
        // An upper bound for the number of items, since nested commas are counted too. Reserving
        // once saves moving the selectors while the vector grows.
        std::size_t commas = 1;
        for (std::size_t k = i; k < end; ++k) commas += tokens_[k].type == CssTokenType::comma;
        data->selectors.reserve(commas);
      }
      ComplexSelector complex;
      bool ok = this->complex(start, i, relative, depth, complex);
      if (ok) {
        all_never = all_never && complex.never;
        // Items dropped from a forgiving list do not count towards the maximum, which is what
        // :is(), :not() and :has() contribute as their own specificity.
        if (data->max_specificity < complex.specificity) data->max_specificity = complex.specificity;
        data->selectors.push_back(std::move(complex));
      } else if (!forgiving) {
        // One bad item makes the whole list invalid, as CSS demands for the selector of a rule:
        // "a, b:foo" matches nothing, not even an "a".
        data->valid = false;
        data->selectors.clear();
        return data;
      }
      start = i + 1;
    }
    // Also true for a list left without items, so an :is() with nothing usable in it counts as
    // never matching.
    data->never = all_never;
    data->ancestry_only = true;
    for (const ComplexSelector& c : data->selectors)
      data->ancestry_only = data->ancestry_only && c.ancestry_only;
    return data;
  }

 private:
  std::u16string value(const CssToken& t) const { return token_value(text_.data(), t); }
  bool is_ws(std::size_t i) const { return tokens_[i].type == CssTokenType::whitespace; }
  bool is_delim(std::size_t i, char16_t c) const {
    return tokens_[i].type == CssTokenType::delim && text_[tokens_[i].start] == c;
  }
  // The index of the token that closes the block opened at i.
  std::size_t close_of(std::size_t i, std::size_t end) const {
    // Counting starts at the opener itself, so the depth returns to zero at its partner. When
    // nothing closes the block the result is end, which the callers take as a syntax error.
    int depth = 0;
    for (std::size_t k = i; k < end; ++k) {
      CssTokenType type = tokens_[k].type;
      if (type == CssTokenType::function || type == CssTokenType::left_paren ||
          type == CssTokenType::left_bracket)
        ++depth;
      if (type == CssTokenType::right_paren || type == CssTokenType::right_bracket) {
        if (--depth == 0) return k;
      }
    }
    return end;
  }

  bool complex(std::size_t begin, std::size_t end, bool relative, int depth, ComplexSelector& out) {
    while (begin < end && is_ws(begin)) ++begin;
    while (end > begin && is_ws(end - 1)) --end;
    if (begin >= end) return false;
    // The range without its outer white space; SelectorList::text cuts the selector out of the
    // text by these two offsets.
    out.text_begin = tokens_[begin].start;
    out.text_end = tokens_[end - 1].end;
    std::vector<Compound> left_to_right;
    std::vector<Combinator> joins;  // joins[k] stands between compounds k and k + 1
    std::size_t i = begin;
    if (relative) {
      // A relative selector gets an extra compound on its far left that matches the :has() subject
      // alone. It is joined by the combinator the text starts with or, without one, as a
      // descendant: ":has(> img)" becomes anchor, child, img.
      Compound anchor;
      Simple s;
      s.kind = Simple::anchor;
      anchor.simples.push_back(s);
      left_to_right.push_back(anchor);
      Combinator first = Combinator::descendant;
      if (i < end && (is_delim(i, u'>') || is_delim(i, u'+') || is_delim(i, u'~')))
        combinator_at(i, end, first);
      joins.push_back(first);
    }
    for (;;) {
      Compound compound;
      if (!this->compound(i, end, depth, compound)) return false;
      left_to_right.push_back(std::move(compound));
      if (left_to_right.size() > kMaxCompounds) return false;
      if (i >= end) break;
      Combinator next = Combinator::none;
      if (!combinator_at(i, end, next)) return false;
      if (i >= end) return false;  // a combinator with nothing after it
      joins.push_back(next);
    }
    // Each join goes to the compound on its right, so that after the reversal below a compound's
    // to_left leads to the compound at the next index.
    for (std::size_t k = 0; k < joins.size(); ++k) left_to_right[k + 1].to_left = joins[k];
    left_to_right.front().to_left = Combinator::none;
    // Pseudo-elements stand only in the last compound.
    for (std::size_t k = 0; k + 1 < left_to_right.size(); ++k)
      for (const Simple& s : left_to_right[k].simples)
        if (s.kind == Simple::pseudo_element) return false;
    // Matching starts at the subject, the rightmost compound, which this puts at index 0.
    std::reverse(left_to_right.begin(), left_to_right.end());
    out.compounds = std::move(left_to_right);
    out.relative = relative;
    if (relative && out.compounds.size() >= 2) {
      // The anchor is now last, and the compound before it holds the combinator that leads to the
      // anchor. has_matches uses the result to choose between descendants and later siblings as
      // candidates.
      Combinator first = out.compounds[out.compounds.size() - 2].to_left;
      out.sibling_scoped = first == Combinator::next_sibling || first == Combinator::subsequent_sibling;
    }
    finish(out);
    return true;
  }

  // Reads white space and a combinator from i; false for a stray token.
  bool combinator_at(std::size_t& i, std::size_t end, Combinator& out) {
    // White space alone is the descendant combinator, but around ">", "+" and "~" it means
    // nothing: "a > b" and "a>b" read the same. On success i stands on the first token of the next
    // compound.
    bool space = false;
    while (i < end && is_ws(i)) {
      ++i;
      space = true;
    }
    if (i < end && (is_delim(i, u'>') || is_delim(i, u'+') || is_delim(i, u'~'))) {
      char16_t c = text_[tokens_[i].start];
      out = c == u'>'   ? Combinator::child
            : c == u'+' ? Combinator::next_sibling
                        : Combinator::subsequent_sibling;
      ++i;
      while (i < end && is_ws(i)) ++i;
      return true;
    }
    if (space) {
      out = Combinator::descendant;
      return true;
    }
    return false;
  }

  bool compound(std::size_t& i, std::size_t end, int depth, Compound& out) {
    std::size_t start = i;
    // Type or universal selector, with an optional namespace prefix.
    if (i < end) {
      Simple type;
      bool has_type = false;
      std::size_t k = i;
      auto read_name = [&](std::size_t at, Simple& s) {
        if (tokens_[at].type == CssTokenType::ident) {
          s.kind = Simple::type;
          s.name = value(tokens_[at]);
          s.lower = ascii_lower(s.name);
          return true;
        }
        if (is_delim(at, u'*')) {
          s.kind = Simple::universal;
          return true;
        }
        return false;
      };
      // The look at the token after the bar keeps "|=" from being read as a namespace prefix.
      if (k + 1 < end && is_delim(k + 1, u'|') && !(k + 2 < end && is_delim(k + 2, u'='))) {
        // prefix|name
        if (is_delim(k, u'*')) {
          if (k + 2 < end && read_name(k + 2, type)) {
            type.any_namespace = true;
            has_type = true;
            i = k + 3;
          } else {
            return false;
          }
        } else if (tokens_[k].type == CssTokenType::ident) {
          return false;  // a declared namespace prefix: not read here
        }
      } else if (is_delim(k, u'|')) {
        if (k + 1 < end && read_name(k + 1, type)) {
          type.any_namespace = false;
          // "|name" asks for an element in no namespace. type_matches refuses it outright, and
          // finish marks such a selector as never matching.
          type.no_namespace = true;
          has_type = true;
          i = k + 2;
        } else {
          return false;
        }
      } else if (read_name(k, type)) {
        has_type = true;
        i = k + 1;
      }
      if (has_type) out.simples.push_back(std::move(type));
    }
    // Once a pseudo-element has been read, only pseudo-classes may follow it: "a::before:hover"
    // passes, "a::before.x" does not.
    bool after_pseudo_element = false;
    while (i < end && !is_ws(i) && !is_delim(i, u'>') && !is_delim(i, u'+') && !is_delim(i, u'~')) {
      const CssToken& t = tokens_[i];
      Simple s;
      if (t.type == CssTokenType::hash) {
        // A hash that is no identifier, as in "#1a", can be a colour but not an id selector.
        if (!(t.flags & token_flag_id) || after_pseudo_element) return false;
        s.kind = Simple::id;
        s.value = value(t);
        ++i;
      } else if (is_delim(i, u'.')) {
        if (i + 1 >= end || tokens_[i + 1].type != CssTokenType::ident || after_pseudo_element) return false;
        s.kind = Simple::class_name;
        s.value = value(tokens_[i + 1]);
        i += 2;
      } else if (t.type == CssTokenType::left_bracket) {
        std::size_t close = close_of(i, end);
        if (close >= end || after_pseudo_element) return false;
        if (!attribute(i + 1, close, s)) return false;
        i = close + 1;
      } else if (t.type == CssTokenType::colon) {
        bool element = i + 1 < end && tokens_[i + 1].type == CssTokenType::colon;
        std::size_t at = element ? i + 2 : i + 1;
        if (at >= end) return false;
        if (!pseudo(at, end, element, after_pseudo_element, depth, s)) return false;
        if (s.kind == Simple::pseudo_element) after_pseudo_element = true;
        // pseudo() has moved at past the name or, for a function, past its closing bracket.
        i = at;
      } else {
        return false;
      }
      out.simples.push_back(std::move(s));
    }
    // Fails when nothing was read, which is how the empty left side of "> a" is caught outside
    // :has().
    return i > start;
  }

  bool attribute(std::size_t i, std::size_t end, Simple& s) {
    s.kind = Simple::attribute;
    while (i < end && is_ws(i)) ++i;
    // [*|name], [|name] and [name]
    if (i + 1 < end && is_delim(i, u'*') && is_delim(i + 1, u'|'))
      i += 2;
    else if (i < end && is_delim(i, u'|'))
      ++i;
    // A "*|" or "|" before the name has been read past and is not stored, so "[*|x]" and "[|x]"
    // match as "[x]" does. With a named prefix the bar is met after this name and the selector is
    // refused below.
    if (i >= end || tokens_[i].type != CssTokenType::ident) return false;
    s.name = value(tokens_[i]);
    s.lower = ascii_lower(s.name);
    ++i;
    while (i < end && is_ws(i)) ++i;
    // A bare name: op stays 0, which asks for nothing more than the attribute's presence.
    if (i >= end) return true;
    if (is_delim(i, u'=')) {
      s.op = u'=';
      ++i;
    } else if (i + 1 < end && tokens_[i].type == CssTokenType::delim && is_delim(i + 1, u'=')) {
      // An operator such as "~=" arrives as two delimiters; the first one is kept in op.
      char16_t c = text_[tokens_[i].start];
      if (c != u'~' && c != u'|' && c != u'^' && c != u'$' && c != u'*') return false;
      s.op = c;
      i += 2;
    } else {
      return false;
    }
    while (i < end && is_ws(i)) ++i;
    if (i >= end || (tokens_[i].type != CssTokenType::ident && tokens_[i].type != CssTokenType::string))
      return false;
    s.value = value(tokens_[i]);
    s.value_lower = ascii_lower(s.value);
    ++i;
    while (i < end && is_ws(i)) ++i;
    if (i < end) {
      // What follows the value can only be a case flag: "[x=a i]" compares without regard to case,
      // "[x=a s]" with it.
      if (tokens_[i].type != CssTokenType::ident) return false;
      std::u16string flag = ascii_lower(value(tokens_[i]));
      if (flag != u"i" && flag != u"s") return false;
      s.flag = flag[0];
      ++i;
      while (i < end && is_ws(i)) ++i;
    }
    return i == end;
  }

  // Reads the An+B notation without regard to case or white space. "2n+1" gives a = 2 and b = 1,
  // "-n + 3" gives -1 and 3, "n" gives 1 and 0, and a plain "5" gives 0 and 5, which is the fifth
  // position alone.
  bool an_plus_b(const std::u16string& raw, int& a, int& b) {
    std::u16string t;
    for (char16_t c : raw)
      if (!is_space(c)) t.push_back(lower_unit(c));
    // The two keywords must come before the search for "n", because "even" contains one.
    if (t == u"odd") {
      a = 2, b = 1;
      return true;
    }
    if (t == u"even") {
      a = 2, b = 0;
      return true;
    }
    std::size_t n = t.find(u'n');
    auto number = [](const std::u16string& s, int& out) {
      if (s.empty()) return false;
      std::size_t i = 0;
      bool negative = false;
      if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
        i = 1;
      }
      if (i >= s.size()) return false;
      long v = 0;
      for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return false;
        v = v * 10 + (s[i] - u'0');
        if (v > 1000000000L) v = 1000000000L;
      }
      out = static_cast<int>(negative ? -v : v);
      return true;
    };
    if (n == std::u16string::npos) {
      a = 0;
      return number(t, b);
    }
    std::u16string before = t.substr(0, n);
    if (before.empty() || before == u"+")
      a = 1;
    else if (before == u"-")
      a = -1;
    else if (!number(before, a))
      return false;
    std::u16string after = t.substr(n + 1);
    if (after.empty()) {
      b = 0;
      return true;
    }
    // The second number needs its sign: "2n1" is invalid.
    if (after[0] != u'+' && after[0] != u'-') return false;
    if (after.size() > 1 && (after[1] == u'+' || after[1] == u'-')) return false;
    return number(after, b);
  }

  // On entry i stands on the name after the colons; after success it is past the name or past the
  // closing bracket. An unknown name returns false, which makes the selector around it invalid.
  bool pseudo(std::size_t& i, std::size_t end, bool element_syntax, bool after_pseudo_element, int depth,
              Simple& s) {
    const CssToken& t = tokens_[i];
    std::u16string name = ascii_lower(value(t));
    if (t.type == CssTokenType::ident) {
      ++i;
      // These four may be written with a single colon, as CSS 2 had them, and become
      // pseudo-elements either way.
      static const char16_t* const kLegacyElements[] = {u"before", u"after", u"first-line", u"first-letter"};
      bool legacy = false;
      for (const char16_t* e : kLegacyElements) legacy = legacy || name == e;
      if (element_syntax || legacy) {
        if (after_pseudo_element) return false;
        s.kind = Simple::pseudo_element;
        return known_pseudo_element(name);
      }
      s.kind = Simple::pseudo;
      if (after_pseudo_element) {
        // Only states of the pseudo-element itself follow it.
        s.which = Pseudo::never;
        return name == u"hover" || name == u"active" || name == u"focus" || name == u"window-inactive" ||
               name == u"horizontal" || name == u"vertical" || name == u"decrement" || name == u"increment" ||
               name == u"start" || name == u"end" || name == u"double-button" || name == u"single-button" ||
               name == u"no-button" || name == u"corner-present";
      }
      return simple_pseudo(name, s);
    }
    if (t.type != CssTokenType::function) return false;
    std::size_t close = close_of(i, end);
    if (close >= end) return false;
    std::size_t inner_begin = i + 1, inner_end = close;
    i = close + 1;
    if (element_syntax) {
      if (after_pseudo_element) return false;
      s.kind = Simple::pseudo_element;
      // Accepted so that the list around them stays valid. The argument is not read, and finish
      // marks the selector as never matching, since a pseudo-element is no node of the tree.
      return name == u"part" || name == u"slotted" || name == u"highlight" || name == u"cue" ||
             name == u"view-transition-group" || name == u"view-transition-image-pair" ||
             name == u"view-transition-old" || name == u"view-transition-new" || name == u"picker";
    }
    if (after_pseudo_element) return false;
    s.kind = Simple::pseudo;
    if (depth >= kMaxSelectorNesting) return false;
    if (name == u"is" || name == u"where" || name == u"-webkit-any" || name == u"matches") {
      s.which = name == u"where" ? Pseudo::where : Pseudo::is;
      // The one place that asks for a forgiving list: invalid items vanish, and the pseudo-class
      // is accepted even when no item is left.
      s.argument = list(inner_begin, inner_end, true, false, depth + 1);
      return true;
    }
    if (name == u"not") {
      s.which = Pseudo::not_;
      // Not forgiving, unlike :is(): a single bad item in the argument makes the whole selector
      // invalid.
      s.argument = list(inner_begin, inner_end, false, false, depth + 1);
      return s.argument->valid && !s.argument->selectors.empty();
    }
    if (name == u"has") {
      s.which = Pseudo::has;
      // Each item is parsed as relative and so gets the anchor compound for the element that
      // :has() is tested on.
      s.argument = list(inner_begin, inner_end, false, true, depth + 1);
      if (!s.argument->valid || s.argument->selectors.empty()) return false;
      // :has() does not nest, and names no pseudo-element.
      for (const ComplexSelector& c : s.argument->selectors)
        for (const Compound& compound : c.compounds)
          for (const Simple& simple : compound.simples)
            if (simple.kind == Simple::pseudo_element ||
                (simple.kind == Simple::pseudo && simple.which == Pseudo::has))
              return false;
      return true;
    }
    if (name == u"nth-child" || name == u"nth-last-child" || name == u"nth-of-type" ||
        name == u"nth-last-of-type") {
      s.which = name == u"nth-child"        ? Pseudo::nth_child
                : name == u"nth-last-child" ? Pseudo::nth_last_child
                : name == u"nth-of-type"    ? Pseudo::nth_of_type
                                            : Pseudo::nth_last_of_type;
      // "An+B", or for the child forms "An+B of S".
      std::size_t of = inner_end;
      // Splits "2n+1 of .a, .b" at the first "of". Without one, of stays at the end of the
      // argument and all of it is read as An+B; with nothing before it, raw stays empty and
      // an_plus_b refuses it.
      for (std::size_t k = inner_begin; k < inner_end; ++k)
        if (tokens_[k].type == CssTokenType::ident && ascii_lower(value(tokens_[k])) == u"of") {
          of = k;
          break;
        }
      std::u16string raw;
      if (of > inner_begin)
        raw = text_.substr(tokens_[inner_begin].start, tokens_[of - 1].end - tokens_[inner_begin].start);
      if (!an_plus_b(raw, s.a, s.b)) return false;
      if (of < inner_end) {
        // The of-type forms already count by name and take no selector of their own.
        if (s.which != Pseudo::nth_child && s.which != Pseudo::nth_last_child) return false;
        s.argument = list(of + 1, inner_end, false, false, depth + 1);
        if (!s.argument->valid || s.argument->selectors.empty()) return false;
      }
      return true;
    }
    if (name == u"lang") {
      s.which = Pseudo::lang;
      for (std::size_t k = inner_begin; k < inner_end; ++k) {
        CssTokenType type = tokens_[k].type;
        if (type == CssTokenType::whitespace || type == CssTokenType::comma) continue;
        if (type != CssTokenType::ident && type != CssTokenType::string) return false;
        // Lowered once here; lang_matches lowers the element's value, so the two can be compared
        // directly.
        s.languages.push_back(ascii_lower(value(tokens_[k])));
      }
      return !s.languages.empty();
    }
    if (name == u"dir") {
      s.which = Pseudo::never;
      return true;
    }
    return false;
  }

  static bool known_pseudo_element(const std::u16string& name) {
    static const char16_t* const kNames[] = {u"before",        u"after",           u"first-line",
                                             u"first-letter",  u"marker",          u"placeholder",
                                             u"selection",     u"backdrop",        u"file-selector-button",
                                             u"grammar-error", u"spelling-error",  u"target-text",
                                             u"cue",           u"details-content", u"checkmark",
                                             u"picker-icon",   u"view-transition", u"thumb",
                                             u"track",         u"scroll-marker"};
    for (const char16_t* n : kNames)
      if (name == n) return true;
    // The engines' own parts of controls.
    return name.compare(0, 8, u"-webkit-") == 0;
  }

  static bool simple_pseudo(const std::u16string& name, Simple& s) {
    // A name missing from this table makes the whole selector list invalid. That is why states the
    // document cannot tell are listed too: with "hover" known, "a, a:hover" still matches links
    // through its first item.
    static const std::pair<const char16_t*, Pseudo> kNames[] = {
        {u"root", Pseudo::root},
        {u"empty", Pseudo::empty},
        {u"first-child", Pseudo::first_child},
        {u"last-child", Pseudo::last_child},
        {u"only-child", Pseudo::only_child},
        {u"first-of-type", Pseudo::first_of_type},
        {u"last-of-type", Pseudo::last_of_type},
        {u"only-of-type", Pseudo::only_of_type},
        {u"link", Pseudo::link},
        {u"any-link", Pseudo::link},
        {u"-webkit-any-link", Pseudo::link},
        {u"checked", Pseudo::checked},
        {u"disabled", Pseudo::disabled},
        {u"enabled", Pseudo::enabled},
        {u"required", Pseudo::required},
        {u"optional", Pseudo::optional},
        {u"read-only", Pseudo::read_only},
        {u"read-write", Pseudo::read_write},
        {u"default", Pseudo::default_},
        {u"placeholder-shown", Pseudo::placeholder_shown},
        {u"valid", Pseudo::valid},
        {u"invalid", Pseudo::invalid},
        {u"in-range", Pseudo::in_range},
        {u"out-of-range", Pseudo::out_of_range},
        {u"indeterminate", Pseudo::indeterminate},
        {u"defined", Pseudo::defined},
        {u"scope", Pseudo::scope},
        // Pointer, focus, history, target, media and window states.
        {u"hover", Pseudo::never},
        {u"active", Pseudo::never},
        {u"focus", Pseudo::never},
        {u"focus-visible", Pseudo::never},
        {u"focus-within", Pseudo::never},
        {u"visited", Pseudo::never},
        {u"target", Pseudo::never},
        {u"target-within", Pseudo::never},
        {u"current", Pseudo::never},
        {u"past", Pseudo::never},
        {u"future", Pseudo::never},
        {u"playing", Pseudo::never},
        {u"paused", Pseudo::never},
        {u"seeking", Pseudo::never},
        {u"buffering", Pseudo::never},
        {u"stalled", Pseudo::never},
        {u"muted", Pseudo::never},
        {u"volume-locked", Pseudo::never},
        {u"fullscreen", Pseudo::never},
        {u"-webkit-full-screen", Pseudo::never},
        {u"-webkit-full-screen-document", Pseudo::never},
        {u"-webkit-full-screen-ancestor", Pseudo::never},
        {u"-webkit-animating-full-screen-transition", Pseudo::never},
        {u"modal", Pseudo::never},
        {u"popover-open", Pseudo::never},
        {u"picture-in-picture", Pseudo::never},
        {u"autofill", Pseudo::never},
        {u"-webkit-autofill", Pseudo::never},
        {u"-webkit-autofill-strong-password", Pseudo::never},
        {u"-webkit-autofill-strong-password-viewable", Pseudo::never},
        {u"-webkit-autofill-and-obscured", Pseudo::never},
        {u"-webkit-drag", Pseudo::never},
        {u"user-invalid", Pseudo::never},
        {u"user-valid", Pseudo::never},
        {u"window-inactive", Pseudo::never},
        {u"open", Pseudo::never},
        {u"closed", Pseudo::never},
        {u"state", Pseudo::never},
    };
    for (const auto& entry : kNames)
      if (name == entry.first) {
        s.which = entry.second;
        return true;
      }
    return false;
  }

  // :where() adds nothing, while :is(), :not() and :has() add the highest specificity of their
  // argument and nothing for themselves. "a.b:not(#c, d)" comes to one id, one class and one type.
  // States such as :hover count as a class even though they match nothing.
  static Specificity specificity_of(const Compound& compound) {
    std::uint32_t ids = 0, classes = 0, types = 0;
    Specificity extra;
    for (const Simple& s : compound.simples) {
      switch (s.kind) {
        case Simple::type:
        case Simple::pseudo_element:
          ++types;
          break;
        case Simple::id:
          ++ids;
          break;
        case Simple::class_name:
        case Simple::attribute:
          ++classes;
          break;
        case Simple::pseudo:
          if (s.which == Pseudo::where) break;
          if (s.which == Pseudo::is || s.which == Pseudo::not_ || s.which == Pseudo::has) {
            extra = extra + s.argument->max_specificity;
            break;
          }
          ++classes;
          // The nth forms with "of S" count as a pseudo-class plus S: ":nth-child(2 of #x)" is one
          // id and one class.
          if (s.argument) extra = extra + s.argument->max_specificity;
          break;
        case Simple::universal:
        case Simple::anchor:
          break;
      }
    }
    return Specificity::of(ids, classes, types) + extra;
  }

  // Whether a selector reads nothing but the element's and its ancestors'
  // names, namespaces, ids, classes and attributes, and whether the element
  // is the root.
  static bool ancestry_only(const ComplexSelector& c) {
    if (c.relative) return false;
    for (const Compound& compound : c.compounds) {
      if (compound.to_left == Combinator::next_sibling || compound.to_left == Combinator::subsequent_sibling)
        return false;
      for (const Simple& s : compound.simples) {
        if (s.kind == Simple::anchor) return false;
        if (s.kind != Simple::pseudo) continue;
        // Pseudo-classes not listed are refused by the default, among them those that look at
        // siblings, children or text. A value newly added to Pseudo therefore starts out refused,
        // and belongs in the list only if it reads nothing beyond the element and its ancestors.
        switch (s.which) {
          case Pseudo::root:
          case Pseudo::scope:
          case Pseudo::link:
          case Pseudo::required:
          case Pseudo::optional:
          case Pseudo::defined:
          case Pseudo::never:
            break;
          case Pseudo::not_:
          case Pseudo::is:
          case Pseudo::where:
            // The argument's flag is ready by now, because list() completes an inner list before
            // the selector around it is finished.
            if (!s.argument->ancestry_only) return false;
            break;
          default:
            return false;
        }
      }
    }
    return true;
  }

  // Runs last in complex(), when the compounds are in their final order. One part that cannot
  // match is enough for never, as a compound needs all its parts. An argument of :not() that never
  // matches has the opposite effect, so it is not tested: ":not(:hover)" matches every element.
  static void finish(ComplexSelector& c) {
    Specificity total;
    bool never = false;
    for (const Compound& compound : c.compounds) {
      total = total + specificity_of(compound);
      for (const Simple& s : compound.simples) {
        if (s.kind == Simple::pseudo_element) never = true;
        if (s.kind == Simple::pseudo && s.which == Pseudo::never) never = true;
        if (s.kind == Simple::pseudo && (s.which == Pseudo::is || s.which == Pseudo::where) &&
            (s.argument->selectors.empty() || s.argument->never))
          never = true;
        if (s.kind == Simple::type && s.no_namespace) never = true;
      }
    }
    c.specificity = total;
    c.never = never;
    c.ancestry_only = ancestry_only(c);
    // Names of the compounds reached from the subject through child and
    // descendant combinators alone: those stand on ancestors.
    for (std::size_t i = 1; i < c.compounds.size(); ++i) {
      // In ".nav li + li a" the join of "a" is a descendant one and adds "li"; the next join is
      // "+", where the walk stops. Names further left are left out, which only makes the filter
      // weaker and cannot cost a match.
      Combinator join = c.compounds[i - 1].to_left;
      if (join != Combinator::child && join != Combinator::descendant) break;
      for (const Simple& s : c.compounds[i].simples) {
        if (s.kind == Simple::type && !s.no_namespace) {
          // Type names go into both filters in lower case. Ids and classes are folded only in the
          // second, meant for quirks documents, where their case does not count.
          c.ancestors_exact.add(s.lower);
          c.ancestors_folded.add(s.lower);
        } else if (s.kind == Simple::id || s.kind == Simple::class_name) {
          c.ancestors_exact.add(s.value);
          c.ancestors_folded.add(s.value, true);
        }
      }
    }
  }

  const std::u16string& text_;
  std::vector<CssToken>& tokens_;
};

// ---- Matching --------------------------------------------------------------------

struct SelectorMatcher {
  ElementCache& cache;
  const html::HtmlNode* anchor = nullptr;  // the :has() subject while a relative selector is matched
  const html::HtmlNode* scope = nullptr;   // the scoping root :scope matches; null: the root element
  int depth = 0;

  bool quirks(const html::HtmlNode* e) const { return e->document_mode() == html::DocumentMode::quirks; }

  bool type_matches(const Simple& s, const html::HtmlNode* e) {
    if (s.no_namespace) return false;
    // HTML names are compared with the lowered selector, others exactly as written:
    // "foreignobject" does not match an SVG "foreignObject".
    if (html_element(e)) return e->name().size() == s.lower.size() && equal(e->name(), s.lower);
    return equal(e->name(), s.name);
  }

  bool attribute_matches(const Simple& s, const html::HtmlNode* e) {
    bool html = html_element(e);
    const tools::module_wstring* found = nullptr;
    std::u16string attribute_name;
    for (const html::HtmlAttribute& a : e->attributes()) {
      // On HTML elements the case of an attribute name is ignored; elsewhere it counts, as in
      // "[viewBox]" for SVG. The first attribute that fits is the one whose value is compared.
      if (html ? equal_ci(a.name, s.lower) : equal(a.name, s.name)) {
        found = &a.value;
        break;
      }
    }
    if (!found) return false;
    if (s.op == 0) return true;
    // An explicit flag wins. Without one, HTML elements compare the values of the listed
    // attributes without regard to case: "[type=TEXT]" matches type="text", while "[type=TEXT s]"
    // does not.
    bool insensitive = s.flag == u'i' || (s.flag == 0 && html && case_insensitive_attribute(s.lower));
    std::u16string v(found->data(), found->size());
    const std::u16string& want = insensitive ? s.value_lower : s.value;
    if (insensitive) v = ascii_lower(v);
    switch (s.op) {
      case u'=':
        return v == want;
      case u'~': {
        // "~=" looks for one word of a list, and a word can be neither empty nor hold white space.
        if (want.empty()) return false;
        for (char16_t c : want)
          if (is_space(c)) return false;
        std::size_t i = 0;
        while (i < v.size()) {
          while (i < v.size() && is_space(v[i])) ++i;
          std::size_t start = i;
          while (i < v.size() && !is_space(v[i])) ++i;
          // Whole words count, not parts: "btn" is not found in "btn-large wide".
          if (i > start && v.compare(start, i - start, want) == 0 && i - start == want.size()) return true;
        }
        return false;
      }
      case u'|':
        // "en" matches "en" and "en-US" but not "english", because a hyphen has to follow.
        return v == want ||
               (v.size() > want.size() && v.compare(0, want.size(), want) == 0 && v[want.size()] == u'-');
      case u'^':
        // An empty text would be found in every value, but CSS has it match nothing; the same
        // holds for "$=" and "*=" below.
        return !want.empty() && v.compare(0, want.size(), want) == 0;
      case u'$':
        return !want.empty() && v.size() >= want.size() &&
               v.compare(v.size() - want.size(), want.size(), want) == 0;
      case u'*':
        return !want.empty() && v.find(want) != std::u16string::npos;
    }
    return false;
  }

  bool nth(int a, int b, int position) {
    // position is 1-based: is there n >= 0 with a*n + b == position?
    if (a == 0) return position == b;
    // a is not 0 from here on, so the remainder and the division are defined.
    long diff = static_cast<long>(position) - b;
    if (diff % a != 0) return false;
    // For 2n+1 at position 3 the difference is 2 and the quotient 1, a match. For -n+3 at position
    // 5 the difference is 2 and the quotient -2, and n may not be negative.
    return diff / a >= 0;
  }

  bool same_type(const html::HtmlNode* a, const html::HtmlNode* b) {
    return a->element_namespace() == b->element_namespace() && a->name() == b->name();
  }

  int position(const html::HtmlNode* e, bool from_end, bool of_type, const SelectorListData* of) {
    const html::HtmlNode* p = e->parent();
    if (!p) return 1;
    // The element itself is the 1; siblings before it are added or, with from_end, those after it.
    // of_type counts siblings of the same name and namespace, and of counts those that match the
    // list, for which the caller must have tested the element itself. In p, div, p, p the last p
    // has position 3 of its type.
    int count = 1;
    const auto& children = p->children();
    if (!from_end) {
      for (std::uint32_t i = 0; i < e->index(); ++i) {
        const html::HtmlNode* c = children[i];
        if (!is_element(c)) continue;
        if (of_type && !same_type(c, e)) continue;
        if (of && !list_matches(*of, c)) continue;
        ++count;
      }
    } else {
      for (std::uint32_t i = e->index() + 1; i < children.size(); ++i) {
        const html::HtmlNode* c = children[i];
        if (!is_element(c)) continue;
        if (of_type && !same_type(c, e)) continue;
        if (of && !list_matches(*of, c)) continue;
        ++count;
      }
    }
    return count;
  }

  bool lang_matches(const Simple& s, const html::HtmlNode* e) {
    const tools::module_wstring* lang = nullptr;
    // The nearest element with a language attribute decides, even when the value is empty. On one
    // element xml:lang comes before lang.
    for (const html::HtmlNode* p = e; p && !lang; p = parent_element(p)) {
      lang = attribute_of(p, u"xml:lang");
      if (!lang) lang = attribute_of(p, u"lang");
    }
    if (!lang) return false;
    std::u16string value = ascii_lower(std::u16string(lang->data(), lang->size()));
    for (const std::u16string& range : s.languages) {
      if (range == u"*") {
        // "*" asks for some language, so an empty lang attribute fails it.
        if (!value.empty()) return true;
        continue;
      }
      if (range.compare(0, 2, u"*-") == 0) {
        // "*-CH": any primary tag followed by the rest.
        std::u16string rest = range.substr(1);
        if (value.find(rest) != std::u16string::npos) return true;
        continue;
      }
      if (value == range) return true;
      // A range also covers longer tags that go on with a hyphen: "en" matches "en-gb" but not
      // "eng".
      if (value.size() > range.size() && value.compare(0, range.size(), range) == 0 &&
          value[range.size()] == u'-')
        return true;
    }
    return false;
  }

  bool is_empty(const html::HtmlNode* e) {
    // had_white_space() rules the element out before its children are looked at. Below, elements
    // and non-empty text count as content; other nodes, such as comments, leave the element empty.
    if (e->had_white_space()) return false;
    for (const html::HtmlNode* c : e->children()) {
      int k = c->kind();
      if (k == html::node_kind::element) return false;
      if ((k == html::node_kind::text || k == html::node_kind::multiline_text) && !c->text().empty())
        return false;
    }
    return true;
  }

  bool pseudo_matches(const Simple& s, const html::HtmlNode* e) {
    switch (s.which) {
      case Pseudo::scope:
        // With a scope set, :scope is that very element; otherwise it means the same as :root, the
        // element directly under the document.
        if (scope) return e == scope;
        return e->parent() && e->parent()->kind() == html::node_kind::document;
      case Pseudo::root:
        return e->parent() && e->parent()->kind() == html::node_kind::document;
      case Pseudo::empty:
        return is_empty(e);
      case Pseudo::first_child:
        return previous_element(e) == nullptr && parent_element(e);
      case Pseudo::last_child:
        return next_element(e) == nullptr && parent_element(e);
      case Pseudo::only_child:
        return previous_element(e) == nullptr && next_element(e) == nullptr && parent_element(e);
      case Pseudo::first_of_type:
        return parent_element(e) && position(e, false, true, nullptr) == 1;
      case Pseudo::last_of_type:
        return parent_element(e) && position(e, true, true, nullptr) == 1;
      case Pseudo::only_of_type:
        return parent_element(e) && position(e, false, true, nullptr) == 1 &&
               position(e, true, true, nullptr) == 1;
      case Pseudo::nth_child:
      case Pseudo::nth_last_child:
        if (!parent_element(e)) return false;
        // With "of S" an element outside S is not counted at all, so it is refused before its
        // position is worked out.
        if (s.argument && !list_matches(*s.argument, e)) return false;
        return nth(s.a, s.b, position(e, s.which == Pseudo::nth_last_child, false, s.argument.get()));
      case Pseudo::nth_of_type:
      case Pseudo::nth_last_of_type:
        if (!parent_element(e)) return false;
        return nth(s.a, s.b, position(e, s.which == Pseudo::nth_last_of_type, true, nullptr));
      case Pseudo::not_:
        return !list_matches(*s.argument, e);
      case Pseudo::is:
      case Pseudo::where:
        return list_matches(*s.argument, e);
      case Pseudo::has:
        return has_matches(*s.argument, e);
      case Pseudo::lang:
        return lang_matches(s, e);
      case Pseudo::link:
        return (named(e, u"a") || named(e, u"area")) && has_attribute(e, u"href");
      case Pseudo::checked:
        return is_checked(e);
      case Pseudo::disabled:
        // Elements that are no form controls match neither :disabled nor :enabled.
        return is_form_control(e) && is_disabled(e);
      case Pseudo::enabled:
        return is_form_control(e) && !is_disabled(e);
      case Pseudo::required:
        return supports_required(e) && has_attribute(e, u"required");
      case Pseudo::optional:
        return (named(e, u"input") || named(e, u"select") || named(e, u"textarea")) &&
               !(supports_required(e) && has_attribute(e, u"required"));
      case Pseudo::read_write:
        return mutable_text_control(e) || editable(e);
      case Pseudo::read_only:
        // The exact opposite of :read-write, so ordinary elements such as a paragraph match it
        // too.
        return !(mutable_text_control(e) || editable(e));
      case Pseudo::default_:
        if (named(e, u"option")) return has_attribute(e, u"selected");
        if (named(e, u"input")) {
          std::u16string t = input_type(e);
          if (t == u"checkbox" || t == u"radio") return has_attribute(e, u"checked");
        }
        return false;
      case Pseudo::placeholder_shown: {
        if (!(named(e, u"input") || named(e, u"textarea"))) return false;
        const tools::module_wstring* placeholder = attribute_of(e, u"placeholder");
        if (!placeholder || placeholder->empty()) return false;
        if (named(e, u"textarea")) return text_content(e).empty();
        const tools::module_wstring* v = attribute_of(e, u"value");
        return !v || v->empty();
      }
      case Pseudo::valid:
        return validation_candidate(e) && !value_missing(e);
      case Pseudo::invalid:
        return validation_candidate(e) && value_missing(e);
      case Pseudo::in_range:
      case Pseudo::out_of_range: {
        if (!named(e, u"input")) return false;
        std::u16string t = input_type(e);
        if (t != u"number" && t != u"range") return false;
        double value = 0, min = 0, max = 0;
        if (!parse_number_attribute(e, u"value", value)) return s.which == Pseudo::in_range;
        // A missing or unreadable bound makes its half of the test false and so sets no limit: a
        // value of 7 is out of range with max="5" but not with max="x".
        bool out = (parse_number_attribute(e, u"min", min) && value < min) ||
                   (parse_number_attribute(e, u"max", max) && value > max);
        return s.which == Pseudo::out_of_range ? out : !out;
      }
      case Pseudo::indeterminate:
        if (named(e, u"progress")) return !has_attribute(e, u"value");
        return false;
      case Pseudo::defined:
        // An HTML name with a hyphen is that of a custom element, which the document alone does
        // not define. Elements of other namespaces count as defined.
        return !html_element(e) || e->name().find(u'-') == tools::module_wstring::npos;
      case Pseudo::never:
        return false;
    }
    return false;
  }

  bool simple_matches(const Simple& s, const html::HtmlNode* e) {
    switch (s.kind) {
      case Simple::type:
        return type_matches(s, e);
      case Simple::universal:
        return !s.no_namespace;
      case Simple::id: {
        // The cached entry already holds the id and whether the document is in quirks mode, in
        // which ids and classes are compared without regard to case.
        const ElementData& d = cache.data(e);
        if (!d.has_id) return false;
        return d.quirks ? equal_ci(d.id, s.value) : d.id == s.value;
      }
      case Simple::class_name: {
        const ElementData& d = cache.data(e);
        for (std::uint32_t i = d.class_begin; i < d.class_begin + d.class_count; ++i) {
          std::u16string_view c = cache.class_at(i);
          if (d.quirks ? equal_ci(c, s.value) : c == s.value) return true;
        }
        return false;
      }
      case Simple::attribute:
        return attribute_matches(s, e);
      case Simple::pseudo:
        return pseudo_matches(s, e);
      case Simple::pseudo_element:
        return false;
      case Simple::anchor:
        // has_matches sets anchor; while it is null this part matches nothing.
        return e == anchor;
    }
    return false;
  }

  bool compound_matches(const Compound& c, const html::HtmlNode* e) {
    for (const Simple& s : c.simples)
      if (!simple_matches(s, e)) return false;
    return true;
  }

  // i is the compound that e itself has to match. On success the search goes on with i + 1, the
  // next one to the left, among the relatives that the combinator allows. For ".a > .b .c" each
  // ancestor of the .c element is tried as .b until one has .a for its parent; a failure further
  // left thus sends the walk on upwards instead of ending it.
  bool complex_matches(const ComplexSelector& c, std::size_t i, const html::HtmlNode* e) {
    if (!compound_matches(c.compounds[i], e)) return false;
    if (i + 1 == c.compounds.size()) return true;
    switch (c.compounds[i].to_left) {
      case Combinator::child: {
        const html::HtmlNode* p = parent_element(e);
        return p && complex_matches(c, i + 1, p);
      }
      case Combinator::descendant:
        for (const html::HtmlNode* p = parent_element(e); p; p = parent_element(p)) {
          if (complex_matches(c, i + 1, p)) return true;
          // The anchor of a relative selector is the nearest that can count.
          if (c.relative && i + 2 == c.compounds.size() && p == anchor) return false;
        }
        return false;
      case Combinator::next_sibling: {
        const html::HtmlNode* s = previous_element(e);
        return s && complex_matches(c, i + 1, s);
      }
      case Combinator::subsequent_sibling:
        for (const html::HtmlNode* s = previous_element(e); s; s = previous_element(s))
          if (complex_matches(c, i + 1, s)) return true;
        return false;
      case Combinator::none:
        return true;
    }
    return false;
  }

  bool matches(const ComplexSelector& c, const html::HtmlNode* e) {
    if (c.never) return false;
    // A cheap refusal: when a name the selector needs on an ancestor is missing from the element's
    // filter, no walk is needed. Passing proves nothing, as different names can share a bit, so
    // complex_matches still has the last word. The mode of the document picks the filter that was
    // folded in the same way as the element's.
    if (!c.ancestors_exact.empty()) {
      const ElementData& d = cache.data(e);
      if (!d.ancestors.may_contain(d.quirks ? c.ancestors_folded : c.ancestors_exact)) return false;
    }
    return complex_matches(c, 0, e);
  }

  bool list_matches(const SelectorListData& list, const html::HtmlNode* e) {
    for (const ComplexSelector& c : list.selectors)
      if (matches(c, e)) return true;
    return false;
  }

  bool has_matches(const SelectorListData& list, const html::HtmlNode* e) {
    // The former anchor is put back at the end, so that a match under way for another subject goes
    // on with its own.
    const html::HtmlNode* saved = anchor;
    anchor = e;
    bool found = false;
    for (const ComplexSelector& c : list.selectors) {
      // Candidates: the subject's descendants, or for a selector that starts
      // with a sibling combinator its later siblings and their descendants.
      std::vector<const html::HtmlNode*> stack;
      if (c.sibling_scoped) {
        // Collected from the nearest sibling outwards and then reversed, so that the stack gives
        // back the nearest one first.
        for (const html::HtmlNode* s = next_element(e); s; s = next_element(s)) stack.push_back(s);
        std::reverse(stack.begin(), stack.end());
      } else {
        for (auto it = e->children().rbegin(); it != e->children().rend(); ++it)
          if (is_element(*it)) stack.push_back(*it);
      }
      while (!stack.empty() && !found) {
        const html::HtmlNode* n = stack.back();
        stack.pop_back();
        // Each candidate is tried as the rightmost compound, and the walk to the left must then
        // end at the anchor. For "section:has(> h2)" all descendants are tried, but an h2 passes
        // only if its parent is the section. The first hit ends the search.
        if (complex_matches(c, 0, n)) found = true;
        for (auto it = n->children().rbegin(); it != n->children().rend(); ++it)
          if (is_element(*it)) stack.push_back(*it);
      }
      if (found) break;
    }
    anchor = saved;
    return found;
  }
};

}  // namespace

struct SelectorData {
  // SelectorList::text cuts single selectors out of this copy, so it has to stay as it was when it
  // was parsed.
  std::u16string text;  // what was parsed
  std::shared_ptr<SelectorListData> list;
  // Filled for a valid list only, with the same indexes as the selectors.
  std::vector<SelectorList::Key> keys;  // by selector
};

Specificity Specificity::of(std::uint32_t ids, std::uint32_t classes, std::uint32_t types) {
  Specificity s;
  // Ten bits for each count with ids on top, so comparing the packed numbers compares ids first,
  // then classes, then types. The cap at 1023 stops a count from carrying into the field above it.
  // One id, two classes and one type give 1048576 + 2048 + 1 = 1050625.
  s.value = (std::min<std::uint32_t>(ids, 1023) << 20) | (std::min<std::uint32_t>(classes, 1023) << 10) |
            std::min<std::uint32_t>(types, 1023);
  return s;
}

Specificity Specificity::operator+(Specificity other) const {
  // Adding the packed values directly could carry from one field into the next; going through of()
  // caps each count anew.
  return of(ids() + other.ids(), classes() + other.classes(), types() + other.types());
}

unsigned NameFilter::bit_of(std::u16string_view name, bool fold) {
  // An FNV-1a hash over UTF-16 units, reduced to a bit number from 0 to 255. With fold, "Nav" and
  // "nav" share a bit, so the two sides of a comparison must have been folded alike, or a name
  // that is present would look absent.
  std::uint32_t h = 2166136261u;
  for (char16_t c : name) {
    h ^= fold ? lower_unit(c) : c;
    h *= 16777619u;
  }
  return (h ^ (h >> 16)) & 255;
}

void ElementCache::fill(ElementData& d, const html::HtmlNode* element) {
  d.node = element;
  d.html = element->element_namespace() == html::element_namespace::html;
  d.quirks = element->document_mode() == html::DocumentMode::quirks;
  // The classes go to the end of a vector shared by all entries, and the entry keeps their start
  // and count. Indexes stay good when the vector moves its storage, which pointers to its items
  // would not.
  d.class_begin = static_cast<std::uint32_t>(classes_.size());
  bool seen_class = false;
  for (const html::HtmlAttribute& a : element->attributes()) {
    // The first id and the first class attribute count; a repeated one is ignored.
    if (!d.has_id && a.name == u"id") {
      d.id = std::u16string_view(a.value.data(), a.value.size());
      d.has_id = true;
    }
    if (!seen_class && a.name == u"class") {
      seen_class = true;
      const char16_t* p = a.value.data();
      const char16_t* end = p + a.value.size();
      while (p < end) {
        while (p < end && is_space(*p)) ++p;
        const char16_t* start = p;
        while (p < end && !is_space(*p)) ++p;
        if (p > start) classes_.emplace_back(start, static_cast<std::size_t>(p - start));
      }
    }
  }
  d.class_count = static_cast<std::uint32_t>(classes_.size()) - d.class_begin;
}

const ElementData& ElementCache::data(const html::HtmlNode* element) {
  bool fresh = false;
  ElementData& d = table_.slot(element, fresh);
  // An entry that exists is complete, its ancestor filter included, because each slot created
  // below is filled before this method returns. It is handed out without another look at the
  // element, so changes to the tree go unnoticed until clear() is called.
  if (!fresh) return d;
  // Ancestors first (without recursion: trees may nest deeply). Slots stay
  // where they are while the table grows.
  std::vector<std::pair<const html::HtmlNode*, ElementData*>>& chain = chain_;
  chain.clear();
  chain.emplace_back(element, &d);
  for (const html::HtmlNode* p = parent_element(element); p; p = parent_element(p)) {
    bool parent_fresh = false;
    ElementData& pd = table_.slot(p, parent_fresh);
    // An ancestor that has an entry already carries the names from everything above it, so the
    // climb can stop here.
    if (!parent_fresh) break;
    chain.emplace_back(p, &pd);
  }
  // Runs from the outermost new ancestor down to the element, so that a parent's filter is
  // complete when its child copies it.
  for (std::size_t i = chain.size(); i > 0; --i) {
    const html::HtmlNode* e = chain[i - 1].first;
    ElementData& ed = *chain[i - 1].second;
    fill(ed, e);
    const html::HtmlNode* p = parent_element(e);
    if (p) {
      const ElementData& pd = *table_.find(p);
      // The filter is the parent's own filter plus the parent's name, id and classes. The
      // element's own names stay out, as the filter speaks of ancestors alone: for html > body.x >
      // p, the filter of p holds "html", "body" and "x".
      ed.ancestors = pd.ancestors;
      // Names outside HTML can contain capitals, while finish adds type names in lower case;
      // folding brings the two together, so "foreignObject" goes in as "foreignobject".
      ed.ancestors.add(std::u16string_view(p->name().data(), p->name().size()), !pd.html);
      if (pd.has_id) ed.ancestors.add(pd.id, pd.quirks);
      for (std::uint32_t k = pd.class_begin; k < pd.class_begin + pd.class_count; ++k)
        ed.ancestors.add(classes_[k], pd.quirks);
    }
  }
  return d;
}

// Both have to go together, since the entries in table_ hold indexes into classes_.
void ElementCache::clear() {
  table_.clear();
  classes_.clear();
}

// These are defined here because the owning pointer to SelectorData needs the complete type to
// destroy it.
SelectorList::SelectorList() = default;
SelectorList::~SelectorList() = default;
SelectorList::SelectorList(SelectorList&&) noexcept = default;
SelectorList& SelectorList::operator=(SelectorList&&) noexcept = default;

namespace {
SelectorList::Key key_of(const ComplexSelector& c);
}

SelectorList SelectorList::parse(const std::u16string& text) {
  SelectorList out;
  out.data_ = std::make_unique<SelectorData>();
  out.data_->text = text;
  // Kept per thread so that parsing many selectors reuses the storage. The result holds strings
  // and text offsets, not tokens, so the next parse may overwrite the buffer.
  thread_local std::vector<CssToken> tokens;
  // Works on the copy in out and not on the argument, so the parser's reference and the offsets it
  // records belong to the text that the result owns.
  SelectorParser parser(out.data_->text, tokens);
  out.data_->list = parser.list(0, parser.token_count(), false, false, 0);
  if (out.valid())
    for (const ComplexSelector& c : out.data_->list->selectors) out.data_->keys.push_back(key_of(c));
  return out;
}

bool SelectorList::valid() const {
  // A default-constructed list has no data and is invalid as well, so this can be asked of any
  // list.
  return data_ && data_->list && data_->list->valid && !data_->list->selectors.empty();
}

std::size_t SelectorList::size() const {
  // Zero for an invalid list, so a loop over the selectors does nothing. The accessors that take
  // an index do not check it: i must be less than size().
  return valid() ? data_->list->selectors.size() : 0;
}

std::u16string SelectorList::text(std::size_t i) const {
  const ComplexSelector& c = data_->list->selectors[i];
  return data_->text.substr(c.text_begin, c.text_end - c.text_begin);
}

Specificity SelectorList::specificity(std::size_t i) const {
  return data_->list->selectors[i].specificity;
}

bool SelectorList::never_matches(std::size_t i) const {
  return data_->list->selectors[i].never;
}

bool SelectorList::matches(std::size_t i, const html::HtmlNode* element, ElementCache& cache) const {
  if (!is_element(element)) return false;
  SelectorMatcher m{cache};
  return m.matches(data_->list->selectors[i], element);
}

bool SelectorList::matches_past_filter(std::size_t i, const html::HtmlNode* element,
                                       ElementCache& cache) const {
  const ComplexSelector& c = data_->list->selectors[i];
  // For callers that have tested the element against ancestor_names already: the filter is not
  // asked again, and unlike in matches() neither is whether the node is an element.
  if (c.never) return false;
  SelectorMatcher m{cache};
  return m.complex_matches(c, 0, element);
}

bool SelectorList::matches_in_scope(std::size_t i, const html::HtmlNode* element, const html::HtmlNode* scope,
                                    ElementCache& cache) const {
  if (!is_element(element)) return false;
  SelectorMatcher m{cache};
  // Only :scope in the selector looks at this; whether the element lies inside the scope is not
  // tested here.
  m.scope = scope;
  return m.matches(data_->list->selectors[i], element);
}

bool SelectorList::any_matches_in_scope(const html::HtmlNode* element, const html::HtmlNode* scope,
                                        ElementCache& cache) const {
  if (!valid() || !is_element(element)) return false;
  SelectorMatcher m{cache};
  m.scope = scope;
  for (const ComplexSelector& c : data_->list->selectors)
    if (m.matches(c, element)) return true;
  return false;
}

bool SelectorList::matches(const html::HtmlNode* element, ElementCache& cache, Specificity* best) const {
  if (!valid() || !is_element(element)) return false;
  SelectorMatcher m{cache};
  bool any = false;
  for (const ComplexSelector& c : data_->list->selectors) {
    // A selector no more specific than the best match so far cannot change the answer. For "a, #x,
    // .y" on an element that fits all three, "a" sets one type, "#x" raises that to one id, and
    // ".y" is skipped untested.
    if (best && any && !(*best < c.specificity)) continue;
    if (m.matches(c, element)) {
      // Written on a match only, and the first match replaces whatever the caller had in it.
      // Without best, the first match ends the search.
      if (best && (!any || *best < c.specificity)) *best = c.specificity;
      any = true;
      if (!best) return true;
    }
  }
  return any;
}

const SelectorList::Key& SelectorList::key(std::size_t i) const {
  return data_->keys[i];
}

namespace {

// Finds a name that every element matched by the selector must carry, taken from the subject
// compound: an id before a class before a tag, and the first one of its kind. "div.a#b" gives the
// id "b" and "li.x.y" the class "x". For subjects such as "*" or ":hover" the key stays as
// constructed.
SelectorList::Key key_of(const ComplexSelector& c) {
  SelectorList::Key key;
  using Key = SelectorList::Key;
  if (c.compounds.empty()) return key;
  for (const Simple& s : c.compounds.front().simples)
    if (s.kind == Simple::id) {
      key.kind = Key::id;
      key.value = s.value;
      return key;
    }
  for (const Simple& s : c.compounds.front().simples)
    if (s.kind == Simple::class_name) {
      key.kind = Key::class_name;
      key.value = s.value;
      return key;
    }
  for (const Simple& s : c.compounds.front().simples)
    if (s.kind == Simple::type && !s.no_namespace) {
      key.kind = Key::tag;
      key.value = s.lower;
      return key;
    }
  return key;
}

}  // namespace

bool SelectorList::ancestry_only(std::size_t i) const {
  return data_->list->selectors[i].ancestry_only;
}

namespace {
// Goes into the arguments of pseudo-classes as well, so "[a]:not([B])" yields "a" and "b". A name
// that out already holds, from this list or an earlier call, is not added again.
void collect_attribute_names(const SelectorListData& list, std::vector<std::u16string>& out) {
  for (const ComplexSelector& c : list.selectors)
    for (const Compound& compound : c.compounds)
      for (const Simple& s : compound.simples) {
        if (s.kind == Simple::attribute && std::find(out.begin(), out.end(), s.lower) == out.end())
          out.push_back(s.lower);
        if (s.argument) collect_attribute_names(*s.argument, out);
      }
}
}  // namespace

void SelectorList::attribute_names(std::vector<std::u16string>& out) const {
  if (data_ && data_->list) collect_attribute_names(*data_->list, out);
}

namespace {
// Unlike attribute names, ids keep their case and can be added more than once.
void collect_ids(const SelectorListData& list, std::vector<std::u16string>& out) {
  for (const ComplexSelector& c : list.selectors)
    for (const Compound& compound : c.compounds)
      for (const Simple& s : compound.simples) {
        if (s.kind == Simple::id) out.push_back(s.value);
        if (s.argument) collect_ids(*s.argument, out);
      }
}
}  // namespace

void SelectorList::ids(std::vector<std::u16string>& out) const {
  if (data_ && data_->list) collect_ids(*data_->list, out);
}

const NameFilter& SelectorList::ancestor_names(std::size_t i, bool quirks) const {
  const ComplexSelector& c = data_->list->selectors[i];
  // The choice must fit the mode of the element's document, whose ancestor names were folded by
  // the same rule in ElementCache::data.
  return quirks ? c.ancestors_folded : c.ancestors_exact;
}

namespace {

bool quick_name_unit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
         c == u'_' || c >= 0x80;
}

// The length of the name at i (0 when there is none, or when it starts as a
// number would).
std::size_t quick_name(std::u16string_view text, std::size_t i) {
  std::size_t k = i;
  while (k < text.size() && quick_name_unit(text[k])) ++k;
  if (k == i) return 0;
  char16_t first = text[i];
  if (first >= u'0' && first <= u'9') return 0;
  // A lone "-" is no name either, whereas "--x" is one.
  if (first == u'-' && (k == i + 1 || (text[i + 1] >= u'0' && text[i + 1] <= u'9'))) return 0;
  return k - i;
}

bool quick_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The key of one complex selector's rightmost compound, [start, end).
bool quick_key(std::u16string_view text, std::size_t start, std::size_t end, QuickKey& out) {
  if (start >= end) return false;
  // Follows the same preference as key_of, but on raw text: an id before a class before a tag, and
  // the first of each kind. In "li.item:hover" the class "item" wins over the tag "li".
  QuickKey id{SelectorList::Key::none, {}}, class_name = id, tag = id;
  int depth = 0;
  for (std::size_t i = start; i < end; ++i) {
    char16_t c = text[i];
    if (c == u'"' || c == u'\'') {
      // Quoted text is skipped, as a bracket, dot or "#" in it has no meaning for the selector.
      for (++i; i < end && text[i] != c; ++i) {
      }
      continue;
    }
    if (c == u'(' || c == u'[') ++depth;
    if ((c == u')' || c == u']') && depth > 0) --depth;
    // Names in brackets need not stand on the subject: the "b" of ".a:not(.b)" must not become its
    // key.
    if (depth > 0) continue;
    if (c == u'#' || c == u'.') {
      std::size_t n = quick_name(text, i + 1);
      if (n == 0) return false;
      QuickKey& key = c == u'#' ? id : class_name;
      if (key.kind == SelectorList::Key::none) {
        key.kind = c == u'#' ? SelectorList::Key::id : SelectorList::Key::class_name;
        key.value = text.substr(i + 1, n);
      }
      // Leaves i on the last character of the name, and the loop's own step goes past it. The tag
      // case starts on the name's first character and so moves one less.
      i += n;
    } else if (c == u':') {
      while (i + 1 < end && text[i + 1] == u':') ++i;
      i += quick_name(text, i + 1);
    } else if (i == start && c != u'*' && c != u'[') {
      std::size_t n = quick_name(text, i);
      if (n == 0) return false;
      // key_of gives tags in lower case, while here the text is taken as it stands, so a tag with
      // a capital is left to the full parser.
      for (std::size_t k = i; k < i + n; ++k)
        if (text[k] >= u'A' && text[k] <= u'Z') return false;
      tag.kind = SelectorList::Key::tag;
      tag.value = text.substr(i, n);
      i += n - 1;
    }
  }
  out = id.kind != SelectorList::Key::none           ? id
        : class_name.kind != SelectorList::Key::none ? class_name
                                                     : tag;
  return true;
}

}  // namespace

bool quick_scan(std::u16string_view text, std::vector<QuickKey>& keys, std::vector<QuickName>& names) {
  // Both vectors are filled while the text is being read. After a false result they may hold keys
  // and names from the part before the stop.
  keys.clear();
  names.clear();
  int depth = 0;
  std::size_t begin = 0;     // of the current complex selector
  std::size_t compound = 0;  // where its rightmost compound so far starts
  const std::size_t size = text.size();
  // The characters the look stops at; the rest (names, '.', ':', '*', ...)
  // it passes over.
  static const auto kStops = [] {
    // The table lets the loop below run quickly over ordinary characters. Units from 128 on are
    // tested apart, as the table ends there; of those, surrogates stop the loop, properly paired
    // ones too.
    std::array<bool, 128> stops{};
    stops[0] = true;
    for (char c : std::string("\\|&{};/\"'()[]# \t\n\r\f>+~,")) stops[static_cast<unsigned char>(c)] = true;
    return stops;
  }();
  for (std::size_t i = 0; i <= size; ++i) {
    while (i < size && (text[i] >= 128 ? (text[i] < 0xD800 || text[i] > 0xDFFF) : !kStops[text[i]])) ++i;
    // The end of the text acts as a comma, which closes the last selector.
    char16_t c = i < size ? text[i] : u',';
    // The parser reads NUL and lone surrogates as U+FFFD: a text with them
    // is left to it.
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return false;
    switch (c) {
      case u'\\':
      case u'|':
      case u'&':
      case u'{':
      case u'}':
      case u';':
        // Escapes change the spelling of names, and the other characters belong to namespaces,
        // nesting or whole rules; none of them can be judged by this simple look.
        return false;
      case u'/':
        if (i + 1 < size && text[i + 1] == u'*') return false;
        break;
      case u'"':
      case u'\'': {
        std::size_t close = text.find(c, i + 1);
        if (close == std::u16string_view::npos) return false;
        // The loop goes on after the closing quote, so commas and brackets inside the string do
        // not count.
        i = close;
        continue;
      }
      case u'(':
        ++depth;
        break;
      case u'[': {
        ++depth;
        std::size_t k = i + 1;
        while (k < size && quick_space(text[k])) ++k;
        std::size_t n = quick_name(text, k);
        if (n == 0) return false;
        std::size_t after = k + n;
        while (after < size && quick_space(text[after])) ++after;
        // Tells "[a]" from "[a=b]" by what follows the name; the value itself is not read here.
        bool value = after >= size || text[after] != u']';
        names.push_back(
            QuickName{value ? QuickName::attribute_value : QuickName::attribute, text.substr(k, n)});
        break;
      }
      case u'#': {
        std::size_t n = quick_name(text, i + 1);
        if (n == 0) return false;
        // Recorded at any depth, as collect_ids does: the id in ":not(#a)" is among the names
        // although it cannot be the key.
        names.push_back(QuickName{QuickName::id, text.substr(i + 1, n)});
        break;
      }
      case u')':
      case u']':
        if (depth == 0) return false;
        --depth;
        break;
      case u' ':
      case u'\t':
      case u'\n':
      case u'\r':
      case u'\f':
      case u'>':
      case u'+':
      case u'~':
        if (depth == 0) {
          // A combinator, or white space before one or at the end.
          std::size_t k = i;
          while (k < size && (quick_space(text[k]) || text[k] == u'>' || text[k] == u'+' || text[k] == u'~'))
            ++k;
          // Moves on to the next compound unless the run ends the selector. In "a > b , c" the run
          // at 1 sets compound to 4, where "b" starts; the run at 5 meets the comma and leaves it
          // there. i then stops just short of k, as the loop adds one.
          if (k < size && text[k] != u',') compound = k;
          i = k - 1;
        }
        break;
      case u',':
        if (depth != 0) break;
        {
          std::size_t b = begin, e = i;
          while (b < e && quick_space(text[b])) ++b;
          while (e > b && quick_space(text[e - 1])) --e;
          // An empty item, and so an empty text too, is no selector and is left to the full
          // parser.
          if (b == e) return false;
          QuickKey key;
          if (!quick_key(text, std::max(compound, b), e, key)) return false;
          keys.push_back(key);
          begin = compound = i + 1;
        }
        break;
      default:
        break;
    }
  }
  // With a bracket still open, the comma that the end stands for was passed over and the last
  // selector got no key, so the result would be incomplete.
  return depth == 0;
}

bool is_valid_selector(const std::u16string& text) {
  return SelectorList::parse(text).valid();
}

}  // namespace detail
}  // namespace css
