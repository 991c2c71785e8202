#pragma once

#include <functional>

#include "halcyne/css/css_entity.h"
#include "halcyne/css/css_style_sheet_address.h"

namespace css {

// A style sheet: the rules of a linked or imported file or of a <style> block.
// Its text (content_as_string) is the whole sheet; read without edits, it
// gives back exactly the text it was read from. Leaves (@charset, @import,
// @namespace) that stood first are always written first.
class HALCYNE_API CssStyleSheet : public CssEntity, public detail::CssEntityContainer {
 public:
  // Reads text; first_line is the line of the text's first character in its
  // file (a <style> block starts on a line of its page).
  static std::shared_ptr<CssStyleSheet> create(const CssStyleSheetAddress& address,
                                               const tools::module_wstring& text, int first_line = 0);

  const CssStyleSheetAddress& address() const { return address_; }
  void set_address(const CssStyleSheetAddress& address) { address_ = address; }
  // The name under which the CSS tool lists the sheet.
  const tools::module_wstring& title() const { return title_; }
  void set_title(const tools::module_wstring& title) { title_ = title; }
  // The charset the sheet's bytes were read in (its @charset, the server's or
  // the page's), "UTF-8" when none was known.
  const tools::module_wstring& charset() const { return charset_; }
  void set_charset(const tools::module_wstring& charset) { charset_ = charset; }
  // False for a sheet the document was not allowed to load: it has no rules.
  bool is_readable() const { return readable_; }
  void set_readable(bool readable) { readable_ = readable; }
  int first_line() const { return first_line_; }

  // The media list under which the sheet applies: the media attribute of its
  // <link> or <style> element, or the media list of the @import that brought
  // it in (its importer's own list applies on top). Empty: every medium.
  const tools::module_wstring& media_text() const { return media_; }
  void set_media_text(const tools::module_wstring& media) {
    media_ = media;
    note_change(CssChange::structure);
  }
  // The cascade layer that the @import which brought the sheet in names with
  // layer() or layer: has_import_layer() tells whether there is one, the name
  // is empty for an anonymous layer.
  bool has_import_layer() const { return has_layer_; }
  const tools::module_wstring& import_layer_name() const { return layer_; }
  void set_import_layer(bool has_layer, const tools::module_wstring& name) {
    has_layer_ = has_layer;
    layer_ = name;
    note_change(CssChange::structure);
  }
  // The sheet whose @import brought this one in; null for a sheet the page
  // names itself (and once the importer is gone).
  std::shared_ptr<CssStyleSheet> importer() const { return importer_.lock(); }
  void set_importer(const std::shared_ptr<CssStyleSheet>& importer) { importer_ = importer; }
  // False for a sheet that takes no part in the cascade although the page
  // names it: an alternate style sheet (<link rel="alternate stylesheet">),
  // or one of a titled set that is not the page's preferred set.
  bool takes_part() const { return takes_part_; }
  // The source offset of the page element that brought the sheet (see
  // css::StyleSheetOptions::owner_offset); -1 for none.
  std::int64_t owner_offset() const { return owner_offset_; }
  void set_owner_offset(std::int64_t offset) { owner_offset_ = offset; }
  void set_takes_part(bool on) {
    takes_part_ = on;
    note_change(CssChange::structure);
  }

  // Replaces every child by what text holds, keeping this object (lists of
  // the CSS tools are keyed by it), its address, title and first line, then
  // calls the rebuild listener (the document's "CSS changed").
  void rebuild_from_text(const tools::module_wstring& text);
  void set_rebuild_listener(std::function<void(CssStyleSheet&)> listener) { listener_ = std::move(listener); }

  // The @charset of the text, or empty.
  std::u16string declared_charset() const;

  detail::CssEntityContainer* as_container() override { return this; }
  void write(std::u16string& out, bool keep_disabled) const override;

  CssStyleSheet() : CssEntity(CssEntityType::style_sheet), CssEntityContainer(this) {}

 protected:
  std::u16string default_leading(const CssEntityList::iterator& position,
                                 const CssEntity& child) const override;

 private:
  CssStyleSheetAddress address_;
  tools::module_wstring title_;
  tools::module_wstring charset_ = u"UTF-8";
  bool readable_ = true;
  int first_line_ = 0;
  tools::module_wstring media_;
  bool has_layer_ = false;
  tools::module_wstring layer_;
  std::weak_ptr<CssStyleSheet> importer_;
  bool takes_part_ = true;
  std::int64_t owner_offset_ = -1;
  std::function<void(CssStyleSheet&)> listener_;
};

}  // namespace css
