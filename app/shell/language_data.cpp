#include "app/shell/language_data.h"

#include <unicode/uloc.h>

#include <cstdlib>
#include <exception>

#include "app/utl/module_text.h"
#include "charset/charsets_database.h"
#include "charset/data_node.h"
#include "charset/locale.h"

namespace {

// The territory where language (an ISO 639 code) is most likely spoken;
// empty when ICU knows none.
wxString LikelyTerritoryOfLanguage(const wxString& language) {
  char likely[ULOC_FULLNAME_CAPACITY] = {};
  char country[ULOC_COUNTRY_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  uloc_addLikelySubtags(language.utf8_str(), likely, sizeof likely, &status);
  if (U_FAILURE(status)) return wxString();
  uloc_getCountry(likely, country, sizeof country, &status);
  if (U_FAILURE(status)) return wxString();
  return wxString::FromUTF8(country).Upper();
}

}  // namespace

wxString TerritoryOfLocaleName(const wxString& name) {
  // language[_territory][.codeset][@modifier]
  const wxString bare = name.BeforeFirst('@').BeforeFirst('.');
  if (bare.empty() || bare == "C" || bare == "POSIX") return wxString();
  if (bare.Find('_') != wxNOT_FOUND) return bare.AfterFirst('_').Upper();
  // A language alone implies its country.
  return LikelyTerritoryOfLanguage(bare.Lower());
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
    // Without a country the library keeps the locale it started with, made
    // before the database was read: it knows no areas. The database's
    // neutral locale has them all.
    if (country == 0) tools::Locale::global = tools::getCountryLocale(0);
  } catch (const std::exception&) {
    // A missing or damaged database leaves the library's own; no message.
    country = 0;
  }
  return country;
}
