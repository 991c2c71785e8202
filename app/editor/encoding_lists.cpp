/*
 * Turns charset names, taken from the library's locale facets or detected in a file's bytes, into
 * numbered menu entries, and turns a menu text back into a charset name. The global locale decides
 * which charsets and areas are listed, while a locale built from the language id decides how they
 * are written. AppendEncodingItems assembles one submenu from these texts; BuildEncodingMenus
 * copies that list four times and gives each copy its own range of ids.
 */
#include "app/editor/encoding_lists.h"

#include "app/utl/charset_helpers.h"
#include "app/utl/module_text.h"
#include "charset/facets.h"
#include "charset/locale.h"

namespace {

wxString Text(const tools::module_u16string& units) {
  return utl::ToWxString(units.data(), units.size());
}

tools::module_u16string Units(const std::wstring& text) {
  return tools::module_u16string(text.begin(), text.end());
}

wxString HumanName(const tools::module_u16string& charset, std::int32_t language) {
  const tools::Locale editor(language);
  return Text(tools::useFacet<tools::CharsetNames>(editor).xfromICUToHumanReadable(charset));
}

}  // namespace

wxString CountryCharsetMenuText(unsigned index, std::int32_t language) {
  const auto& charsets = tools::useFacet<tools::CountryCharsets>(tools::Locale::global);
  return HumanName(charsets.xat(index), language);
}

wxString AreaCharsetMenuText(int area, unsigned index, std::int32_t language) {
  const auto& areas = tools::useFacet<tools::AreaInfo>(tools::Locale::global);
  return HumanName(areas.xcharsets(area).at(index), language);
}

wxString AreaMenuName(int area, std::int32_t language) {
  const tools::Locale editor(language);
  return Text(tools::useFacet<tools::AreaInfo>(editor).xname(area));
}

wxString CharsetMenuText(const std::wstring& charset, std::int32_t language) {
  return HumanName(Units(charset), language);
}

std::wstring CharsetFromMenuText(const wxString& text, std::int32_t language) {
  const tools::Locale editor(language);
  const tools::module_u16string name = tools::useFacet<tools::CharsetNames>(editor).xfromHumanReadableToICU(
      utl::ToUtf16As<tools::module_u16string>(text));
  const wxString back = Text(name);
  return back.ToStdWstring();
}

std::vector<std::wstring> DetectedMenuCharsets(const std::string& bytes) {
  std::vector<std::u16string> names;
  // Detection that throws counts as finding nothing; the list is cleared because it may be partly
  // filled by then.
  try {
    utl::ListDetectedCharsets(bytes, names);
  } catch (...) {
    names.clear();
  }
  std::vector<std::wstring> usable;
  for (const std::u16string& name : names)
    if (utl::IsConvertibleCharset(name)) usable.emplace_back(name.begin(), name.end());
  return usable;
}

unsigned AppendEncodingItems(std::vector<MENUITEMDESC>& items, unsigned firstId, const std::string& rawBytes,
                             std::int32_t language) {
  unsigned id = firstId;
  auto charset = [&](const wxString& text) { return MENUITEMDESC{id++, text, {}, true}; };
  // Each list is built whole before it goes in: a missing facet leaves that
  // list out and the menu goes on.
  const unsigned start = id;
  try {
    std::vector<MENUITEMDESC> first;
    if (!rawBytes.empty()) {
      for (const std::wstring& name : DetectedMenuCharsets(rawBytes))
        first.push_back(charset(CharsetMenuText(name, language)));
    } else {
      const auto& country = tools::useFacet<tools::CountryCharsets>(tools::Locale::global);
      for (unsigned i = 0; i < country.count(); ++i)
        first.push_back(charset(CountryCharsetMenuText(i, language)));
    }
    items.insert(items.end(), first.begin(), first.end());
  } catch (const tools::BadFacet&) {
    // The entries numbered so far go away with first, so their ids are given out again: with
    // firstId 100, the separator then gets 100.
    id = start;
  }
  items.push_back(MENUITEMDESC{id++, wxString(), {}, false});
  const unsigned restart = id;
  try {
    const auto& areas = tools::useFacet<tools::AreaInfo>(tools::Locale::global);
    std::vector<MENUITEMDESC> popups;
    for (int area = 0; area < areas.count(); ++area) {
      const auto& names = areas.xcharsets(area);
      if (names.empty()) continue;
      // The popup takes its id before its children do, the same order Renumber follows. An area
      // without charsets uses no id.
      MENUITEMDESC popup{id++, AreaMenuName(area, language), {}, false};
      for (unsigned i = 0; i < names.size(); ++i)
        popup.children.push_back(charset(AreaCharsetMenuText(area, i, language)));
      popups.push_back(std::move(popup));
    }
    items.insert(items.end(), popups.begin(), popups.end());
  } catch (const tools::BadFacet&) {
    id = restart;
  }
  return id;
}

namespace {

// Gives every entry of items (nested ones too) the next id from id.
unsigned Renumber(std::vector<MENUITEMDESC>& items, unsigned id) {
  // An entry is numbered before its children, and its next sibling goes on where they ended. From
  // 10, a plain entry gets 10, a popup with two children 11, the children 12 and 13, and 14 is
  // returned.
  for (MENUITEMDESC& item : items) {
    item.id = id++;
    id = Renumber(item.children, id);
  }
  return id;
}

}  // namespace

EncodingMenus BuildEncodingMenus(unsigned firstId, const std::string& rawBytes, std::int32_t language) {
  std::vector<MENUITEMDESC> entries;
  AppendEncodingItems(entries, 0, rawBytes, language);
  EncodingMenus menus;
  // Each submenu owns a full copy, so renumbering one leaves the others alone. The calls below
  // must keep their order, as each starts at the id the one before returned. With five entries,
  // nested ones counted, and firstId 100, Re-open takes 100 to 104, Save starts at 105, Save As at
  // 110, Save All at 115, and next is 120.
  menus.reopen = menus.save = menus.saveAs = menus.saveAll = entries;
  menus.saveBoundary = Renumber(menus.reopen, firstId);
  menus.saveAsBoundary = Renumber(menus.save, menus.saveBoundary);
  menus.saveAllBoundary = Renumber(menus.saveAs, menus.saveAsBoundary);
  menus.next = Renumber(menus.saveAll, menus.saveAllBoundary);
  return menus;
}
