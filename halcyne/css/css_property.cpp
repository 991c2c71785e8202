/*
 * Builds, edits and writes back one CSS declaration, kept as name, separator, value and tail.
 * Reading goes through CssParser into a throwaway rule, the setters trim their text and report a
 * change, and writing joins the pieces in order.
 */
#include "halcyne/css/css_property.h"

#include "halcyne/css/css_parser.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_text_units.h"

namespace css {

namespace {}  // namespace

std::shared_ptr<CssProperty> CssProperty::create(const tools::module_wstring& name,
                                                 const tools::module_wstring& value, bool inline_style) {
  auto property = std::make_shared<CssProperty>(inline_style);
  property->set_name(name);
  property->set_value(value);
  return property;
}

std::shared_ptr<CssProperty> CssProperty::create_and_build(const tools::module_wstring& text,
                                                           bool inline_style) {
  CssRule scratch;
  std::u16string source = to_u16(text);
  detail::CssParser parser(source, 0);
  parser.parse_declarations(scratch, inline_style);
  if (scratch.children().empty()) return create(u"", u"", inline_style);
  CssEntityPtr first = scratch.children().front();
  // first already shares ownership, so the property outlives its removal from the scratch rule,
  // which is gone on return.
  scratch.erase(first.get());
  auto property = std::static_pointer_cast<CssProperty>(first);
  property->set_leading_text(std::u16string());
  property->clear_line_info();
  return property;
}

tools::module_wstring CssProperty::name() const {
  return to_module(name_);
}
tools::module_wstring CssProperty::value() const {
  return to_module(value_);
}
void CssProperty::set_name(const tools::module_wstring& name) {
  name_ = trim_css(to_u16(name));
  note_change(CssChange::value);
}
void CssProperty::set_value(const tools::module_wstring& value) {
  value_ = trim_css(to_u16(value));
  cut_off_ = false;
  note_change(CssChange::value);
}

void CssProperty::write_declaration(std::u16string& out, bool terminate) const {
  out += name_;
  out += separator_;
  out += value_;
  // Stands before the semicolon: it is the text between value and terminator.
  out += tail_;
  if (terminate) out += u';';
}

void CssProperty::write(std::u16string& out, bool keep_disabled) const {
  if (is_effective()) {
    write_declaration(out, terminated_);
  } else if (keep_disabled) {
    // Built apart because write_switched_off takes the whole declaration. When keep_disabled is
    // false, a declaration that is not effective writes nothing, not even its leading text.
    std::u16string declaration;
    write_declaration(declaration, terminated_);
    detail::CssParser::write_switched_off(out, declaration);
  }
}

}  // namespace css
