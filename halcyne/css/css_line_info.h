#pragma once

#include "halcyne/halcyne_export.h"

namespace css {

// Where an entity stands in the text it was read from. `line` is zero-based
// (the first line of a linked sheet is 0; for a <style> block and a style
// attribute it is the line of the HTML page). Entities made by the object
// model's create functions carry no line information until one is imported.
class HALCYNE_API CssLineInfo {
 public:
  CssLineInfo() = default;
  explicit CssLineInfo(int line) : line_(line) {}

  int line() const { return line_; }
  bool line_info_is_valid() const { return line_ >= 0; }
  // Takes over the line information of another entity (or of a stored copy).
  void import_line_info(const CssLineInfo& other) { line_ = other.line_; }
  void set_line(int line) { line_ = line; }
  void clear_line_info() { line_ = -1; }

 private:
  int line_ = -1;
};

}  // namespace css
