/*
 * Tests the charsets database: reading it from brace data, looking up countries by Windows id and
 * building a country's locale. The text in kData is parsed to a tree and loaded, which fills the
 * top-level tables, the areas and the countries. countryLocale then combines a country's record,
 * its area and the shared tables into facets, and the tests read the facets back. Later tests
 * cover unknown ids, an empty database, charsets that have no converter and the integer reader.
 */
#include "charset/charsets_database.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charset/facets.h"
#include "charset/locale_access.h"
#include "data_tree_dump.h"

namespace {

using tools::CharsetsDatabase;
using tools::module_u16string;
using Names = std::vector<module_u16string>;

// A small database: two areas, three countries (one sharing its Windows id
// with a later one), per-country changes to the aliases and names.
const char16_t* const kData =
    uR"data(
universal-charsets = UTF-8;
charset-aliases {
  windows-1250 = cp1250, x-cp1250;
  windows-1252 = cp1252;
}
human-readable-charsets {
  windows-1250 = "Central European (Windows-1250)";
  windows-1252 = "Western European (Windows-1252)";
  ISO-8859-2 = "Central European (ISO-8859-2)";
}
areas {
  area { area-code = 2; default-name = "Central Europe"; charsets = windows-1250; }
  area { area-code = 1; default-name = "Western Europe"; charsets = windows-1252, ISO-8859-15; }
  area { area-code = nine; default-name = "Unreadable"; }
}
lang {
  windows-id = 420; iso-code = CZ; area-code = 2; country-name = "Czech Republic";
  charsets = windows-1250, ISO-8859-2;
  charset-aliases { windows-1250+ = "středoevropské"; }
  human-readable-charsets { ISO-8859-2 = "Latin 2"; }
  areas { area { area-code = 2; local-name = "Střední Evropa"; } area { area-code = 7; local-name = "Jinde"; } }
}
lang {
  windows-id = 421; area-code = 2; country-name = "Slovakia";
  charsets = windows-1250, ISO-8859-2, KOI8-R;
}
lang { windows-id = 44; area-code = 1; country-name = "United Kingdom"; charsets = windows-1252, ISO-8859-1; }
lang { windows-id = 1; area-code = 5; country-name = "United States"; charsets = windows-1252; }
lang { windows-id = 1; area-code = 5; country-name = "Canada (shares the id)"; charsets = UTF-8; }
lang { windows-id = 86; area-code = 3; country-name = "Nowhere"; }
)data";

// Each test gets a new database loaded once from kData, so a test may load more into it without
// affecting the others.
class CharsetsDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { database_.loadFromTree(*tools::DataNode::readText(kData)); }

  // Reads a whole list facet in its own order, so one comparison checks content, order and
  // duplicates. It fits the country, region and universal lists, which share count and xat.
  template <class T>
  Names names(const tools::Locale& locale) {
    Names out;
    const auto& facet = tools::useFacet<T>(locale);
    for (unsigned i = 0; i < facet.count(); ++i) out.push_back(facet.xat(i));
    return out;
  }
  // The default converter, told by what it makes of U+0164: 0x8D in
  // windows-1250, the substitute byte 0x1A in windows-1252, C5 A4 in UTF-8.
  std::string defaultConverterName(const tools::Locale& locale) {
    tools::module_std_string bytes;
    tools::useFacet<tools::DefaultConverter>(locale).get()->fromUnicode(bytes, u"\u0164", 1);
    const std::string b(bytes.begin(), bytes.end());
    if (b == "\x8D") return "windows-1250";
    if (b == "\x1A") return "windows-1252";
    if (b == "\xC5\xA4") return "UTF-8";
    // A converter that gives other bytes yields a name no test expects, so the comparison fails
    // instead of passing for the wrong charset.
    return "unknown";
  }

  CharsetsDatabase database_;
};

TEST_F(CharsetsDatabaseTest, TopLevelTables) {
  EXPECT_EQ(database_.universalCharsets(), Names{u"UTF-8"});
  ASSERT_EQ(database_.humanReadable().size(), 3u);
  EXPECT_EQ(database_.humanReadable()[0].first, u"ISO-8859-2");  // children are ordered by name
  // The aliases are keyed by ICU name with one entry for each alias, so cp1250 and x-cp1250 count
  // as 2.
  EXPECT_EQ(database_.aliases().count(u"windows-1250"), 2u);
  ASSERT_EQ(database_.areas().size(), 3u);
  EXPECT_EQ(database_.areas()[0].areaCode, 2);
  EXPECT_EQ(database_.areas()[0].name, u"Central Europe");
  // Own charsets first, then those of the area's countries it lacks, once.
  EXPECT_EQ(database_.areas()[0].charsets, (Names{u"windows-1250", u"ISO-8859-2", u"KOI8-R"}));
  // The United Kingdom belongs to area 1 and lists windows-1252 and ISO-8859-1. The first is
  // already among the area's own charsets, so only the second is added at the end.
  EXPECT_EQ(database_.areas()[1].charsets, (Names{u"windows-1252", u"ISO-8859-15", u"ISO-8859-1"}));
  EXPECT_EQ(database_.areas()[2].areaCode, 0);  // unreadable: 0, used by no area
  // Both records with Windows id 1 are kept; a shared id is settled at lookup and not while
  // loading.
  ASSERT_EQ(database_.countries().size(), 6u);
  EXPECT_EQ(database_.countries()[0].windowsId, 420);
  EXPECT_EQ(database_.countries()[0].countryName, u"Czech Republic");
}

// Czech comes before Slovakia in the data and changes both tables, so a change written to a shared
// table would show up in the Slovak record.
TEST_F(CharsetsDatabaseTest, CountryChangesStayWithTheirCountry) {
  const auto* czech = database_.findCountry(CharsetsDatabase::PredicateWinId(420));
  const auto* slovak = database_.findCountry(CharsetsDatabase::PredicateWinId(421));
  ASSERT_NE(czech, nullptr);
  ASSERT_NE(slovak, nullptr);
  // The two shared aliases and the one that the Czech block adds under "windows-1250+" make 3.
  EXPECT_EQ(czech->aliases->count(u"windows-1250"), 3u);
  // The Czech additions must not leak into the countries read after it, nor
  // into the top-level tables.
  EXPECT_EQ(slovak->aliases->count(u"windows-1250"), 2u);
  EXPECT_EQ(database_.aliases().count(u"windows-1250"), 2u);
  // Returns a visible marker for a missing name, so a lost entry shows in the failure message and
  // cannot be taken for an empty name.
  auto humanName = [](const tools::CharsetNamePairs& pairs, const char16_t* icu) {
    for (const auto& p : pairs)
      if (p.first == icu) return p.second;
    return module_u16string(u"<none>");
  };
  EXPECT_EQ(humanName(*czech->humanReadable, u"ISO-8859-2"), u"Latin 2");
  EXPECT_EQ(humanName(*slovak->humanReadable, u"ISO-8859-2"), u"Central European (ISO-8859-2)");
  EXPECT_EQ(humanName(database_.humanReadable(), u"ISO-8859-2"), u"Central European (ISO-8859-2)");
  // The countries without changes of their own share the file's tables;
  // the one with changes holds its own.
  const auto* british = database_.findCountry(CharsetsDatabase::PredicateWinId(44));
  ASSERT_NE(british, nullptr);
  // This compares the pointers: both countries must refer to one table. The checks with a star
  // further down compare the contents.
  EXPECT_EQ(slovak->aliases, british->aliases);
  EXPECT_EQ(slovak->humanReadable, british->humanReadable);
  EXPECT_NE(czech->aliases, slovak->aliases);
  EXPECT_NE(czech->humanReadable, slovak->humanReadable);
  // The shared table has the same content as the top-level one, so a country without changes sees
  // just the file's names.
  EXPECT_EQ(*slovak->aliases, database_.aliases());
  EXPECT_EQ(*slovak->humanReadable, database_.humanReadable());
  ASSERT_EQ(czech->areas.size(), 2u);
  EXPECT_EQ(czech->areas[0].name, u"Střední Evropa");
  // A country's own area carries only a local name. The charsets are joined to it from the
  // database's area when the locale is built.
  EXPECT_TRUE(czech->areas[0].charsets.empty());
}

TEST_F(CharsetsDatabaseTest, LocaleOfAKnownCountry) {
  const tools::Locale locale = database_.countryLocale(420);
  EXPECT_EQ(names<tools::CountryCharsets>(locale), (Names{u"windows-1250", u"ISO-8859-2"}));
  // KOI8-R is listed only by Slovakia. It reaches the Czech region list through area 2, which
  // collects the charsets of its countries.
  EXPECT_EQ(names<tools::RegionCharsets>(locale), (Names{u"windows-1250", u"ISO-8859-2", u"KOI8-R"}));
  EXPECT_EQ(names<tools::UniversalCharsets>(locale), Names{u"UTF-8"});
  const auto& info = tools::useFacet<tools::CountryInfo>(locale);
  EXPECT_EQ(info.getCountryId(), 420);
  EXPECT_EQ(info.xgetCountryName(), u"Czech Republic");
  const auto& charsetNames = tools::useFacet<tools::CharsetNames>(locale);
  EXPECT_EQ(charsetNames.xfromICUToHumanReadable(u"ISO-8859-2"), u"Latin 2");
  // This alias exists only in the Czech block, so the locale must use the country's own table and
  // not the file's.
  EXPECT_EQ(charsetNames.xfromAliasToICUName(u"středoevropské"), u"windows-1250");
  const auto& areas = tools::useFacet<tools::AreaInfo>(locale);
  // The three areas of the database and the Czech area 7, which the database does not have, make
  // 4. The database's areas come first in file order, then the extra one.
  ASSERT_EQ(areas.count(), 4);
  EXPECT_EQ(areas.xname(0), u"Střední Evropa");  // the country's own name for its area
  EXPECT_EQ(areas.xcharsets(0), (Names{u"windows-1250", u"ISO-8859-2", u"KOI8-R"}));
  EXPECT_EQ(areas.xname(1), u"Western Europe");
  EXPECT_EQ(areas.xname(3), u"Jinde");  // own area the database lacks: no charsets
  EXPECT_TRUE(areas.xcharsets(3).empty());
  // The default converter follows the first charset of the country, windows-1250 here.
  EXPECT_EQ(defaultConverterName(locale), "windows-1250");
}

TEST_F(CharsetsDatabaseTest, UnknownCountryAndIdZeroGetFallbacks) {
  // Neither id is in the data, so both take the same path to the fallbacks.
  for (int id : {0, 1033}) {
    SCOPED_TRACE(id);
    const tools::Locale locale = database_.countryLocale(id);
    EXPECT_EQ(names<tools::CountryCharsets>(locale), Names{u"UTF-8"});
    EXPECT_EQ(names<tools::RegionCharsets>(locale), Names{u"UTF-8"});
    const auto& info = tools::useFacet<tools::CountryInfo>(locale);
    // The id asked for is not kept: 1033 is reported as 0 too.
    EXPECT_EQ(info.getCountryId(), 0);
    EXPECT_EQ(info.xgetCountryName(), u"Unknown Region");
    // The top-level names, without any country's changes.
    EXPECT_EQ(tools::useFacet<tools::CharsetNames>(locale).xfromICUToHumanReadable(u"ISO-8859-2"),
              u"Central European (ISO-8859-2)");
    // An alias that is not in the table comes back unchanged, which shows that the Czech addition
    // is absent.
    EXPECT_EQ(tools::useFacet<tools::CharsetNames>(locale).xfromAliasToICUName(u"středoevropské"),
              u"středoevropské");
    // Without a country there are no own areas to add, so only the three of the database remain.
    EXPECT_EQ(tools::useFacet<tools::AreaInfo>(locale).count(), 3);
    EXPECT_EQ(defaultConverterName(locale), "UTF-8");
  }
}

TEST_F(CharsetsDatabaseTest, SpecialCountries) {
  // Area code without an area: no region charsets.
  const tools::Locale us = database_.countryLocale(1);
  // The United States has area code 5, and no area in the data has that code.
  EXPECT_TRUE(names<tools::RegionCharsets>(us).empty());
  // A shared id finds the first record in file order.
  EXPECT_EQ(tools::useFacet<tools::CountryInfo>(us).xgetCountryName(), u"United States");
  // The second record with id 1 lists UTF-8, so windows-1252 confirms that the first record was
  // used.
  EXPECT_EQ(defaultConverterName(us), "windows-1252");
  // No charsets: an empty country list and a UTF-8 default converter.
  const tools::Locale nowhere = database_.countryLocale(86);
  // A known country with no charsets keeps an empty list. The UTF-8 list is given only when the id
  // is unknown or 0.
  EXPECT_TRUE(names<tools::CountryCharsets>(nowhere).empty());
  EXPECT_EQ(defaultConverterName(nowhere), "UTF-8");
}

TEST_F(CharsetsDatabaseTest, LocaleCarriesAllSevenFacets) {
  // The United Kingdom has charsets and an existing area, so no facet depends on a fallback here.
  const tools::Locale locale = database_.countryLocale(44);
  EXPECT_TRUE(tools::hasFacet<tools::CountryCharsets>(locale));
  EXPECT_TRUE(tools::hasFacet<tools::RegionCharsets>(locale));
  EXPECT_TRUE(tools::hasFacet<tools::UniversalCharsets>(locale));
  EXPECT_TRUE(tools::hasFacet<tools::CountryInfo>(locale));
  EXPECT_TRUE(tools::hasFacet<tools::CharsetNames>(locale));
  EXPECT_TRUE(tools::hasFacet<tools::AreaInfo>(locale));
  EXPECT_TRUE(tools::hasFacet<tools::DefaultConverter>(locale));
  // Separately built locales of one country are different tables.
  EXPECT_NE(database_.countryLocale(44), locale);
}

// Loading appends without looking for duplicates: twice six countries make 12, and UTF-8 is listed
// twice. The lookup still finds a matching record, since it takes the first one.
TEST_F(CharsetsDatabaseTest, LoadingAgainAddsEverythingAgain) {
  database_.loadFromTree(*tools::DataNode::readText(kData));
  EXPECT_EQ(database_.countries().size(), 12u);
  EXPECT_EQ(database_.universalCharsets(), (Names{u"UTF-8", u"UTF-8"}));
  EXPECT_EQ(tools::useFacet<tools::CountryInfo>(database_.countryLocale(44)).xgetCountryName(),
            u"United Kingdom");
}

TEST(CharsetsDatabaseEmptyTest, EmptyDatabaseFallbacks) {
  // Nothing is loaded, so the single UTF-8 entry and the region name below come from the code's
  // own fallbacks and not from data.
  CharsetsDatabase empty;
  const tools::Locale locale = empty.countryLocale(0);
  EXPECT_EQ(tools::useFacet<tools::UniversalCharsets>(locale).count(), 1u);
  EXPECT_EQ(tools::useFacet<tools::UniversalCharsets>(locale).xat(0), u"UTF-8");
  EXPECT_EQ(tools::useFacet<tools::AreaInfo>(locale).count(), 0);
  EXPECT_EQ(tools::useFacet<tools::CountryInfo>(locale).xgetCountryName(), u"Unknown Region");
}

// Loading accepts any charset name. The error appears only when countryLocale has to open the
// first charset as the default converter.
TEST(CharsetsDatabaseEmptyTest, UnconvertibleFirstCharsetThrows) {
  CharsetsDatabase database;
  database.loadFromTree(
      *tools::DataNode::readText(u"lang { windows-id = 7; charsets = x-no-such-charset; } lang { windows-id "
                                 u"= 8; charsets = UTF-32LE; }"));
  EXPECT_THROW(database.countryLocale(7), tools::BadCharset);
  // UTF-32LE is a real charset but not a supported one, so it fails with another exception type
  // than the unknown name above.
  EXPECT_THROW(database.countryLocale(8), std::logic_error);
}

TEST(CharsetsDatabaseEmptyTest, UnreadableWindowsIdIsFoundAsZero) {
  CharsetsDatabase database;
  // "none" is no number, so the record gets the Windows id 0, the same id that countryLocale
  // treats as no country for the charset lists.
  database.loadFromTree(
      *tools::DataNode::readText(u"lang { windows-id = none; country-name = Odd; charsets = windows-1252; "
                                 u"areas { area { area-code = 4; local-name = Own; } } }"));
  const tools::Locale locale = database.countryLocale(0);
  // Id 0 is looked up like any other id for the name and own areas, but the
  // charset lists stay the fallbacks.
  EXPECT_EQ(tools::useFacet<tools::CountryInfo>(locale).xgetCountryName(), u"Odd");
  // The record lists windows-1252, but for id 0 the fallback list is used.
  EXPECT_EQ(tools::useFacet<tools::CountryCharsets>(locale).xat(0), u"UTF-8");
  // The database has no areas at all, so the country's own area 4 is the first entry.
  EXPECT_EQ(tools::useFacet<tools::AreaInfo>(locale).xname(0), u"Own");
}

// The second argument of readInteger is the value returned when no number can be read. Leading
// white space and one sign are accepted, and reading stops at the first character that is no
// digit: a tab, "-7" and "x" give -7. A number outside int counts as unreadable, so 2147483648
// gives -1 while -2147483648 still fits.
TEST(ReadIntegerTest, TextStreamRules) {
  const std::pair<const char16_t*, int> cases[] = {{u"420", 420},       {u"  44", 44},
                                                   {u"\t-7x", -7},      {u"+12;", 12},
                                                   {u"", -1},           {u"x1", -1},
                                                   {u"-", -1},          {u"2147483647", 2147483647},
                                                   {u"2147483648", -1}, {u"-2147483648", INT32_MIN}};
  for (const auto& c : cases) {
    // The trace needs a narrow string, so the UTF-16 input is converted to label the failing case.
    SCOPED_TRACE(qv_test::narrow(c.first));
    EXPECT_EQ(tools::detail::readInteger(c.first, -1), c.second);
  }
}

}  // namespace
