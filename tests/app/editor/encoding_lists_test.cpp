// The encoding menus' lists from the installed data/lang.dat: the editor's
// language picks the names, the first group is the document's detected
// charsets (best first, only those the converters take) or the user's
// country's, the areas follow, and every name maps back to the charset
// the library knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/editor/editor_language.h"
#include "app/editor/encoding_lists.h"
#include "app/utl/charset_helpers.h"
#include "charset/charsets_database.h"
#include "charset/facets.h"
#include "charset/locale.h"
#include "charset/unicode_library.h"

#include "tests/support/charset_database.h"

namespace {

class EncodingListsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv_test::load_charset_database()); }
};

// The names of a list's charset entries, mapped back to library names.
std::vector<std::wstring> Charsets(const std::vector<MENUITEMDESC>& items, std::int32_t language) {
  std::vector<std::wstring> names;
  for (const MENUITEMDESC& item : items)
    if (item.children.empty() && !item.text.empty())
      names.push_back(CharsetFromMenuText(item.text, language));
  return names;
}

TEST(EditorLanguageTest, OnlyCzechGivesItsCountry) {
  const struct {
    int lang;
    int country;
  } cases[] = {{1029, 420}, {0, 0}, {1033, 0}, {420, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    EXPECT_EQ(EditorCountryOfLang(c.lang), c.country);
    EXPECT_EQ(EditorLanguageHolder(c.lang).countryId, c.country);
  }
}

TEST_F(EncodingListsTest, TheEditorsLanguageNamesAreasAndCharsets) {
  const std::int32_t czech = EditorCountryOfLang(1029);
  const std::int32_t other = EditorCountryOfLang(1033);
  EXPECT_EQ(AreaMenuName(2, czech), wxString::FromUTF8("Střední Evropa"));
  EXPECT_EQ(AreaMenuName(2, other), "Central Europe");
  EXPECT_EQ(CharsetMenuText(L"windows-1250", czech), wxString::FromUTF8("Středoevropské (Windows)"));
  EXPECT_EQ(CharsetMenuText(L"windows-1250", other), "Central European (Windows)");
  EXPECT_EQ(CharsetFromMenuText(wxString::FromUTF8("Středoevropské (Windows)"), czech), L"windows-1250");
  EXPECT_EQ(CharsetFromMenuText("Central European (Windows)", other), L"windows-1250");
  // Names without a readable name pass through both ways.
  EXPECT_EQ(CharsetMenuText(L"x-unknown", other), "x-unknown");
  EXPECT_EQ(CharsetFromMenuText("x-unknown", other), L"x-unknown");
  // The country's and the areas' lists come from the global locale, their
  // names from the editor's.
  EXPECT_EQ(CountryCharsetMenuText(0, czech), "Western European (Windows)");
  EXPECT_EQ(AreaCharsetMenuText(2, 0, czech), wxString::FromUTF8("Středoevropské (Windows)"));
  EXPECT_EQ(AreaCharsetMenuText(2, 0, other), "Central European (Windows)");
}

TEST_F(EncodingListsTest, WithoutBytesTheFirstGroupIsTheCountrysCharsetsThenTheAreas) {
  std::vector<MENUITEMDESC> items;
  const unsigned next = AppendEncodingItems(items, 500000, std::string(), 0);
  ASSERT_GE(items.size(), 4u);
  // United Kingdom: windows-1252, ISO-8859-1, ISO-8859-15; then a separator.
  EXPECT_EQ(Charsets({items.begin(), items.begin() + 3}, 0),
            (std::vector<std::wstring>{L"windows-1252", L"ISO-8859-1", L"ISO-8859-15"}));
  EXPECT_TRUE(items[3].text.empty() && items[3].children.empty()) << "the separator";
  // Every entry took the next id, popups and separators too.
  unsigned id = 500000;
  std::function<void(const std::vector<MENUITEMDESC>&)> walk = [&](const std::vector<MENUITEMDESC>& list) {
    for (const MENUITEMDESC& item : list) {
      EXPECT_EQ(item.id, id) << item.text;
      ++id;
      walk(item.children);
    }
  };
  walk(items);
  EXPECT_EQ(next, id);
  // The areas, each a popup of its charsets; windows-1252 of the first
  // group and of Western Europe map to the same name (both get the check).
  const tools::AreaInfo& areas = tools::useFacet<tools::AreaInfo>(tools::Locale::global);
  ASSERT_EQ(items.size(), 4u + static_cast<unsigned>(areas.count()));
  EXPECT_EQ(items[4].text, "Western Europe");
  std::vector<std::wstring> western;
  for (const auto& name : areas.xcharsets(0)) western.emplace_back(name.begin(), name.end());
  EXPECT_EQ(Charsets(items[4].children, 0), western);
  ASSERT_FALSE(western.empty());
  EXPECT_EQ(western.front(), L"windows-1252");
  EXPECT_TRUE(items[4].children[0].checkable);
}

TEST_F(EncodingListsTest, WithBytesTheFirstGroupIsWhatTheDetectorFindsBestFirstWithoutRefusedCharsets) {
  const std::string page =
      "<html><body><p>\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0? \xDD\xF2\xEE "
      "\xF0\xF3\xF1\xF1\xEA\xE8\xE9 \xF2\xE5\xEA\xF1\xF2 \xE2 "
      "\xEA\xEE\xE4\xE8\xF0\xEE\xE2\xEA\xE5.</p></body></html>";
  std::vector<MENUITEMDESC> items;
  AppendEncodingItems(items, 500000, page, 0);
  std::vector<std::wstring> first;
  for (const MENUITEMDESC& item : items) {
    if (item.text.empty()) break;
    first.push_back(CharsetFromMenuText(item.text, 0));
  }
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), L"windows-1251");
  std::vector<std::u16string> all;
  utl::ListDetectedCharsets(page, all);
  // The detector's order, less the charsets the converters refuse.
  std::vector<std::wstring> expected;
  for (const auto& name : all)
    if (name.find(u"UTF-32") == std::u16string::npos && name != u"IBM420_rtl" && name != u"IBM420_ltr" &&
        name != u"IBM424_rtl" && name != u"IBM424_ltr" && utl::IsConvertibleCharset(name))
      expected.emplace_back(name.begin(), name.end());
  EXPECT_EQ(first, expected);
  for (const std::wstring& name : first) EXPECT_EQ(name.find(L"UTF-32"), std::wstring::npos);
  EXPECT_FALSE(utl::IsConvertibleCharset(u"UTF-32"));
  EXPECT_TRUE(utl::IsConvertibleCharset(u"windows-1251"));
}

// The four submenus of a tab, as the frame inserts them: the same entries
// in each, numbered on through all four, the same whenever they are built
// for the same bytes, and a charset listed twice only where the lists name
// it twice (the first group and each area that lists it).
TEST_F(EncodingListsTest, TheFourSubmenusListTheSameCharsetsAsTheListsName) {
  const tools::AreaInfo& areas = tools::useFacet<tools::AreaInfo>(tools::Locale::global);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a new document", ""},
      {"UTF-8 text", "four \xC3\xA9 five"},
      {"Latin-1 text", "four \xE9 five"},
      {"windows-1252 text with curly quotes", "caf\xE9 \x93quoted\x94"},
      {"a Cyrillic page",
       "<html><body><p>\xCF\xF0\xE8\xE2\xE5\xF2, \xEA\xE0\xEA \xE4\xE5\xEB\xE0?</p></body></html>"},
  };
  // The texts of the entries, popups as "title{...}", separators "-".
  std::function<std::string(const std::vector<MENUITEMDESC>&)> shape =
      [&](const std::vector<MENUITEMDESC>& list) {
        std::string text;
        for (const MENUITEMDESC& item : list) {
          text += item.text.empty() ? std::string("-") : item.text.utf8_string();
          if (!item.children.empty()) text += "{" + shape(item.children) + "}";
          text += ";";
        }
        return text;
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodingMenus menus = BuildEncodingMenus(500000, c.bytes, 0);
    const EncodingMenus again = BuildEncodingMenus(500000, c.bytes, 0);
    ASSERT_FALSE(menus.reopen.empty());
    for (const auto* list : {&menus.save, &menus.saveAs, &menus.saveAll})
      EXPECT_EQ(shape(*list), shape(menus.reopen));
    EXPECT_EQ(shape(again.reopen), shape(menus.reopen)) << "built again";
    // Ids run on through the four submenus, each from its boundary.
    unsigned id = 500000;
    std::function<void(const std::vector<MENUITEMDESC>&)> walk = [&](const std::vector<MENUITEMDESC>& list) {
      for (const MENUITEMDESC& item : list) {
        EXPECT_EQ(item.id, id) << item.text;
        ++id;
        walk(item.children);
      }
    };
    walk(menus.reopen);
    EXPECT_EQ(menus.saveBoundary, id);
    walk(menus.save);
    EXPECT_EQ(menus.saveAsBoundary, id);
    walk(menus.saveAs);
    EXPECT_EQ(menus.saveAllBoundary, id);
    walk(menus.saveAll);
    EXPECT_EQ(menus.next, id);
    EXPECT_EQ(menus.next - 500000, 4 * (menus.saveBoundary - 500000));

    // Each charset as often as the lists name it.
    std::vector<std::wstring> firstGroup;
    std::map<std::wstring, int> listed;
    bool inFirst = true;
    for (const MENUITEMDESC& item : menus.reopen) {
      if (item.text.empty()) {
        inFirst = false;
        continue;
      }
      if (inFirst) firstGroup.push_back(CharsetFromMenuText(item.text, 0));
      for (const std::wstring& name :
           Charsets(item.children.empty() ? std::vector<MENUITEMDESC>{item} : item.children, 0))
        ++listed[name];
    }
    std::vector<std::wstring> expectedFirst;
    if (c.bytes.empty()) {
      const auto& country = tools::useFacet<tools::CountryCharsets>(tools::Locale::global);
      for (unsigned i = 0; i < country.count(); ++i)
        expectedFirst.emplace_back(country.xat(i).begin(), country.xat(i).end());
    } else {
      expectedFirst = DetectedMenuCharsets(c.bytes);
    }
    EXPECT_EQ(firstGroup, expectedFirst);
    for (const auto& entry : listed) {
      int named = static_cast<int>(std::count(expectedFirst.begin(), expectedFirst.end(), entry.first));
      for (int area = 0; area < areas.count(); ++area)
        for (const auto& name : areas.xcharsets(area))
          if (std::wstring(name.begin(), name.end()) == entry.first) ++named;
      EXPECT_EQ(entry.second, named) << wxString(entry.first);
    }
  }
}

// A locale without the facets: the text functions throw the library's
// exception, the menu builder leaves the lists out and goes on.
TEST_F(EncodingListsTest, AMissingFacetLeavesItsListOut) {
  const tools::Locale saved = tools::Locale::global;
  tools::Locale::global = tools::Locale(tools::Locale::create_empty());
  std::vector<MENUITEMDESC> items;
  unsigned next = 0;
  EXPECT_NO_THROW(next = AppendEncodingItems(items, 500000, std::string(), 0));
  EXPECT_THROW(CountryCharsetMenuText(0, 0), tools::BadFacet);
  tools::Locale::global = saved;
  ASSERT_EQ(items.size(), 1u) << "the separator alone";
  EXPECT_EQ(next, 500001u);
}

}  // namespace
