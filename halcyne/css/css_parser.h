#pragma once

// Reads CSS text into entities. Every character of the text ends up in some
// entity's text (leading text, a selector, a value, a container's trailing
// text), so writing the entities back gives the text again. Text that is no
// rule and no declaration (stray tokens, declarations without a colon,
// at-rules inside a block of declarations) is kept as leading or trailing text
// of its neighbours.

#include <string>
#include <vector>

#include "halcyne/css/css_entity.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {
namespace detail {

class CssParser {
 public:
  // first_line: the line number of the text's first character.
  CssParser(const std::u16string& text, int first_line);

  // Reads a list of rules (a sheet) into container.
  void parse_rules(CssEntityContainer& container);
  // Reads a list of declarations (an element's style attribute, or a block's
  // content) into container, whose owner is a rule.
  void parse_declarations(CssEntityContainer& container, bool inline_style);

  // The off form of a switched-off declaration.
  static void write_switched_off(std::u16string& out, const std::u16string& declaration);

 private:
  std::u16string slice(std::uint32_t begin, std::uint32_t end) const {
    return text_.substr(begin, end - begin);
  }
  std::uint32_t offset(std::size_t i) const { return tokens_[i].start; }
  bool at_eof(std::size_t i) const { return tokens_[i].type == CssTokenType::eof; }
  bool is_trivia(std::size_t i) const {
    return tokens_[i].type == CssTokenType::whitespace || tokens_[i].type == CssTokenType::comment;
  }
  std::u16string lower_name(std::size_t i) const;
  // True when token i is an ident that names a custom property ("--x").
  bool is_custom_name(std::size_t i) const;
  // From i, skips to the first token at depth 0 that is one of the stops.
  std::size_t skip_to(std::size_t i, bool stop_semicolon, bool stop_open_brace, bool stop_close_brace) const;
  // i stands on "{": returns the index after its matching "}" (or eof).
  std::size_t skip_block(std::size_t i) const;

  void rules(std::size_t& i, CssEntityContainer& container, bool nested, bool top_level);
  CssEntityPtr at_rule(std::size_t& i, bool nested);
  CssEntityPtr qualified_rule(std::size_t& i, bool nested);
  // The style rule whose selector runs from begin to the "{" at stop, its
  // block read (nested rules in it): i is left after the block.
  CssEntityPtr style_rule(std::size_t begin, std::size_t stop, std::size_t& i);
  // What a block may hold besides declarations.
  enum class Nesting {
    none,   // declarations alone (an inline style, @font-face, @page, ...)
    rule,   // a style rule's block: nested rules and grouping rules too
    group,  // a grouping rule nested in a style rule: its declarations go
            // into bare rules (CssRule::is_bare) among its rules
  };
  void declarations(std::size_t& i, CssEntityContainer& container, bool inline_style, bool nested,
                    Nesting nesting = Nesting::none);
  void rule_block(std::size_t& i, CssRule& rule, Nesting nesting);
  // i stands on the first token of a rule nested in a block; null (and i
  // after the text it could not read) when no block follows before ";" or
  // the enclosing "}".
  CssEntityPtr nested_rule(std::size_t& i);
  // i stands on the at-keyword of a grouping rule nested in a style rule;
  // null when it is no such rule (i unchanged).
  CssEntityPtr nested_group(std::size_t& i);
  void add_switched_off(const CssToken& comment, const std::u16string& leading, CssEntityContainer& container,
                        bool inline_style);

  const std::u16string& text_;
  std::vector<CssToken> tokens_;
};

}  // namespace detail
}  // namespace css
