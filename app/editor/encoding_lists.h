#pragma once

// The charsets the editor's encoding menus offer, by the names people read,
// in the editor's language, and the way back from a menu text to the name
// the charset library knows.
//
//   EncodingMenus menus = BuildEncodingMenus(ID_ENCODING_FIRST, view->GetRawBytes(), language);
//   std::wstring charset = CharsetFromMenuText(item.text, language);   // "windows-1250"
//
// The lists come from the charset library's locale facets: the user's
// country's charsets and the areas' counts and charsets from the global
// locale (tools::Locale::global), area names and charset names from the
// locale of the editor's country (editor_language.h), made afresh for each
// text. A missing facet throws tools::BadFacet from the text functions;
// AppendEncodingItems leaves out a list whose facet is missing.
//
// Threads: the user-interface thread (the global locale is set at start-up).

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/controls/menu_item_desc.h"

// The name, in the editor's language, of charset index of the user's
// country.
wxString CountryCharsetMenuText(unsigned index, std::int32_t language);
// The name of charset index of area.
wxString AreaCharsetMenuText(int area, unsigned index, std::int32_t language);
// The name of area in the editor's language.
wxString AreaMenuName(int area, std::int32_t language);
// The name people read for a library charset name (the name itself when the
// library has none).
wxString CharsetMenuText(const std::wstring& charset, std::int32_t language);
// The library charset name of a menu text (the text itself when the library
// knows none).
std::wstring CharsetFromMenuText(const wxString& text, std::int32_t language);

// The charsets detected in bytes, best first, without those the converters
// refuse.
std::vector<std::wstring> DetectedMenuCharsets(const std::string& bytes);

// Appends one encoding submenu's entries to items, numbered from firstId
// (every entry takes an id, separators and area popups too), and returns
// the first id not used: the first group (the charsets detected in rawBytes,
// best first, or the user's country's when rawBytes is empty), a separator,
// then per area that has charsets its popup of them. Charset entries are
// checkable.
unsigned AppendEncodingItems(std::vector<MENUITEMDESC>& items, unsigned firstId, const std::string& rawBytes,
                             std::int32_t language);

// The File menu's four encoding submenus for a tab that keeps rawBytes
// (Re-open, Save, Save As and Save All with Encoding): one list of entries
// (AppendEncodingItems), the same in each submenu, numbered on from firstId
// through the four in that order. The lists follow from the bytes alone, so
// a tab lists the same charsets whenever its menus are built, and as a tab
// holding the same file's bytes does.
struct EncodingMenus {
  std::vector<MENUITEMDESC> reopen, save, saveAs, saveAll;
  // The first ids of the Save, Save As and Save All submenus, and the first
  // id not used.
  unsigned saveBoundary = 0;
  unsigned saveAsBoundary = 0;
  unsigned saveAllBoundary = 0;
  unsigned next = 0;
};
EncodingMenus BuildEncodingMenus(unsigned firstId, const std::string& rawBytes, std::int32_t language);
