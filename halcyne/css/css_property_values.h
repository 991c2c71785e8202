#pragma once

#include <memory>
#include <string>
#include <vector>

#include "halcyne/halcyne_export.h"
#include "tools/module_string.h"

namespace css {

// The values the Up and Down keys step a property's value through while it is
// edited. A value with a number steps that number (the one at or before the
// caret, else the first) by 1, or by 0.1 when it is written with a fraction,
// keeping its unit and the rest of the text; otherwise a keyword of the
// property's list moves to its neighbour (Up: the one before, Down: the one
// after, wrapping around). An empty value becomes the list's first keyword. A
// value that is neither stays as it is.
class HALCYNE_API CssPropertyValues {
 public:
  explicit CssPropertyValues(std::vector<std::u16string> keywords) : keywords_(std::move(keywords)) {}

  tools::module_wstring step_up(const tools::module_wstring& value, int caret_offset) const;
  tools::module_wstring step_down(const tools::module_wstring& value, int caret_offset) const;
  const std::vector<std::u16string>& keywords() const { return keywords_; }

 private:
  tools::module_wstring step(const tools::module_wstring& value, int caret_offset, int direction) const;
  std::vector<std::u16string> keywords_;
};

// The value list of a property name (any letter case; unknown names get a
// list without keywords, which still steps numbers).
HALCYNE_API std::shared_ptr<const CssPropertyValues> get_property_values(const tools::module_wstring& name);

}  // namespace css
