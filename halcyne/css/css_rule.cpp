/*
 * Builds CSS rules and inline styles from text and writes them out again. Reading goes through the
 * parser, which fills a scratch sheet or the style itself with children; writing walks those
 * children and adds the selector, braces and trailing text that the rule keeps beside them.
 * listed_rules flattens such a tree into a list, and remove_inline_style_from_html passes a
 * removal on to the style's owner.
 */
#include "halcyne/css/css_rule.h"

#include <iterator>

#include "halcyne/css/css_parser.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/css/css_text_units.h"

namespace css {

namespace {

bool usable(const std::u16string& text) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (!is_css_whitespace(c)) return false;
  return true;
}

// Lines counted in a separate piece of text mean nothing where the rule ends up, so they are
// cleared for the entity and everything below it.
void forget_lines(CssEntity& entity) {
  entity.clear_line_info();
  if (detail::CssEntityContainer* children = entity.as_container())
    for (const CssEntityPtr& child : children->children()) forget_lines(*child);
}

}  // namespace

std::shared_ptr<CssRule> CssRule::create(const tools::module_wstring& selector) {
  auto rule = std::make_shared<CssRule>();
  rule->set_selector_text(selector);
  // This space lands before the closing brace: the selector "a" is written as "a { }".
  rule->set_trailing_text(u" ");
  return rule;
}

std::shared_ptr<CssRule> CssRule::create_and_build(const tools::module_wstring& text) {
  CssStyleSheet scratch;
  std::u16string source = to_u16(text);
  detail::CssParser parser(source, 0);
  parser.parse_rules(scratch);
  for (const CssEntityPtr& child : scratch.children()) {
    if (child->type() != CssEntityType::rule) continue;
    // The local pointer keeps the rule alive once the scratch sheet lets go of it. Erasing changes
    // the list being walked, so the loop must not go on after this.
    CssEntityPtr kept = scratch.erase(child.get());
    kept->set_leading_text(std::u16string());
    auto rule = std::static_pointer_cast<CssRule>(kept);
    forget_lines(*rule);
    return rule;
  }
  std::u16string selector = trim_css(source);
  return create(tools::module_wstring(selector.data(), selector.size()));
}

void CssRule::write(std::u16string& out, bool keep_disabled) const {
  if (bare_) {
    write_children(out, keep_disabled);
    out += trailing_text();
    return;
  }
  out += selector_.raw();
  out += selector_tail_;
  out += u'{';
  write_children(out, keep_disabled);
  out += trailing_text();
  if (closed_) out += u'}';
}

std::u16string CssRule::default_leading(const CssEntityList::iterator& position, const CssEntity&) const {
  const CssEntityList& list = children();
  // Copy the layout of a neighbouring declaration when it is plain white space.
  auto it = position;
  // The entity at the position is asked first, then the one before it. Leading text with anything
  // but white space in it is not copied, or a comment could be doubled.
  if (it != list.end() && usable((*it)->leading_text())) return (*it)->leading_text();
  if (it != list.begin() && usable((*std::prev(it))->leading_text())) return (*std::prev(it))->leading_text();
  if (is_inline_style() && it == list.begin()) return std::u16string();
  return u" ";
}

std::shared_ptr<CssInlineStyle> CssInlineStyle::create(const tools::module_wstring& attribute_text,
                                                       const html::HtmlNode* element, int line) {
  auto style = std::make_shared<CssInlineStyle>();
  style->set_trailing_text(std::u16string());
  std::u16string source = to_u16(attribute_text);
  // Without a line the parser still needs a number; it counts from 0 and the result is dropped
  // below.
  detail::CssParser parser(source, line < 0 ? 0 : line);
  parser.parse_declarations(*style, true);
  style->element_ = element;
  if (line < 0) {
    forget_lines(*style);
  } else {
    style->set_line(line);
  }
  return style;
}

namespace {

void add_listed(CssEntity& entity, std::vector<CssRule*>& out) {
  detail::CssEntityContainer* children = entity.as_container();
  if (!children) return;
  for (const CssEntityPtr& child : children->children()) {
    if (child->type() == CssEntityType::rule) out.push_back(child->as_rule());
    if (child->type() != CssEntityType::property) add_listed(*child, out);
  }
}

}  // namespace

std::vector<CssRule*> listed_rules(CssEntity& entity) {
  std::vector<CssRule*> out;
  add_listed(entity, out);
  return out;
}

bool remove_inline_style_from_html(CssRule* rule) {
  if (!rule || !rule->is_inline_style()) return false;
  // The cast relies on is_inline_style being true for CssInlineStyle alone.
  auto* style = static_cast<CssInlineStyle*>(rule);
  return style->owner() && style->owner()->remove_inline_style(style);
}

void CssInlineStyle::write(std::u16string& out, bool keep_disabled) const {
  write_children(out, keep_disabled);
  out += trailing_text();
}

}  // namespace css
