/*
 * Turns CSS text, given by the caller or read from a CSS object, into packages with one entry, and
 * merges packages into larger ones. For a sheet, addresses are made absolute first, then the text
 * is trimmed and its line breaks flattened. Copies share one entry list; insert and clear call
 * detach before they write, which clones the list while another package holds it. Two buffers per
 * thread carry sheet text between the steps, so a range in them must be copied out before that
 * thread prepares its next sheet.
 */
#include "engine/css_package.h"

#include <string>
#include <utility>
#include <vector>

#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/css/uri_absolute.h"
#include "halcyne/html/html_node.h"

namespace css {

// An address appears at most once, because insert overwrites the text of a match, and entries keep
// the order in which their addresses first came.
struct css_package::impl {
  tools::module_vector<entry> entries;
  html::MetaTree tree;
};

namespace {

bool is_line_break(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x0c || c == 0x0b || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// What escape_css_text trims: white space, and the line breaks that become
// spaces.
bool is_trimmed(char16_t c) {
  return c == u' ' || c == u'\t' || c == 0xa0 || is_line_break(c);
}

// escape_css_text of [begin, end), written once into a string of the exact
// size.
tools::module_wstring escape_css_range(const char16_t* begin, const char16_t* end) {
  while (begin < end && is_trimmed(*begin)) ++begin;
  while (end > begin && is_trimmed(end[-1])) --end;
  std::size_t size = static_cast<std::size_t>(end - begin);
  // A CR LF pair becomes one space, so it counts once: a, CR, LF, b is 4 characters and gives size
  // 3. This count must agree with the pairs skipped in the writing loop, or the writes would miss
  // or pass the string's end.
  for (const char16_t* p = begin; p + 1 < end; ++p) {
    if (p[0] == u'\r' && p[1] == u'\n') --size;
  }
  // The characters start out unset, as the loop below writes each of them.
  tools::module_wstring out(size, boost::container::default_init);
  char16_t* to = size != 0 ? &out[0] : nullptr;
  for (const char16_t* p = begin; p < end; ++p) {
    const char16_t c = *p;
    if (c == u'\r' && p + 1 < end && p[1] == u'\n') ++p;
    *to++ = is_line_break(c) ? u' ' : c;
  }
  return out;
}

// The text written for a change, kept per thread between changes: a sheet
// of some MiB is not allocated, filled and freed again for every change.
std::u16string& written_text() {
  thread_local std::u16string text;
  return text;
}

// A style sheet's entry for the text [begin, end): its addresses made
// absolute against the sheet's, then prepared by escape_css_text.
css_package sheet_package(const CssStyleSheetAddress& sheet, const char16_t* begin, const char16_t* end) {
  // A buffer apart from written_text, because begin and end may point into that one while the
  // absolute text is written here.
  thread_local std::u16string absolute;
  const tools::module_wstring& uri = sheet.stylesheet_uri();
  if (!uri.empty() &&
      halcyne::write_with_absolute_uris(begin, end, std::u16string(uri.data(), uri.size()), absolute)) {
    begin = absolute.data();
    end = begin + absolute.size();
  }
  return css_package(sheet, escape_css_range(begin, end));
}

}  // namespace

tools::module_wstring escape_css_text(const tools::module_wstring& text) {
  return escape_css_range(text.data(), text.data() + text.size());
}

// Sheet entries sort before element entries; two elements compare by identity alone, two sheets by
// address. The address equality is built from this order, so it also decides which entry an insert
// overwrites.
bool css_package::address::operator<(const address& other) const {
  if (node != nullptr && other.node != nullptr) return node->identity() < other.node->identity();
  if (node != nullptr) return false;
  if (other.node != nullptr) return true;
  return sheet < other.sheet;
}

css_package::css_package() : pimpl(std::make_shared<impl>()) {}

css_package::css_package(CssStyleSheetAddress sheet, const tools::module_wstring& text) : css_package() {
  insert(address{std::move(sheet), nullptr}, text);
}

css_package::css_package(CssStyleSheetAddress sheet, tools::module_wstring&& text) : css_package() {
  insert(address{std::move(sheet), nullptr}, std::move(text));
}

css_package::css_package(html::MetaTree tree, const html::HtmlNode* node, const tools::module_wstring& text)
    : css_package() {
  insert(address{CssStyleSheetAddress(), node}, text);
  pimpl->tree = std::move(tree);
}

// Must run before a write to a pimpl that may be shared, or the change would show in the other
// copies. The clone takes the tree along.
void css_package::detach() {
  if (pimpl.use_count() > 1) pimpl = std::make_shared<impl>(*pimpl);
}

css_package& css_package::operator+=(const css_package& other) {
  insert(other);
  return *this;
}

void css_package::insert(const css_package& other) {
  const std::shared_ptr<impl> source = other.pimpl;  // other may be this package
  // When other is this package, source keeps the old list alive, so the use count is at least 2
  // and detach clones it. The loop then reads the old entries while insert writes to the new ones.
  detach();
  // A valid tree already here wins over the other package's.
  if (source->tree.valid() && !pimpl->tree.valid()) pimpl->tree = source->tree;
  for (const entry& e : source->entries) insert(e.first, e.second);
}

void css_package::insert(const address& where, const tools::module_wstring& text) {
  detach();
  for (entry& e : pimpl->entries) {
    if (e.first == where) {
      e.second = text;
      return;
    }
  }
  pimpl->entries.emplace_back(where, text);
}

void css_package::insert(const address& where, tools::module_wstring&& text) {
  detach();
  for (entry& e : pimpl->entries) {
    if (e.first == where) {
      e.second = std::move(text);
      return;
    }
  }
  pimpl->entries.emplace_back(where, std::move(text));
}

bool css_package::empty() const {
  return pimpl->entries.empty();
}

unsigned css_package::size() const {
  return static_cast<unsigned>(pimpl->entries.size());
}

const css_package::entry& css_package::operator[](unsigned i) const {
  return pimpl->entries[i];
}

void css_package::clear() {
  detach();
  pimpl->entries.clear();
}

const html::MetaTree& css_package::tree() const {
  return pimpl->tree;
}

bool operator==(const css_package& a, const css_package& b) {
  if (a.pimpl == b.pimpl) return true;
  if (a.size() != b.size()) return false;
  if (a.tree() != b.tree()) return false;
  // Order does not matter: with equal sizes and no address twice in a package, finding each entry
  // of a in b with the same text is enough.
  for (unsigned i = 0; i < a.size(); ++i) {
    bool matched = false;
    for (unsigned j = 0; j < b.size(); ++j) {
      if (b[j].first == a[i].first) {
        matched = b[j].second == a[i].second;
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

css_package prepare_update_css(const CssStyleSheetAddress& sheet, const tools::module_wstring& text) {
  return sheet_package(sheet, text.data(), text.data() + text.size());
}

css_package prepare_update_css(CssEntity* entity) {
  // A property in a style attribute becomes its rule first, so that the inline check below catches
  // it and gives the element's entry instead of climbing for a sheet.
  if (entity != nullptr && entity->type() == CssEntityType::property) entity = entity->parent();
  if (entity != nullptr && entity->type() == CssEntityType::rule && entity->as_rule()->is_inline_style())
    return prepare_update_inline_style(entity->as_rule());
  if (entity != nullptr && entity->type() != CssEntityType::style_sheet)
    entity = entity->parent(CssEntityType::style_sheet);
  const CssStyleSheet* sheet = entity != nullptr ? entity->as_style_sheet() : nullptr;
  if (sheet == nullptr) return css_package();
  // The sheet's text as content_as_string(false) gives it, written into the
  // kept buffer instead of a new string.
  std::u16string& text = written_text();
  text.clear();
  sheet->write(text, false);
  return sheet_package(sheet->address(), text.data(), text.data() + text.size());
}

css_package prepare_update_inline_style(CssRule* rule) {
  if (rule == nullptr || !rule->is_inline_style()) return css_package();
  const html::HtmlNode* element = static_cast<const CssInlineStyle*>(rule)->element();
  if (element == nullptr) return css_package();
  return prepare_update_inline_style(
      element, rule->is_effective() ? rule->content_as_string(false) : tools::module_wstring());
}

css_package prepare_remove_inline_style(CssRule* rule) {
  if (rule == nullptr) return css_package();
  const bool was_on = rule->is_enabled();
  // The rule itself is switched off while its text is built, so its old state has to be put back
  // on both ways out, the throwing one included.
  rule->set_enabled(false);
  css_package package;
  try {
    package = prepare_update_inline_style(rule);
  } catch (...) {
    rule->set_enabled(was_on);
    throw;
  }
  rule->set_enabled(was_on);
  return package;
}

css_package prepare_update_inline_style(const html::HtmlNode* element, const tools::module_wstring& text) {
  return css_package(element != nullptr ? element->meta_tree() : html::MetaTree(), element,
                     escape_css_text(text));
}

}  // namespace css
