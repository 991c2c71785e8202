/*
 * Checks the small lookup objects for charsets: lists, country and area data, names with aliases,
 * and a default converter. The data facets are filled by constructor or setter and then queried;
 * an unknown name comes back unchanged or gives an empty list. The converter is reached through an
 * accessor that holds the facet's mutex, so two threads cannot use it at once.
 */
#include "charset/facets.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>
#include "tests/support/lock_probe.h"

#include "charset/facet_impl.h"

namespace {

using tools::module_u16string;

TEST(CharsetsFacetTest, ListAccessAndSearch) {
  tools::CharsetsContainerFacet<tools::CountryCharsets> facet({u"windows-1250", u"ISO-8859-2"});
  facet.add(u"UTF-8");
  facet.add(u"x-\u010De\u0161tina");
  // Queries go through the base class, so its interface is tested and not just the concrete facet.
  // Names must match whole and in case.
  const tools::GenericCharsetContainer& list = facet;
  ASSERT_EQ(list.count(), 4u);
  EXPECT_EQ(list.xat(0), u"windows-1250");
  EXPECT_EQ(list.xat(2), u"UTF-8");
  try {
    list.xat(4);
    FAIL() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
  }
  EXPECT_TRUE(list.xhasCharset(u"UTF-8"));
  EXPECT_TRUE(list.xhasCharset("UTF-8"));
  EXPECT_FALSE(list.xhasCharset(u"utf-8"));
  EXPECT_FALSE(list.xhasCharset("utf-8"));
  EXPECT_FALSE(list.xhasCharset("ISO-8859"));
  // The literal is split because the e behind \x8D would be read as another hex digit.
  EXPECT_TRUE(
      list.xhasCharset("x-\xC4\x8D"
                       "e\xC5\xA1tina"));  // narrow names are UTF-8
  // The cast selects the overload for narrow names; a null pointer there counts as not found.
  EXPECT_FALSE(list.xhasCharset(static_cast<const char*>(nullptr)));
}

TEST(CountryInfoFacetTest, IdAndName) {
  tools::CountryInfoImpl info(420, u"Czech Republic");
  EXPECT_EQ(info.getCountryId(), 420);
  EXPECT_EQ(info.xgetCountryName(), u"Czech Republic");
}

// Entries are stored in the order their codes first appear, not sorted by code: 2, 1 and 9 take
// the indexes 0, 1 and 2. Setting a known code again overwrites its entry in place.
TEST(AreaInfoFacetTest, EntriesByAreaCode) {
  tools::AreaInfoImpl areas;
  areas.setEntry(2, u"Central Europe", {u"windows-1250"});
  areas.setEntry(1, u"Western Europe", {u"windows-1252"});
  areas.setEntryName(2, u"St\u0159edn\u00ED Evropa");  // only the name changes
  areas.setEntry(1, u"West", {u"ISO-8859-15", u"windows-1252"});
  areas.setEntryName(9, u"Nowhere");  // unknown code: a new entry without charsets
  ASSERT_EQ(areas.count(), 3);
  EXPECT_EQ(areas.xname(0), u"St\u0159edn\u00ED Evropa");
  EXPECT_EQ(areas.xcharsets(0), std::vector<module_u16string>{u"windows-1250"});
  EXPECT_EQ(areas.xname(1), u"West");
  EXPECT_EQ(areas.xcharsets(1), (std::vector<module_u16string>{u"ISO-8859-15", u"windows-1252"}));
  EXPECT_EQ(areas.xname(2), u"Nowhere");
  EXPECT_TRUE(areas.xcharsets(2).empty());
}

TEST(CharsetNamesFacetTest, LookupsAndFallbacks) {
  const tools::CharsetNamePairs names{{u"windows-1250", u"Central European (Windows)"},
                                      {u"ISO-8859-2", u"Central European (ISO)"},
                                      {u"windows-1250", u"second entry is never found"}};
  // Maps each ICU name to several aliases. Those of one name come back in insertion order, which
  // is why latin2 is expected before l2.
  tools::CharsetAliases aliases;
  aliases.emplace(u"windows-1250", u"cp1250");
  aliases.emplace(u"windows-1250", u"latin2");
  aliases.emplace(u"ISO-8859-2", u"latin2");
  aliases.emplace(u"ISO-8859-2", u"l2");
  tools::CharsetNamesImpl facet(names, aliases);

  EXPECT_EQ(facet.xfromICUToHumanReadable(u"windows-1250"), u"Central European (Windows)");
  EXPECT_EQ(facet.xfromICUToHumanReadable(u"KOI8-R"), u"KOI8-R");
  EXPECT_EQ(facet.xfromHumanReadableToICU(u"Central European (ISO)"), u"ISO-8859-2");
  EXPECT_EQ(facet.xfromHumanReadableToICU(u"central european (iso)"), u"central european (iso)");
  EXPECT_EQ(facet.xfromAliasToICUName(u"cp1250"), u"windows-1250");
  EXPECT_EQ(facet.xfromAliasToICUName(u"CP1250"), u"CP1250");
  // Listed under both: the ICU name that sorts last wins.
  EXPECT_EQ(facet.xfromAliasToICUName(u"latin2"), u"windows-1250");
  EXPECT_EQ(facet.xgetCharsetAliases(u"windows-1250"), (tools::module_u16string_list{u"cp1250", u"latin2"}));
  EXPECT_EQ(facet.xgetCharsetAliases(u"ISO-8859-2"), (tools::module_u16string_list{u"latin2", u"l2"}));
  EXPECT_TRUE(facet.xgetCharsetAliases(u"UTF-8").empty());
}

TEST(DefaultConverterFacetTest, ConvertsWithItsCharset) {
  tools::DefaultConverterImpl utf8;
  tools::module_u16string text;
  // The length -1 means the text runs to its terminating NUL. Five bytes go in and one character
  // comes out.
  utf8.get()->toUnicode(text, "\xEF\xBB\xBF\xC3\xA9", -1);  // "UTF-8" skips the mark
  EXPECT_EQ(text, u"\u00E9");

  tools::DefaultConverterImpl latin2(u"ISO-8859-2");
  text.clear();
  latin2.get()->toUnicode(text, "\xA9", 1);
  EXPECT_EQ(text, u"\u0160");

  // An unknown name throws BadCharset, whereas UTF-32 is refused with std::logic_error.
  EXPECT_THROW(tools::DefaultConverterImpl(u"bogus"), tools::BadCharset);
  EXPECT_THROW(tools::DefaultConverterImpl(u"UTF-32"), std::logic_error);
}

TEST(DefaultConverterFacetTest, AccessorHoldsTheLock) {
  tools::DefaultConverterImpl facet(u"windows-1252");
  EXPECT_TRUE(qv_test::free_for_other_thread(facet.mutex()));
  {
    auto first = facet.get();
    EXPECT_TRUE(first.owns_lock());
    auto copy = first;
    EXPECT_FALSE(qv_test::free_for_other_thread(facet.mutex()));
    // Assigning an empty accessor gives up the share held by first, but copy still has one. The
    // mutex is released when the last copy goes, at the end of the block.
    first = tools::exclusive_accessor<tools::UnicodeConverter>();
    EXPECT_FALSE(qv_test::free_for_other_thread(facet.mutex()));
  }
  EXPECT_TRUE(qv_test::free_for_other_thread(facet.mutex()));

  // A second thread's accessor comes only after the first one is gone.
  auto held = facet.get();
  // A plain bool is enough here, because it is read after join(), when the other thread has
  // finished writing it.
  bool converted = false;
  boost::thread other([&] {
    tools::module_u16string text;
    facet.get()->toUnicode(text, "\x80", 1);
    converted = text == u"\u20AC";
  });
  EXPECT_FALSE(qv_test::free_for_other_thread(facet.mutex()));
  // Must come before join(): the other thread waits in get() for this lock, so joining while still
  // holding it would hang.
  held = tools::exclusive_accessor<tools::UnicodeConverter>();
  other.join();
  EXPECT_TRUE(converted);
}

}  // namespace
