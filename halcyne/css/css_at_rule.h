#pragma once

#include "halcyne/css/css_entity.h"

namespace css {

// An at-rule kept word for word: @charset, @import, @namespace and @layer
// statements (type 0x40000010), and at-rules this model does not know
// (0x40000008), whatever their block holds.
class HALCYNE_API CssAtRule : public CssEntity {
 public:
  CssAtRule(CssEntityType::E type, const std::u16string& name, const std::u16string& text)
      : CssEntity(type), name_(name), text_(text) {}

  // The at-keyword without "@", in lower case ("import").
  const std::u16string& name() const { return name_; }
  const std::u16string& text() const { return text_; }
  // For @import: the address as written (unescaped), else empty.
  std::u16string import_href() const;
  // What an @import says after its address: layer (has_layer, with an empty
  // name) or layer(name), supports(condition) and the media list, each as
  // written without surrounding white space. Empty for any other rule.
  struct ImportConditions {
    bool has_layer = false;
    std::u16string layer;
    bool has_supports = false;
    std::u16string supports;
    std::u16string media;
  };
  ImportConditions import_conditions() const;
  // True for a leaf that stood before every other rule of its sheet: such
  // leaves are written first, whatever the child order.
  bool heads_sheet() const { return heads_sheet_; }
  void set_heads_sheet(bool on) { heads_sheet_ = on; }

  void write(std::u16string& out, bool keep_disabled) const override;

 private:
  std::u16string name_;
  std::u16string text_;
  bool heads_sheet_ = false;
};

// A block at-rule whose children are rules: @media, @supports, @layer with a
// block, @document, @container (type 0x60000002), or @keyframes (0x60000020).
class HALCYNE_API CssGroupingRule : public CssEntity, public detail::CssEntityContainer {
 public:
  CssGroupingRule(CssEntityType::E type, const std::u16string& name, const std::u16string& prelude)
      : CssEntity(type), CssEntityContainer(this), name_(name), prelude_(prelude) {}

  const std::u16string& name() const { return name_; }
  // The text from "@" to "{" (white space included).
  const std::u16string& prelude() const { return prelude_; }
  // The prelude as a reader wants to see it beside a rule: comments left
  // out, each run of white space one blank, none at either end
  // ("@media (max-width:600px)"). Strings keep their text.
  std::u16string display_prelude() const;

  detail::CssEntityContainer* as_container() override { return this; }
  void write(std::u16string& out, bool keep_disabled) const override;

 private:
  friend class detail::CssParser;
  std::u16string name_;
  std::u16string prelude_;
  bool closed_ = true;
};

// The blocks that hold entity (@media, @supports, @layer, @keyframes, ...),
// outermost first, as their display preludes joined by one blank
// ("@media print @supports (display: grid)"): what must hold for a rule to
// apply besides its selector. A rule nested in a style rule names that
// rule's selector in its place (".card @media print" for "& .title" in
// ".card { @media print { & .title {} } }"); a declaration stands where its
// rule stands. Empty for an entity of a sheet itself and for one without a
// parent. The climb stops at the entity's sheet.
HALCYNE_API std::u16string enclosing_block_preludes(const CssEntity& entity);

}  // namespace css
