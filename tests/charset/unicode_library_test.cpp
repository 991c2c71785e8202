#include "charset/unicode_library.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/function/function_base.hpp>
#include <boost/thread/thread.hpp>

#include "charset/charsets_database.h"
#include "charset/dead_reference_guard.h"
#include "charset/facets.h"
#include "charset/locale_access.h"
#include "data_tree_dump.h"
#include "tests/support/temp_dir.h"

namespace {

using tools::Locale;
using tools::detail::LocaleAccess;

bool utf8ConverterLockIsFree() {
  bool taken = false;
  boost::thread probe([&] {
    if (tools::detail::sharedUtf8ConverterMutex().try_lock()) {
      taken = true;
      tools::detail::sharedUtf8ConverterMutex().unlock();
    }
  });
  probe.join();
  return taken;
}

tools::module_u16string countryName(const Locale& locale) {
  return tools::useFacet<tools::CountryInfo>(locale).xgetCountryName();
}

// The process-wide objects of the library in the order a program meets
// them. One test, because every step depends on the state the earlier ones
// left (facet ids are given out once per process).
TEST(UnicodeLibraryLifeCycleTest, FromLoadThroughStartsAndStops) {
  tools::UnicodeLibrary& library = tools::detail::unicodeLibrary();

  // Right after load: empty locales, no ids, a working UTF-8 converter.
  EXPECT_EQ(&Locale::classic, &tools::detail::classicLocaleObject());
  EXPECT_EQ(LocaleAccess::count(Locale::global), 2u);
  EXPECT_EQ(LocaleAccess::count(Locale::classic), 2u);
  EXPECT_EQ(tools::CountryCharsets::id, 0u);
  EXPECT_THROW(tools::getDefaultConverter(), tools::BadFacet);
  {
    auto utf8 = tools::getUtf8Converter();
    EXPECT_FALSE(utf8ConverterLockIsFree());
    tools::module_std_string bytes;
    utf8->fromUnicode(bytes, u"\u010D", -1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\xC4\x8D");
  }
  EXPECT_TRUE(utf8ConverterLockIsFree());

  // A stop before any start counts down and runs nothing; the start that
  // brings the count back to 0 runs nothing either.
  tools::unicodeLibShutdown();
  EXPECT_EQ(library.useCount(), -1);
  tools::unicodeLibInitialize();
  EXPECT_EQ(library.useCount(), 0);
  EXPECT_EQ(LocaleAccess::count(Locale::global), 2u);

  // The first start from 0 installs the default country locale; the facet
  // ids follow the order of installation.
  tools::unicodeLibInitialize();
  EXPECT_EQ(library.useCount(), 1);
  EXPECT_EQ(tools::CountryCharsets::id, 2u);
  EXPECT_EQ(tools::RegionCharsets::id, 3u);
  EXPECT_EQ(tools::UniversalCharsets::id, 4u);
  EXPECT_EQ(tools::CountryInfo::id, 5u);
  EXPECT_EQ(tools::CharsetNames::id, 6u);
  EXPECT_EQ(tools::AreaInfo::id, 7u);
  EXPECT_EQ(tools::DefaultConverter::id, 8u);
  EXPECT_EQ(LocaleAccess::count(Locale::global), 9u);
  EXPECT_EQ(Locale::global, Locale::classic);
  EXPECT_EQ(countryName(Locale::global), u"Unknown Region");
  {
    auto converter = tools::getDefaultConverter();
    tools::module_u16string text;
    converter->toUnicode(text, "\xEF\xBB\xBF\xC4\x8D", -1);
    EXPECT_EQ(text, u"\u010D");  // "UTF-8": the mark is skipped
  }

  // A second start and a stop run nothing; the last stop runs the (empty)
  // shut-down list and leaves the locales alone.
  const Locale defaultLocale = Locale::global;
  tools::unicodeLibInitialize();
  tools::unicodeLibShutdown();
  EXPECT_EQ(library.useCount(), 1);
  tools::unicodeLibShutdown();
  EXPECT_EQ(library.useCount(), 0);
  EXPECT_EQ(Locale::global, defaultLocale);

  // A missing data file: false, and the user's locale gets the fallbacks.
  qv_test::temp_dir dir;
  EXPECT_FALSE(tools::loadLocaleCountryInformations(qv_test::u16(dir.file("missing.dat")), 1033));
  EXPECT_NE(Locale::global, defaultLocale);
  EXPECT_EQ(Locale::global, Locale::classic);
  EXPECT_EQ(countryName(Locale::global), u"Unknown Region");
  EXPECT_EQ(tools::useFacet<tools::CountryCharsets>(Locale::global).xat(0), u"UTF-8");
  EXPECT_EQ(tools::useFacet<tools::RegionCharsets>(Locale::global).xat(0), u"UTF-8");

  // A start after a full stop does not reset the global locale.
  const Locale userLocale = Locale::global;
  tools::unicodeLibInitialize();
  EXPECT_EQ(Locale::global, userLocale);

  // A real file: the user's country becomes classic and global; id 0 leaves
  // both alone.
  std::ofstream(dir.file("lang.dat"))
      << "universal-charsets = UTF-8;\n"
         "lang { windows-id = 420; area-code = 2; country-name = \"Czech Republic\"; "
         "charsets = windows-1250, ISO-8859-2; }\n";
  EXPECT_TRUE(tools::loadLocaleCountryInformations(qv_test::u16(dir.file("lang.dat")), 420));
  EXPECT_EQ(countryName(Locale::global), u"Czech Republic");
  EXPECT_EQ(Locale::global, Locale::classic);
  {
    tools::module_std_string bytes;
    tools::getDefaultConverter()->fromUnicode(bytes, u"\u0164", 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\x8D");  // windows-1250
  }
  const Locale czech = Locale::global;
  EXPECT_TRUE(tools::loadLocaleCountryInformations(qv_test::u16(dir.file("lang.dat")), 0));
  EXPECT_EQ(Locale::global, czech);

  // Locales by country id are new tables with the same content.
  const Locale byId(420);
  EXPECT_NE(byId, czech);
  EXPECT_EQ(countryName(byId), u"Czech Republic");
  EXPECT_EQ(countryName(tools::getCountryLocale(420)), u"Czech Republic");
  EXPECT_EQ(countryName(tools::getDefaultLocale()), u"Unknown Region");
  // The file was loaded twice: the records are there twice, the first wins.
  EXPECT_EQ(tools::CharsetsDatabase::instance().countries().size(), 2u);
  tools::unicodeLibShutdown();
}

void failStart() {
  throw std::runtime_error("first start fails");
}

TEST(CallbackListTest, OrderOfRunning) {
  std::vector<std::string> calls;
  auto record = [&calls](const char* name) { return [&calls, name] { calls.push_back(name); }; };
  tools::CallbackList list;
  list.add(5, record("5a"));
  list.add(1, record("1"));
  list.add(5, record("5b"));
  list.add(0xFFFFFFFFu, record("max"));
  list.runAscending();
  EXPECT_EQ(calls, (std::vector<std::string>{"1", "5a", "5b", "max"}));
  EXPECT_TRUE(list.empty());

  calls.clear();
  list.add(5, record("5a"));
  list.add(1, record("1"));
  list.add(5, record("5b"));
  list.runDescending();
  EXPECT_EQ(calls, (std::vector<std::string>{"5b", "5a", "1"}));
}

TEST(CallbackListTest, FailingCallbackLeavesTheRest) {
  std::vector<int> calls;
  tools::CallbackList list;
  list.add(1, [&calls] { calls.push_back(1); });
  list.add(2, &failStart);
  list.add(3, [&calls] { calls.push_back(3); });
  EXPECT_THROW(list.runAscending(), std::runtime_error);
  EXPECT_EQ(calls, std::vector<int>{1});
  EXPECT_EQ(list.size(), 1u);
  list.runAscending();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));

  list.add(1, tools::CallbackList::Callback());
  EXPECT_THROW(list.runAscending(), boost::bad_function_call);
  EXPECT_TRUE(list.empty());
}

TEST(UnicodeLibraryTest, CountedStartAndStop) {
  tools::UnicodeLibrary library;
  int starts = 0;
  int stops = 0;
  library.registerCallback(256, [&starts] { ++starts; });
  library.registerShutdownCallback(1, [&stops] { ++stops; });
  library.initialize();
  library.initialize();
  library.shutdown();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 0);
  EXPECT_EQ(library.useCount(), 1);
  library.shutdown();
  EXPECT_EQ(stops, 1);
  // Callbacks run once in the object's life.
  library.initialize();
  library.shutdown();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(stops, 1);
}

TEST(UnicodeLibraryTest, ThrowingCallbackKeepsTheCountAndRunsTheRestLater) {
  tools::UnicodeLibrary library;
  int later = 0;
  library.registerCallback(1, &failStart);
  library.registerCallback(2, [&later] { ++later; });
  EXPECT_THROW(library.initialize(), std::runtime_error);
  EXPECT_EQ(library.useCount(), 1);
  EXPECT_EQ(later, 0);
  library.shutdown();
  library.initialize();
  EXPECT_EQ(later, 1);
}

TEST(DeadReferenceTest, UseAfterDestructionThrows) {
  tools::detail::lazy_singleton<std::vector<int>> holder;
  EXPECT_FALSE(holder.exists());
  holder.get().push_back(1);
  EXPECT_TRUE(holder.exists());
  EXPECT_EQ(holder.get().size(), 1u);
  holder.kill();
  EXPECT_FALSE(holder.exists());
  try {
    holder.get();
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Dead Reference Detected");
  }
}

}  // namespace
