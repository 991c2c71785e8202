/*
 * Parses CSS text straight into the sheet, which serves as the parser's container, and writes the
 * sheet back as text. Creation and rebuilding share that path and count lines from first_line_,
 * which must therefore be set before parsing. Writing puts the leaves that head the sheet first
 * and the trailing text last.
 */
#include "halcyne/css/css_style_sheet.h"

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_parser.h"

namespace css {

namespace {

// The type test must come first: the cast holds only for a leaf_at_rule.
bool heads(const CssEntity& entity) {
  return entity.type() == CssEntityType::leaf_at_rule && static_cast<const CssAtRule&>(entity).heads_sheet();
}

}  // namespace

std::shared_ptr<CssStyleSheet> CssStyleSheet::create(const CssStyleSheetAddress& address,
                                                     const tools::module_wstring& text, int first_line) {
  auto sheet = std::make_shared<CssStyleSheet>();
  sheet->address_ = address;
  sheet->first_line_ = first_line < 0 ? 0 : first_line;
  sheet->set_line(sheet->first_line_);
  std::u16string source(text.data(), text.size());
  detail::CssParser parser(source, sheet->first_line_);
  parser.parse_rules(*sheet);
  std::u16string declared = sheet->declared_charset();
  // Without a declared name charset_ keeps its initial value instead of becoming empty.
  if (!declared.empty()) sheet->charset_.assign(declared.data(), declared.size());
  return sheet;
}

void CssStyleSheet::rebuild_from_text(const tools::module_wstring& text) {
  while (!children().empty()) erase(children().front().get());
  set_trailing_text(std::u16string());
  std::u16string source(text.data(), text.size());
  detail::CssParser parser(source, first_line_);
  parser.parse_rules(*this);
  // Called last, so that the listener sees the finished sheet.
  if (listener_) listener_(*this);
}

std::u16string CssStyleSheet::declared_charset() const {
  if (children().empty()) return std::u16string();
  const CssEntity& first = *children().front();
  if (first.type() != CssEntityType::leaf_at_rule || !first.leading_text().empty()) return std::u16string();
  const CssAtRule& rule = static_cast<const CssAtRule&>(first);
  // Only the exact form @charset "name"; counts.
  const std::u16string& text = rule.text();
  const std::u16string open = u"@charset \"";
  // The opening takes 10 units: for @charset "utf-8"; the closing quote is at 15 and units 10 to
  // 14 are the result.
  if (text.compare(0, open.size(), open) != 0 || text.size() < open.size() + 2) return std::u16string();
  std::size_t close = text.find(u'"', open.size());
  if (close == std::u16string::npos || text.compare(close, 2, u"\";") != 0) return std::u16string();
  return text.substr(open.size(), close - open.size());
}

void CssStyleSheet::write(std::u16string& out, bool keep_disabled) const {
  // Leaves that head the sheet come first, whatever the child order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const CssEntityPtr& child : children()) {
      // Each child is written in just one pass and keeps its order within its group: A, B, C,
      // where only C heads the sheet, come out as C, A, B.
      if (heads(*child) != (pass == 0)) continue;
      out += child->leading_text();
      child->write(out, keep_disabled);
    }
  }
  out += trailing_text();
}

std::u16string CssStyleSheet::default_leading(const CssEntityList::iterator& position,
                                              const CssEntity& child) const {
  // An empty sheet has begin() equal to end(), so the end test must precede the dereference.
  if (position == children().begin() && position != children().end() && (*position)->leading_text().empty())
    return heads(**position) ? std::u16string(u"\n") : std::u16string();
  return CssEntityContainer::default_leading(position, child);
}

}  // namespace css
