#pragma once

// The country, area and charset database, read from the installation's
// data/lang.dat (brace format, with its numbered companion files), and the
// locales built from it.
//
//   tools::loadLocaleCountryInformations(dataFolder + u"/lang.dat", 420);  // user's country
//   tools::Locale czech = tools::getCountryLocale(420);
//
// Keys read from the file: top level "universal-charsets" (values),
// "charset-aliases" and "human-readable-charsets" (one child per ICU charset
// name), "areas" (children "area" with "area-code", "default-name",
// "charsets") and one "lang" block per country ("windows-id", "area-code",
// "country-name", "charsets", optional "charset-aliases" and
// "human-readable-charsets" that change the top-level ones for that country,
// optional "areas" with "area" children holding "area-code" and
// "local-name"). Other keys (such as a country's "iso-code") are ignored
// here.
//
// The database is one per process and only grows: each load adds the file's
// content. Loading and locale building are made by one thread at a time
// (start-up); locales built from it copy what they need.

#include <map>
#include <memory>
#include <vector>

#include "charset/charset_export.h"
#include "charset/data_node.h"
#include "charset/facet_impl.h"
#include "charset/locale.h"
#include "tools/module_string.h"

namespace tools {

class CharsetsDatabase {
 public:
  struct Area {
    module_u16string name;
    int areaCode = 0;
    std::vector<module_u16string> charsets;
  };

  // One country record.
  struct CountryInfo {
    int windowsId = 0;
    int areaCode = 0;
    module_u16string countryName;
    std::vector<module_u16string> charsets;
    // The charset names and aliases this country's locale uses. A country
    // without its own changes shares the tables of the file it was read
    // from with every other such country; one with changes holds its own.
    // Never null in a record made by loadFromTree.
    std::shared_ptr<const CharsetNamePairs> humanReadable;
    std::shared_ptr<const CharsetAliases> aliases;
    std::vector<Area> areas;  // the country's own area names, no charsets
  };

  class PredicateBase {
   public:
    virtual ~PredicateBase() = default;
    virtual bool operator()(const CountryInfo& country) const = 0;
  };

  class PredicateWinId final : public PredicateBase {
   public:
    explicit PredicateWinId(int windowsId) : windowsId_(windowsId) {}
    bool operator()(const CountryInfo& country) const override { return country.windowsId == windowsId_; }

   private:
    int windowsId_;
  };

  // The process's database, created empty on first use. Throws
  // std::logic_error("Dead Reference Detected") after the library's static
  // objects are gone.
  static CharsetsDatabase& instance();

  // Adds the content of a data tree (nothing is cleared).
  void loadFromTree(const DataNode& root);

  // The first record, in file order, for which the predicate holds.
  const CountryInfo* findCountry(const PredicateBase& predicate) const;

  // A new locale carrying the seven facets for that Windows country id.
  // Throws BadCharset (or std::logic_error for UTF-32) when the country's
  // first charset cannot be converted.
  Locale countryLocale(int windowsCountryId) const;

  const std::vector<CountryInfo>& countries() const { return countries_; }
  const std::vector<module_u16string>& universalCharsets() const { return universalCharsets_; }
  const CharsetNamePairs& humanReadable() const { return humanReadable_; }
  const CharsetAliases& aliases() const { return aliases_; }
  const std::vector<Area>& areas() const { return areas_; }

 private:
  static CountryInfo readCountry(const DataNode& lang);

  std::vector<CountryInfo> countries_;
  std::vector<module_u16string> universalCharsets_;
  CharsetNamePairs humanReadable_;
  CharsetAliases aliases_;
  std::vector<Area> areas_;
};

// Reads the data file at path (with its companions) into the database and,
// when countryId is not 0, makes that country's locale the classic and the
// global locale. Returns false when the file could not be read (the
// database then gets nothing, and the locales are replaced all the same).
QVCHARSET_API bool loadLocaleCountryInformations(module_u16string path, int countryId);

// The same for a data tree the caller has read already (with its
// companions), so a caller that looks into the file itself reads it once.
QVCHARSET_API void loadLocaleCountryInformations(const DataNode& root, int countryId);

// The locale of a country by Windows country id. Unknown ids (and 0) get the
// fallbacks: "UTF-8" as the country and area charsets, "Unknown Region".
QVCHARSET_API Locale getCountryLocale(int windowsCountryId);

// getCountryLocale(0).
QVCHARSET_API Locale getDefaultLocale();

namespace detail {
// The decimal integer at the start of text (leading white space skipped,
// optional sign), or fallback when there is none or it does not fit.
int readInteger(const module_u16string& text, int fallback);
}  // namespace detail

}  // namespace tools
