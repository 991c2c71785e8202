// The territory of the locale variables and the country the database gives
// for it, with the installed data/lang.dat; a missing file is no error; with
// or without a territory the encoding lists hold every area.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/editor/encoding_lists.h"
#include "app/shell/language_data.h"
#include "charset/facets.h"
#include "charset/locale.h"
#include "tests/support/scoped_env.h"

namespace {

const wxString kDatabase = QV_OUTPUT_DIR "/data/lang.dat";

TEST(LanguageDataTest, TheLocaleGivesTheTerritoryAndTheDatabaseItsCountry) {
  const struct {
    const char* lang;
    const char* territory;
    int country;
  } cases[] = {
      {"cs_CZ.UTF-8", "CZ", 420},
      {"de_DE.UTF-8", "DE", 49},
      {"en_US.UTF-8", "US", 1},
      {"en_GB", "GB", 44},
      {"sr_RS@latin", "RS", 381},
      {"C", "", 0},
      {"POSIX", "", 0},
      {"", "", 0},
      {"xx_ZZ.UTF-8", "ZZ", 0},
      {"C.UTF-8", "", 0},
      {"ja_JP.UTF-8", "JP", 81},
      // A language alone: the country where it is most spoken.
      {"de", "DE", 49},
      {"ja.UTF-8", "JP", 81},
      {"en", "US", 1},
      {"cs@euro", "CZ", 420},
  };
  qv_test::scoped_env all("LC_ALL", nullptr);
  qv_test::scoped_env ctype("LC_CTYPE", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    qv_test::scoped_env lang("LANG", c.lang);
    EXPECT_EQ(LocaleTerritory(), wxString(c.territory));
    EXPECT_EQ(CountryIdOfTerritory(kDatabase, LocaleTerritory()), c.country);
  }
}

TEST(LanguageDataTest, LcAllComesBeforeLcCtypeBeforeLang) {
  qv_test::scoped_env lang("LANG", "de_DE.UTF-8");
  {
    qv_test::scoped_env all("LC_ALL", "cs_CZ.UTF-8");
    qv_test::scoped_env ctype("LC_CTYPE", "en_US.UTF-8");
    EXPECT_EQ(LocaleTerritory(), "CZ");
  }
  {
    qv_test::scoped_env all("LC_ALL", "");
    qv_test::scoped_env ctype("LC_CTYPE", "en_US.UTF-8");
    EXPECT_EQ(LocaleTerritory(), "US");
  }
  qv_test::scoped_env all("LC_ALL", nullptr);
  qv_test::scoped_env ctype("LC_CTYPE", nullptr);
  EXPECT_EQ(LocaleTerritory(), "DE");
}

TEST(LanguageDataTest, LoadingGivesTheCountryAndAMissingFileChangesNothing) {
  EXPECT_EQ(LoadLanguageData(kDatabase, "CZ"), 420);
  // The file read once gives both the country and the process's locale.
  EXPECT_EQ(tools::useFacet<tools::CountryInfo>(tools::Locale::global).getCountryId(), 420);
  EXPECT_EQ(
      tools::useFacet<tools::CharsetNames>(tools::Locale::global).xfromICUToHumanReadable(u"windows-1250"),
      u"Středoevropské (Windows)");
  EXPECT_EQ(LoadLanguageData(QV_OUTPUT_DIR "/data/missing.dat", "DE"), 0);
  EXPECT_EQ(tools::useFacet<tools::CountryInfo>(tools::Locale::global).getCountryId(), 420);
  EXPECT_THROW(CountryIdOfTerritory(QV_OUTPUT_DIR "/data/missing.dat", "CZ"), std::exception);
}

// The charsets of an encoding submenu's entries (area popups included).
std::vector<std::wstring> ListedCharsets(const std::vector<MENUITEMDESC>& items) {
  std::vector<std::wstring> names;
  for (const MENUITEMDESC& item : items) {
    if (!item.children.empty()) {
      const std::vector<std::wstring> inner = ListedCharsets(item.children);
      names.insert(names.end(), inner.begin(), inner.end());
    } else if (!item.text.empty()) {
      names.push_back(CharsetFromMenuText(item.text, 0));
    }
  }
  return names;
}

TEST(LanguageDataTest, EveryLocaleOffersEveryAreaInTheEncodingLists) {
  const struct {
    const char* lang;
    int country;
    const wchar_t* first;  // the first charset of the first group
  } cases[] = {
      {"C.UTF-8", 0, L"UTF-8"},
      {"POSIX", 0, L"UTF-8"},
      {"C", 0, L"UTF-8"},
      {"en", 1, L"windows-1252"},
      {"de", 49, L"windows-1252"},
      {"ja_JP.UTF-8", 81, L"Shift_JIS"},
      {"en_US.UTF-8", 1, L"windows-1252"},
      {"xx_ZZ", 0, L"UTF-8"},
  };
  qv_test::scoped_env all("LC_ALL", nullptr);
  qv_test::scoped_env ctype("LC_CTYPE", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    qv_test::scoped_env lang("LANG", c.lang);
    // No locale to start from: whatever the lists hold comes of this load.
    tools::Locale::global = tools::Locale(tools::Locale::create_empty());
    ASSERT_EQ(LoadLanguageData(kDatabase, LocaleTerritory()), c.country);
    EXPECT_EQ(tools::useFacet<tools::CountryInfo>(tools::Locale::global).getCountryId(), c.country);
    EXPECT_EQ(tools::useFacet<tools::AreaInfo>(tools::Locale::global).count(), 19);

    std::vector<MENUITEMDESC> items;
    AppendEncodingItems(items, 500000, std::string(), 0);
    const std::vector<std::wstring> listed = ListedCharsets(items);
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), c.first);
    for (const wchar_t* wanted : {L"windows-1250", L"Shift_JIS", L"windows-1251", L"ISO-8859-2"})
      EXPECT_NE(std::find(listed.begin(), listed.end(), wanted), listed.end()) << wanted;
  }
}

}  // namespace
