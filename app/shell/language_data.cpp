#include "app/shell/language_data.h"

#include <cstdlib>
#include <exception>

#include "app/utl/module_text.h"
#include "charset/charsets_database.h"
#include "charset/data_node.h"

wxString TerritoryOfLocaleName(const wxString& name) {
  const int underscore = name.Find('_');
  if (underscore == wxNOT_FOUND) return wxString();
  wxString territory;
  for (size_t i = static_cast<size_t>(underscore) + 1; i < name.length(); ++i) {
    const wxUniChar c = name[i];
    if (c == '.' || c == '@') break;
    territory += c;
  }
  return territory.Upper();
}

wxString LocaleTerritory() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) return TerritoryOfLocaleName(wxString::FromUTF8(value));
  }
  return wxString();
}

int CountryIdOfTerritory(const wxString& dataFile, const wxString& territory) {
  if (territory.empty()) return 0;
  const auto root = tools::DataNode::loadWithCompanions(utl::ToUtf16As<tools::module_u16string>(dataFile));
  return CountryIdOfTerritory(*root, territory);
}

int CountryIdOfTerritory(const tools::DataNode& root, const wxString& territory) {
  if (territory.empty()) return 0;
  const tools::module_u16string wanted = utl::ToUtf16As<tools::module_u16string>(territory);
  const tools::module_u16string lang = u"lang";
  for (int i = root.firstIndexOf(lang); i < root.endIndexOf(lang); ++i) {
    const tools::DataNode& block = root.child(i);
    if (block.child(u"iso-code").value(0) != wanted) continue;
    const wxString id = utl::ToWxString(block.child(u"windows-id").value(0));
    long number = 0;
    return id.ToLong(&number) ? static_cast<int>(number) : 0;
  }
  return 0;
}

int LoadLanguageData(const wxString& dataFile, const wxString& territory) {
  int country = 0;
  try {
    // Read once: the territory's block is looked up in the same tree the
    // database is loaded from.
    const auto root = tools::DataNode::loadWithCompanions(utl::ToUtf16As<tools::module_u16string>(dataFile));
    country = CountryIdOfTerritory(*root, territory);
    tools::loadLocaleCountryInformations(*root, country);
  } catch (const std::exception&) {
    // A missing or damaged database leaves the library's own; no message.
    country = 0;
  }
  return country;
}
