#pragma once

#include <vector>

#include "halcyne/css/css_entity.h"

namespace html {
class HtmlNode;
}

namespace css {

// The selector of a rule as the user sees and edits it. Setting it counts
// as a structure change of its rule (see css_entity.h).
class HALCYNE_API CssSelector {
 public:
  explicit CssSelector(CssEntity* owner) : owner_(owner) {}
  CssSelector(const CssSelector&) = delete;
  CssSelector& operator=(const CssSelector&) = delete;

  tools::module_wstring text() const { return tools::module_wstring(text_.data(), text_.size()); }
  void set_text(const tools::module_wstring& text) {
    text_.assign(text.data(), text.size());
    owner_->note_change(CssChange::structure);
  }
  const std::u16string& raw() const { return text_; }
  void set_raw(const std::u16string& text) {
    text_ = text;
    owner_->note_change(CssChange::structure);
  }

 private:
  CssEntity* owner_;
  std::u16string text_;
};

// A rule with a block of declarations: a style rule, a keyframe rule, or an
// at-rule such as @font-face or @page whose prelude stands in the selector.
// Its children are its properties and, for a style rule, the rules nested in
// its block: style rules whose selectors are relative to this one ("&" stands
// for it) and grouping rules (@media, @supports, @scope, ...) around more of
// them, in the order the text has them.
//
// Declarations written straight inside a grouping rule nested in a style
// rule (".card { @media print { color: black } }") are read into a rule
// without a selector or braces of its own: its selector is "&" and it writes
// its declarations alone (is_bare()).
class HALCYNE_API CssRule : public CssEntity, public detail::CssEntityContainer {
 public:
  // A new rule with the given selector and an empty block.
  static std::shared_ptr<CssRule> create(const tools::module_wstring& selector);
  // Reads one rule from text (as content_as_string(true) gives it). A text
  // that holds no rule gives a rule with the text as its selector.
  static std::shared_ptr<CssRule> create_and_build(const tools::module_wstring& text);

  CssSelector& selector() { return selector_; }
  const CssSelector& selector() const { return selector_; }
  tools::module_wstring selector_text() const { return selector_.text(); }
  void set_selector_text(const tools::module_wstring& text) { selector_.set_text(text); }

  // True for the style of an element's style attribute (a css::CssInlineStyle).
  virtual bool is_inline_style() const { return false; }
  // True for the declarations that stand straight inside a nested grouping
  // rule (see above).
  bool is_bare() const { return bare_; }

  detail::CssEntityContainer* as_container() override { return this; }
  void write(std::u16string& out, bool keep_disabled) const override;

  CssRule() : CssEntity(CssEntityType::rule), CssEntityContainer(this), selector_(this) {}

 protected:
  std::u16string default_leading(const CssEntityList::iterator& position,
                                 const CssEntity& child) const override;

 private:
  friend class detail::CssParser;

  CssSelector selector_;
  std::u16string selector_tail_ = u" ";  // between the selector and "{"
  bool closed_ = true;
  bool bare_ = false;
};

class CssInlineStyle;

// Whoever keeps the inline styles of a document's elements (the document's
// CSS side); css::remove_inline_style_from_html asks it to drop one.
class HALCYNE_API CssInlineStyleOwner {
 public:
  virtual bool remove_inline_style(CssInlineStyle* style) = 0;

 protected:
  ~CssInlineStyleOwner() = default;
};

// The declarations of an element's style attribute. Its text is the
// declarations alone, as the attribute holds them.
class HALCYNE_API CssInlineStyle : public CssRule {
 public:
  // Reads the attribute's text; line is the line of the element's start tag.
  static std::shared_ptr<CssInlineStyle> create(const tools::module_wstring& attribute_text,
                                                const html::HtmlNode* element, int line = -1);

  bool is_inline_style() const override { return true; }
  // The element whose style attribute this is.
  const html::HtmlNode* element() const { return element_; }
  void set_element(const html::HtmlNode* element) { element_ = element; }
  CssInlineStyleOwner* owner() const { return owner_; }
  void set_owner(CssInlineStyleOwner* owner) { owner_ = owner; }

  void write(std::u16string& out, bool keep_disabled) const override;

 private:
  const html::HtmlNode* element_ = nullptr;
  CssInlineStyleOwner* owner_ = nullptr;
};

// The rules a list of a sheet's rules shows, in the order of the text: the
// rules of the entity (a sheet, a block or a rule), of the blocks in it
// (@media, @supports, @keyframes, ...) and the rules nested in each rule,
// each right after its parent. Leaves and unknown at-rules are no rules.
HALCYNE_API std::vector<CssRule*> listed_rules(CssEntity& entity);

// Takes an element's inline style out of its document: the element then has
// no style attribute for the document's CSS side (an inline style asked for
// later starts empty). rule must be an inline style; returns false for any
// other rule and for a style that no document holds. The rule is destroyed
// unless the caller keeps a shared pointer to it.
HALCYNE_API bool remove_inline_style_from_html(CssRule* rule);

}  // namespace css
