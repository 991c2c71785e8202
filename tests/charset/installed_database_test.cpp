// The installed data/lang.dat read through libqvcharset.so's exports, the
// way the program reads it at start-up.

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charset/charsets_database.h"
#include "charset/data_node.h"
#include "charset/facets.h"
#include "charset/unicode_library.h"
#include "tests/support/text.h"

namespace {

using tools::module_u16string;

// Widens each byte to one UTF-16 unit, which gives the right characters for an ASCII path only.
tools::module_u16string installedPath() {
  const std::string path = QV_OUTPUT_DIR "/data/lang.dat";
  return module_u16string(path.begin(), path.end());
}

// The charsets listed are a required prefix in order; the file may list more for the country, as
// the test checks only that many entries.
struct CountryCase {
  int windowsId;
  const char16_t* name;
  std::vector<module_u16string> firstCharsets;
  const char16_t* areaName;  // the country's own name of its area where it has one
};

class InstalledDatabaseTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite: the library is initialized, then the file is loaded with 420 as
  // the user's country. The tests share the global locale this sets up, so none of them may
  // replace it.
  static void SetUpTestSuite() {
    tools::unicodeLibInitialize();
    loaded_ = tools::loadLocaleCountryInformations(installedPath(), 420);
  }
  static void TearDownTestSuite() { tools::unicodeLibShutdown(); }
  static bool loaded_;
};
// The load result is kept here because the set-up is static; the first test asserts it.
bool InstalledDatabaseTest::loaded_ = false;

TEST_F(InstalledDatabaseTest, UserCountryBecomesTheGlobalLocale) {
  ASSERT_TRUE(loaded_);
  const auto& info = tools::useFacet<tools::CountryInfo>(tools::Locale::global);
  EXPECT_EQ(info.getCountryId(), 420);
  EXPECT_EQ(info.xgetCountryName(), u"Czech Republic");
  // Equality of handles means one shared table, so loading has to leave both names on the same
  // locale and not on two with equal content.
  EXPECT_EQ(tools::Locale::global, tools::Locale::classic);
  tools::module_std_string bytes;
  // The default converter follows the user's country, whose first charset is windows-1250: U+0161
  // becomes 0x9A and U+0165 becomes 0x9D. The 2 counts UTF-16 units.
  tools::getDefaultConverter()->fromUnicode(bytes, u"\u0161\u0165", 2);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\x9A\x9D");  // windows-1250
  // The Czech names of charsets and areas.
  const auto& names = tools::useFacet<tools::CharsetNames>(tools::Locale::global);
  EXPECT_EQ(names.xfromICUToHumanReadable(u"windows-1250"), u"Středoevropské (Windows)");
  EXPECT_EQ(names.xfromHumanReadableToICU(u"Středoevropské (ISO-8859-2)"), u"ISO-8859-2");
  const auto& areas = tools::useFacet<tools::AreaInfo>(tools::Locale::global);
  // Has to be fatal, since index 2 is read next.
  ASSERT_GT(areas.count(), 2);
  EXPECT_EQ(areas.xname(2), u"Střední Evropa");
}

TEST_F(InstalledDatabaseTest, CountriesByWindowsId) {
  const CountryCase cases[] = {
      {1, u"United States", {u"windows-1252", u"ISO-8859-1"}, u"North America"},
      {2, u"Canada", {u"windows-1252", u"ISO-8859-1"}, u"North America"},
      {7, u"Russia", {u"windows-1251", u"KOI8-R"}, u"Восточная Европа"},
      {44, u"United Kingdom", {u"windows-1252"}, u"Western Europe"},
      {49, u"Germany", {u"windows-1252"}, u"Westeuropa"},
      {81, u"Japan", {u"Shift_JIS", u"EUC-JP", u"ISO-2022-JP"}, u"East Asia"},
      {86, u"China", {u"GB18030"}, u"East Asia"},
      {420, u"Czech Republic", {u"windows-1250", u"ISO-8859-2"}, u"Střední Evropa"},
      {972, u"Israel", {u"windows-1255", u"ISO-8859-8-I"}, u"Middle East"},
      {981, u"Iran", {u"windows-1256"}, u"Middle East"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowsId);
    // Built from the id alone, so each row is looked up independently of the user country 420.
    const tools::Locale locale(c.windowsId);
    const auto& info = tools::useFacet<tools::CountryInfo>(locale);
    EXPECT_EQ(info.getCountryId(), c.windowsId);
    EXPECT_EQ(info.xgetCountryName(), c.name);
    const auto& charsets = tools::useFacet<tools::CountryCharsets>(locale);
    // Guards the indexed reads below when the file lists fewer charsets than the row expects.
    ASSERT_GE(charsets.count(), c.firstCharsets.size());
    for (unsigned i = 0; i < c.firstCharsets.size(); ++i) EXPECT_EQ(charsets.xat(i), c.firstCharsets[i]);
    // A country's first charset must also be among the charsets of its region.
    EXPECT_TRUE(tools::useFacet<tools::RegionCharsets>(locale).xhasCharset(charsets.xat(0).c_str()));
    EXPECT_EQ(tools::useFacet<tools::UniversalCharsets>(locale).xat(0), u"UTF-8");
    // Aliases pages use lead to ICU's names.
    EXPECT_EQ(tools::useFacet<tools::CharsetNames>(locale).xfromAliasToICUName(u"latin2"), u"ISO-8859-2");
    const auto& areas = tools::useFacet<tools::AreaInfo>(locale);
    bool areaFound = false;
    // The position of the area in the list is not fixed, so the whole list is searched, and the
    // "or" keeps an earlier match.
    for (int i = 0; i < areas.count(); ++i) areaFound = areaFound || areas.xname(i) == c.areaName;
    EXPECT_TRUE(areaFound);
  }
}

// Every country of the installed file answers charset names and aliases
// from the file's tables changed by its own block only: the answers are
// checked against the tables merged into a fresh deep copy for each country.
TEST_F(InstalledDatabaseTest, EveryCountrysNamesAndAliasesComeFromItsOwnBlock) {
  // A second tree, read apart from the one the library loaded, so the expected answers do not come
  // from the facets under test.
  const auto root = tools::DataNode::loadWithCompanions(installedPath());
  const tools::DataNode& aliases = root->child(u"charset-aliases");
  const tools::DataNode& names = root->child(u"human-readable-charsets");
  std::set<int> seen;
  int checkedWithOwnChanges = 0;
  for (int i = root->firstIndexOf(u"lang"); i < root->endIndexOf(u"lang"); ++i) {
    const tools::DataNode& lang = root->child(i);
    const module_u16string idText = lang.child(u"windows-id").value(0);
    // Text without a leading number gives 0, and such a block is skipped below.
    const int id = std::atoi(qv_test::narrow(idText).c_str());
    // A later block with an id seen before is not the one its locale shows.
    if (id == 0 || !seen.insert(id).second) continue;
    SCOPED_TRACE(id);
    // Merging changes its target, so each country gets fresh clones. Merging into the shared nodes
    // would carry one country's changes over to the next.
    auto expectedAliases = aliases.deepClone();
    auto expectedNames = names.deepClone();
    // A block counts as present when its first index lies below the child count; only then is
    // there something to merge.
    const bool ownAliases = lang.firstIndexOf(u"charset-aliases") < lang.childCount();
    const bool ownNames = lang.firstIndexOf(u"human-readable-charsets") < lang.childCount();
    if (ownAliases) expectedAliases->merge(lang.child(u"charset-aliases"));
    if (ownNames) expectedNames->merge(lang.child(u"human-readable-charsets"));
    if (ownAliases || ownNames) ++checkedWithOwnChanges;

    const tools::Locale locale(id);
    const auto& facet = tools::useFacet<tools::CharsetNames>(locale);
    for (int k = 0; k < expectedNames->childCount(); ++k) {
      const tools::DataNode& c = expectedNames->child(k);
      EXPECT_EQ(facet.xfromICUToHumanReadable(c.name()), c.value(0));
    }
    // Several children may carry the same charset name, so their values are gathered under one key
    // in tree order before comparing.
    std::map<module_u16string, std::vector<module_u16string>> expected;
    for (int k = 0; k < expectedAliases->childCount(); ++k) {
      const tools::DataNode& c = expectedAliases->child(k);
      for (const auto& v : c.values()) expected[c.name()].push_back(v);
    }
    for (const auto& entry : expected) {
      const tools::module_u16string_list got = facet.xgetCharsetAliases(entry.first);
      // Compares element by element, so the order of the aliases matters as well as their content.
      EXPECT_EQ(std::vector<module_u16string>(got.begin(), got.end()), entry.second)
          << qv_test::narrow(entry.first);
    }
  }
  // Without a lower bound, a file with no usable country would pass because the loop checked
  // nothing.
  EXPECT_GT(seen.size(), 100u);
  // The file has countries with changes of their own (Czech, German, ...).
  EXPECT_GT(checkedWithOwnChanges, 2);
}

TEST_F(InstalledDatabaseTest, UnknownIdGetsTheFallbacks) {
  // No country block has this id, so the facets have to answer with their fallbacks instead of
  // throwing.
  const tools::Locale locale(1033);
  EXPECT_EQ(tools::useFacet<tools::CountryInfo>(locale).xgetCountryName(), u"Unknown Region");
  EXPECT_EQ(tools::useFacet<tools::CountryCharsets>(locale).xat(0), u"UTF-8");
}

}  // namespace
