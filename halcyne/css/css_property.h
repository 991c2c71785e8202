#pragma once

#include "halcyne/css/css_entity.h"

namespace css {

// One declaration "name: value;". Its text keeps the separator, the value
// (with "!important" and any comments) and the terminator as written, so an
// unedited declaration is written back unchanged.
class HALCYNE_API CssProperty : public CssEntity {
 public:
  // A new declaration; name and value are stored without surrounding white
  // space. inline_style: the declaration belongs to an element's style
  // attribute (it is then laid out on one line with its neighbours).
  static std::shared_ptr<CssProperty> create(const tools::module_wstring& name,
                                             const tools::module_wstring& value, bool inline_style);
  // Reads one declaration from text (as content_as_string gives it, a
  // switched-off one included). A text without a declaration gives a property
  // with empty name and value.
  static std::shared_ptr<CssProperty> create_and_build(const tools::module_wstring& text, bool inline_style);

  tools::module_wstring name() const;
  tools::module_wstring value() const;
  void set_name(const tools::module_wstring& name);
  void set_value(const tools::module_wstring& value);
  bool is_inline_style() const { return inline_; }

  const std::u16string& raw_name() const { return name_; }
  const std::u16string& raw_value() const { return value_; }
  bool is_terminated() const { return terminated_; }
  // The value as read held a string or url cut off (a string left open at
  // the end of its line): the declaration is invalid although its text,
  // read again on its own, would end the string. Set by the parser; an edit
  // of the value clears it.
  bool is_cut_off() const { return cut_off_; }

  void write(std::u16string& out, bool keep_disabled) const override;
  // The declaration without leading text, always with its terminator when
  // `terminate` is set; switched-off state is not looked at.
  void write_declaration(std::u16string& out, bool terminate) const;

  explicit CssProperty(bool inline_style) : CssEntity(CssEntityType::property), inline_(inline_style) {}

 private:
  friend class detail::CssParser;

  std::u16string name_;
  std::u16string separator_ = u": ";  // from the end of the name to the start of the value
  std::u16string value_;
  std::u16string tail_;  // white space and comments after the value
  bool terminated_ = true;
  bool cut_off_ = false;
  bool inline_;
};

}  // namespace css
