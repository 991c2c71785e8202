/*
 * Holds one document's style sheets and inline styles, and makes its element styles and cascade
 * engine on demand. Linked sheets and <style> blocks take the same path: a sheet is made and
 * listed, then its @import rules are followed depth first through the fetcher, so imported sheets
 * are listed after their importer. Inline styles are read from the page on first request and
 * cached by element, and removed ones are remembered so that the attribute isn't read again. A
 * recursive mutex covers these steps; the viewport has a mutex of its own.
 */
#include "halcyne/css/css_document_styles.h"

#include <string>

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_style_engine.h"
#include "halcyne/css/css_text_units.h"
#include "halcyne/css/uri_absolute.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"

namespace css {

namespace {

// The index counts from 0 and the title from 1, so the first block's title begins with "<style> 1
// - ". The digits are ASCII, so each can be widened on its own.
tools::module_wstring block_title(const tools::module_wstring& page, int index) {
  std::string number = std::to_string(index + 1);
  tools::module_wstring title = u"<style> ";
  for (char c : number) title += static_cast<char16_t>(c);
  title += u" - ";
  title += page;
  return title;
}

}  // namespace

CssManipulator::~CssManipulator() = default;

CssDocumentStyles::CssDocumentStyles(const tools::module_wstring& document_uri)
    : document_uri_(document_uri) {}

CssDocumentStyles::~CssDocumentStyles() {
  // The engine was built with a reference to this object, so it goes first, while the sheets and
  // styles still exist.
  engine_.reset();
  // Others may hold shared pointers to the styles and sheets and outlive this object. Clearing the
  // owner and the listener keeps them from calling back into it.
  for (auto& entry : inline_) entry.second->set_owner(nullptr);
  for (auto& sheet : sheets_) sheet->set_rebuild_listener(nullptr);
}

std::shared_ptr<CssStyleSheet> CssDocumentStyles::make_sheet(const CssStyleSheetAddress& address,
                                                             const tools::module_wstring& title,
                                                             const FetchedStyleSheet& fetched,
                                                             int first_line) {
  auto sheet =
      CssStyleSheet::create(address, fetched.readable ? fetched.text : tools::module_wstring(), first_line);
  sheet->set_title(title);
  sheet->set_readable(fetched.readable);
  // A charset declared by the sheet itself takes precedence over the one reported with the fetch.
  if (!fetched.charset.empty() && sheet->declared_charset().empty()) sheet->set_charset(fetched.charset);
  // The callback is looked up when a rebuild happens, so it may be set after sheets were added.
  // The captured this is why the destructor clears the listener.
  sheet->set_rebuild_listener([this](CssStyleSheet&) {
    if (css_changed_) css_changed_();
  });
  sheets_.push_back(sheet);
  return sheet;
}

void CssDocumentStyles::add_imports(const std::shared_ptr<CssStyleSheet>& sheet,
                                    const tools::module_wstring& base, int depth,
                                    std::set<tools::module_wstring>& chain) {
  // The loop runs over a copy, so a change to the sheet's children while the fetcher runs can't
  // invalidate it.
  std::vector<CssEntityPtr> children(sheet->children().begin(), sheet->children().end());
  for (const CssEntityPtr& child : children) {
    if (child->type() != CssEntityType::leaf_at_rule) continue;
    const CssAtRule& rule = static_cast<const CssAtRule&>(*child);
    std::u16string href = rule.import_href();
    if (rule.name() != u"import" || href.empty()) continue;
    // Relative addresses are resolved against the importing sheet, or against the document for a
    // <style> block.
    tools::module_wstring absolute =
        to_module(halcyne::resolve_uri(std::u16string(base.data(), base.size()), href));
    FetchedStyleSheet fetched;
    // chain holds the sheets on the way down to this one, not all sheets seen: if a imports b and
    // b imports a, the second a is refused, yet two siblings may import the same sheet. Depth is 1
    // for a top sheet's imports, so fifteen levels are fetched and the sixteenth is refused. A
    // refused import is still listed, without rules.
    bool allowed = depth < kMaxImportDepth && chain.count(absolute) == 0;
    if (allowed && fetcher_) fetched = fetcher_(absolute);
    auto imported = make_sheet(CssStyleSheetAddress(absolute), absolute, fetched, 0);
    CssAtRule::ImportConditions conditions = rule.import_conditions();
    imported->set_importer(sheet);
    imported->set_media_text(to_module(conditions.media));
    imported->set_import_layer(conditions.has_layer, to_module(conditions.layer));
    // Imports follow their importer, so those of an alternate sheet stay out along with it.
    imported->set_takes_part(sheet->takes_part());
    if (allowed && fetched.readable) {
      chain.insert(absolute);
      add_imports(imported, absolute, depth + 1, chain);
      // Taken off again so that a later sibling can import the same address.
      chain.erase(absolute);
    }
  }
}

std::shared_ptr<CssStyleSheet> CssDocumentStyles::add_linked_sheet(const tools::module_wstring& href,
                                                                   const FetchedStyleSheet& fetched,
                                                                   const StyleSheetOptions& options) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto sheet = make_sheet(CssStyleSheetAddress(href), href, fetched, 0);
  sheet->set_media_text(options.media);
  sheet->set_takes_part(options.takes_part);
  sheet->set_owner_offset(options.owner_offset);
  if (fetched.readable) {
    // Starts with the sheet's own address, so that an import of itself is caught at once.
    std::set<tools::module_wstring> chain{href};
    add_imports(sheet, href, 1, chain);
  }
  return sheet;
}

std::shared_ptr<CssStyleSheet> CssDocumentStyles::add_style_block(const tools::module_wstring& text,
                                                                  int first_line,
                                                                  const StyleSheetOptions& options) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  int index = blocks_++;
  FetchedStyleSheet fetched{true, text, {}};
  auto sheet = make_sheet(CssStyleSheetAddress::inline_page_style(document_uri_, index),
                          block_title(document_uri_, index), fetched, first_line);
  sheet->set_media_text(options.media);
  sheet->set_takes_part(options.takes_part);
  sheet->set_owner_offset(options.owner_offset);
  // Starts empty because a block has no fetched address that an import could lead back to.
  std::set<tools::module_wstring> chain;
  add_imports(sheet, document_uri_, 1, chain);
  return sheet;
}

const html::HtmlNode* CssDocumentStyles::inline_style_key(const html::HtmlNode* element) {
  if (!element) return nullptr;
  const html::HtmlNode* universal = element->counterpart(html::UniversalConditionTarget);
  return universal ? universal : element;
}

CssStyleSheetList CssDocumentStyles::get_style_sheets() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  CssStyleSheetList list;
  for (const auto& sheet : sheets_) list.push_back(sheet);
  return list;
}

CssInlineStyle* CssDocumentStyles::get_inline_style(const html::HtmlNode* node, bool create) {
  const html::HtmlNode* element = inline_style_key(node);
  if (!element) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto found = inline_.find(element);
  if (found != inline_.end()) return found->second.get();
  std::shared_ptr<CssInlineStyle> style;
  StyleAttribute attribute;
  // After a removal the page's attribute is no longer consulted, so the element counts as having
  // none and only create gives it a style again, an empty one.
  if (reader_ && removed_.count(element) == 0) attribute = reader_(element);
  if (attribute.present) {
    style = CssInlineStyle::create(attribute.text, element, attribute.line);
  } else if (create) {
    style = CssInlineStyle::create(tools::module_wstring(), element, attribute.line);
    created_.insert(element);
    // Only a style made without an attribute is counted; reading an existing attribute adds
    // nothing new to the document.
    ++inline_version_;
  } else {
    return nullptr;
  }
  style->set_owner(this);
  inline_[element] = style;
  // The map keeps the style alive, so unless the caller shares ownership the pointer is good only
  // until remove_inline_style().
  return style.get();
}

bool CssDocumentStyles::remove_inline_style(CssInlineStyle* style) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!style) return false;
  auto found = inline_.find(style->element());
  // Refuses a style that is no longer the one held for its element, for example one removed
  // earlier and since replaced.
  if (found == inline_.end() || found->second.get() != style) return false;
  // Done before the erase, which may release the last reference to the style.
  style->set_owner(nullptr);
  removed_.insert(found->first);
  created_.erase(found->first);
  inline_.erase(found);
  ++inline_version_;
  return true;
}

// There are three outcomes: a held style gives present as true with its text, a removed one gives
// present as false, and otherwise the result is false with both outputs untouched, as nothing here
// overrides the page's attribute.
bool CssDocumentStyles::held_style_attribute(const html::HtmlNode* node, bool& present,
                                             tools::module_wstring& text) {
  const html::HtmlNode* element = inline_style_key(node);
  if (!element) return false;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto found = inline_.find(element);
  if (found != inline_.end()) {
    const CssInlineStyle& style = *found->second;
    present = true;
    text = style.is_effective() ? style.content_as_string(false) : tools::module_wstring();
    return true;
  }
  if (removed_.count(element) == 0) return false;
  present = false;
  text.clear();
  return true;
}

std::unique_ptr<CssModelGuard> CssDocumentStyles::lock_css_model() {
  // The guard shares the recursive mutex, so a thread holding it can still call the locking
  // methods here.
  return std::unique_ptr<CssModelGuard>(new CssModelGuard(mutex_));
}

}  // namespace css

namespace css {

std::uint64_t CssDocumentStyles::inline_styles_edits() const {
  std::uint64_t sum = 0;
  // Sums the styles held now, so a removal takes that style's edits out of the sum;
  // inline_version_ records the removal itself.
  for (const auto& entry : inline_) sum += entry.second->value_version() + entry.second->structure_version();
  return sum;
}

bool CssDocumentStyles::owns_element(const html::HtmlNode* element) const {
  if (!element || element->kind() != html::node_kind::element) return false;
  return element->meta_tree().same_page(trees_);
}

void CssDocumentStyles::set_viewport(const CssViewport& viewport) {
  if (!viewport.usable()) return;
  std::lock_guard<std::mutex> lock(viewport_mutex_);
  viewport_ = viewport;
}

CssViewport CssDocumentStyles::viewport() const {
  std::lock_guard<std::mutex> lock(viewport_mutex_);
  return viewport_;
}

detail::StyleEngine& CssDocumentStyles::style_engine() {
  // No lock is taken here, so calls must stay on one thread.
  if (!engine_) engine_ = std::make_unique<detail::StyleEngine>(*this);
  return *engine_;
}

std::shared_ptr<CssElementStyle> CssDocumentStyles::get_element_style(const html::HtmlNode* element,
                                                                      const tools::module_wstring& media) {
  if (!owns_element(element)) return nullptr;
  // shared_from_this() needs a std::shared_ptr that already owns this object.
  return std::make_shared<CssElementStyle>(shared_from_this(), element, media);
}

}  // namespace css
