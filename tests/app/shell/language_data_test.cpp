// The territory of the locale variables and the country the database gives
// for it, with the installed data/lang.dat; a missing file is no error.

#include <gtest/gtest.h>

#include <string>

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
      {"cs_CZ.UTF-8", "CZ", 420}, {"de_DE.UTF-8", "DE", 49},
      {"en_US.UTF-8", "US", 1},   {"en_GB", "GB", 44},
      {"sr_RS@latin", "RS", 381}, {"C", "", 0},
      {"POSIX", "", 0},           {"", "", 0},
      {"xx_ZZ.UTF-8", "ZZ", 0},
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

}  // namespace
