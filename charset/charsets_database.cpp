/*
 * Turns a parsed data tree into country, area and charset records and builds locales from them.
 * loadFromTree appends to one process-wide database; countryLocale then finds a record and fills
 * an empty locale with new facets made from it. Data has to be loaded before a locale is built,
 * because a finished locale does not see later loads. Missing entries do not stop a load: they
 * read as an empty string, an empty list or the number 0.
 */
#include "charset/charsets_database.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "charset/dead_reference_guard.h"
#include "charset/unicode_library.h"

namespace tools {

namespace {

detail::lazy_singleton<CharsetsDatabase> g_database;

const module_u16string kUtf8 = u"UTF-8";

int integerOf(const DataNode& node) {
  return detail::readInteger(node.value(0), 0);
}

}  // namespace

namespace detail {

int readInteger(const module_u16string& text, int fallback) {
  std::size_t i = 0;
  while (i < text.size() && isWideSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return fallback;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // The limit is one above INT_MAX so that "-2147483648" survives: 2147483648 passes here and
    // becomes INT_MIN when negated, while the unsigned form fails the range check below. Leaving
    // at once also keeps a long run of digits from overflowing the 64-bit value.
    if (value > static_cast<std::int64_t>(INT_MAX) + 1) return fallback;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return fallback;
  return static_cast<int>(value);
}

}  // namespace detail

CharsetsDatabase& CharsetsDatabase::instance() {
  return g_database.get();
}

// The name and alias tables and the country's area names stay unset here; loadFromTree has to fill
// them, as countryLocale dereferences both table pointers without a test.
CharsetsDatabase::CountryInfo CharsetsDatabase::readCountry(const DataNode& lang) {
  CountryInfo country;
  country.windowsId = integerOf(lang.child(u"windows-id"));
  // An unreadable area code is 0, which no real area uses.
  country.areaCode = integerOf(lang.child(u"area-code"));
  country.countryName = lang.child(u"country-name").value(0);
  country.charsets = lang.child(u"charsets").values();
  return country;
}

void CharsetsDatabase::loadFromTree(const DataNode& root) {
  for (const auto& name : root.child(u"universal-charsets").values()) universalCharsets_.push_back(name);

  // The file's own tables, built once: every country without changes of its
  // own shares them.
  const DataNode& aliases = root.child(u"charset-aliases");
  auto fileAliases = std::make_shared<CharsetAliases>();
  for (int i = 0; i < aliases.childCount(); ++i) {
    const DataNode& c = aliases.child(i);
    for (const auto& v : c.values()) fileAliases->emplace(c.name(), v);
  }
  aliases_.insert(fileAliases->begin(), fileAliases->end());

  const DataNode& names = root.child(u"human-readable-charsets");
  auto fileNames = std::make_shared<CharsetNamePairs>();
  for (int i = 0; i < names.childCount(); ++i) {
    const DataNode& c = names.child(i);
    // The pairs come out sorted by child name, since a node keeps its children in that order. A
    // name without values yields a pair with an empty second part.
    fileNames->emplace_back(c.name(), c.value(0));
  }
  humanReadable_.insert(humanReadable_.end(), fileNames->begin(), fileNames->end());

  const DataNode& areas = root.child(u"areas");
  for (int i = areas.firstIndexOf(u"area"), end = areas.endIndexOf(u"area"); i < end; ++i) {
    const DataNode& a = areas.child(i);
    // An unreadable area code is 0, which no real area uses.
    areas_.push_back(Area{a.child(u"default-name").value(0), integerOf(a.child(u"area-code")),
                          a.child(u"charsets").values()});
  }

  for (int i = root.firstIndexOf(u"lang"), end = root.endIndexOf(u"lang"); i < end; ++i) {
    const DataNode& lang = root.child(i);
    countries_.push_back(readCountry(lang));
    CountryInfo& country = countries_.back();

    // Each country's lists follow from the top-level block and its own
    // block only: a country with changes merges them into a deep copy of
    // the top-level block (merging into a shallow copy would change the
    // shared top-level nodes for every country read later).
    if (lang.firstIndexOf(u"charset-aliases") < lang.childCount()) {
      auto countryAliases = aliases.deepClone();
      // The merge follows the sign of each statement: with a top-level "X = a, b", a country's "+X
      // = c" gives a, b, c and its "X = c" gives only c.
      countryAliases->merge(lang.child(u"charset-aliases"));
      auto own = std::make_shared<CharsetAliases>();
      for (int k = 0; k < countryAliases->childCount(); ++k) {
        const DataNode& c = countryAliases->child(k);
        for (const auto& v : c.values()) own->emplace(c.name(), v);
      }
      country.aliases = std::move(own);
    } else {
      country.aliases = fileAliases;
    }

    if (lang.firstIndexOf(u"human-readable-charsets") < lang.childCount()) {
      auto countryNames = names.deepClone();
      countryNames->merge(lang.child(u"human-readable-charsets"));
      auto own = std::make_shared<CharsetNamePairs>();
      for (int k = 0; k < countryNames->childCount(); ++k) {
        const DataNode& c = countryNames->child(k);
        own->emplace_back(c.name(), c.value(0));
      }
      country.humanReadable = std::move(own);
    } else {
      country.humanReadable = fileNames;
    }

    const DataNode& ownAreas = lang.child(u"areas");
    for (int k = ownAreas.firstIndexOf(u"area"), kEnd = ownAreas.endIndexOf(u"area"); k < kEnd; ++k) {
      const DataNode& a = ownAreas.child(k);
      country.areas.push_back(Area{a.child(u"local-name").value(0), integerOf(a.child(u"area-code")), {}});
    }
  }

  // Runs after all countries are read and covers the records of earlier loads too, so a country
  // from a later file still reaches its area. An area with charsets A, B and a country of the same
  // code with B, C ends as A, B, C.
  for (Area& area : areas_) {
    for (const CountryInfo& country : countries_) {
      if (country.areaCode != area.areaCode) continue;
      for (const auto& charset : country.charsets) {
        if (std::find(area.charsets.begin(), area.charsets.end(), charset) == area.charsets.end())
          area.charsets.push_back(charset);
      }
    }
  }
}

// The pointer leads into countries_ and must not be kept across loadFromTree, whose push_back can
// move the records. If two loads bring the same id, the earlier record is found.
const CharsetsDatabase::CountryInfo* CharsetsDatabase::findCountry(const PredicateBase& predicate) const {
  for (const CountryInfo& country : countries_) {
    if (predicate(country)) return &country;
  }
  return nullptr;
}

Locale CharsetsDatabase::countryLocale(int windowsCountryId) const {
  const CountryInfo* country = findCountry(PredicateWinId(windowsCountryId));
  // Id 0 stands for no country, so it is not known even if a record whose id was unreadable
  // carries 0.
  const bool known = windowsCountryId != 0 && country != nullptr;

  Locale locale{Locale::create_empty()};

  auto* countryCharsets = new CharsetsContainerFacet<CountryCharsets>(
      known ? country->charsets : std::vector<module_u16string>{kUtf8});
  locale.install<CountryCharsets>(countryCharsets);

  auto* regionCharsets = new CharsetsContainerFacet<RegionCharsets>();
  if (!known) {
    regionCharsets->add(kUtf8);
  } else {
    // The area's list already holds the country's charsets from loadFromTree. Only the first area
    // with the code is used, and with no such area nothing is added.
    for (const Area& area : areas_) {
      if (area.areaCode != country->areaCode) continue;
      for (const auto& charset : area.charsets) regionCharsets->add(charset);
      break;
    }
  }
  locale.install<RegionCharsets>(regionCharsets);

  locale.install<UniversalCharsets>(new CharsetsContainerFacet<UniversalCharsets>(
      universalCharsets_.empty() ? std::vector<module_u16string>{kUtf8} : universalCharsets_));

  locale.install<tools::CountryInfo>(country != nullptr
                                         ? new CountryInfoImpl(windowsCountryId, country->countryName)
                                         : new CountryInfoImpl(0, u"Unknown Region"));

  // A known country uses the tables tied to its own file; otherwise the lists gathered from all
  // loads serve.
  locale.install<CharsetNames>(known ? new CharsetNamesImpl(*country->humanReadable, *country->aliases)
                                     : new CharsetNamesImpl(humanReadable_, aliases_));

  auto* areaInfo = new AreaInfoImpl();
  for (const Area& area : areas_) areaInfo->setEntry(area.areaCode, area.name, area.charsets);
  if (country != nullptr) {
    for (const Area& own : country->areas) areaInfo->setEntryName(own.areaCode, own.name);
  }
  locale.install<AreaInfo>(areaInfo);

  // countryCharsets is held by the locale's table now.
  locale.install<DefaultConverter>(countryCharsets->count() > 0
                                       ? new DefaultConverterImpl(countryCharsets->xat(0).c_str())
                                       : new DefaultConverterImpl());
  return locale;
}

bool loadLocaleCountryInformations(module_u16string path, int countryId) {
  std::unique_ptr<DataNode> tree;
  // Only reading is guarded: an error in a companion file also leads to the empty tree, while an
  // exception from building the locale passes to the caller.
  try {
    tree = DataNode::loadWithCompanions(path);
  } catch (...) {
    loadLocaleCountryInformations(DataNode(), countryId);
    return false;
  }
  loadLocaleCountryInformations(*tree, countryId);
  return true;
}

void loadLocaleCountryInformations(const DataNode& root, int countryId) {
  CharsetsDatabase& database = CharsetsDatabase::instance();
  database.loadFromTree(root);
  if (countryId != 0) {
    Locale& classic = detail::classicLocaleObject();
    // The locale is complete before the assignment, so if building it throws, the classic and
    // global locales stay as they were, though the database keeps the loaded content.
    classic = database.countryLocale(countryId);
    Locale::global = classic;
  }
}

Locale getCountryLocale(int windowsCountryId) {
  return CharsetsDatabase::instance().countryLocale(windowsCountryId);
}

Locale getDefaultLocale() {
  return getCountryLocale(0);
}

}  // namespace tools
