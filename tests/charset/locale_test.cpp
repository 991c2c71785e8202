/*
 * Exercises locales as cheap handles on reference-counted facet tables: copies share a table, and
 * installing through a sharing handle gives that handle a table of its own. Facet types private to
 * the test count their deletions, which makes lifetimes visible, while an access helper reads
 * table sizes and reference counts. Facet ids are static per type and handed out at the first
 * installation, so they outlast a single test, and the checks compare them with each other instead
 * of with fixed numbers.
 */
#include "charset/locale.h"

#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>

#include "charset/locale_access.h"

namespace {

using tools::Locale;
using tools::detail::LocaleAccess;

// Facet types of this test only, so the ids they get do not depend on the
// library's own facets.
struct CountingFacet : Locale::Facet {
  explicit CountingFacet(int* deleted) : Locale::Facet(0), deleted(deleted) {}
  ~CountingFacet() override { ++*deleted; }
  // Points at a counter in the test body, which has to be declared before the locales so that it
  // outlives the tables holding the facet.
  int* deleted;
};
struct FacetA : CountingFacet {
  using CountingFacet::CountingFacet;
  // Zero until the first installation of this type gives it an id. Each facet type needs its own
  // static, or two types would share one slot.
  static unsigned id;
};
struct FacetB : CountingFacet {
  using CountingFacet::CountingFacet;
  static unsigned id;
};
struct FacetC : CountingFacet {
  using CountingFacet::CountingFacet;
  static unsigned id;
};
unsigned FacetA::id = 0;
unsigned FacetB::id = 0;
unsigned FacetC::id = 0;

TEST(LocaleTest, EmptyLocaleHasNoFacets) {
  Locale empty{Locale::create_empty()};
  // Even an empty table counts two entries, which fits the ids starting at 2 below.
  EXPECT_EQ(LocaleAccess::count(empty), 2u);
  EXPECT_EQ(LocaleAccess::references(empty), 1u);
  EXPECT_FALSE(tools::hasFacet<FacetC>(empty));  // id 0
  try {
    tools::useFacet<FacetC>(empty);
    FAIL() << "no exception";
  } catch (const tools::BadFacet& e) {
    EXPECT_STREQ(e.what(), "Uninitialized facet!");
  }
}

TEST(LocaleTest, IdsFollowFirstInstallationAndStay) {
  int deleted = 0;
  Locale one{Locale::create_empty()};
  one.install(new FacetB(&deleted));
  const unsigned b = FacetB::id;
  // The exact value depends on which facets got ids earlier in the process, so only the lower
  // bound is fixed.
  ASSERT_GE(b, 2u);
  one.install(new FacetA(&deleted));
  EXPECT_EQ(FacetA::id, b + 1);
  // The table reaches up to the highest id used: FacetA has b + 1, so the count is b + 2.
  EXPECT_EQ(LocaleAccess::count(one), b + 2);

  Locale two{Locale::create_empty()};
  two.install(new FacetA(&deleted));  // an id is never given out again
  EXPECT_EQ(FacetA::id, b + 1);
  // Only FacetA is installed, yet its id still needs b + 2 entries; the slot of FacetB stays
  // empty.
  EXPECT_EQ(LocaleAccess::count(two), b + 2);
  EXPECT_TRUE(tools::hasFacet<FacetA>(two));
  EXPECT_FALSE(tools::hasFacet<FacetB>(two));  // below the count, but the word is empty
  EXPECT_THROW(tools::useFacet<FacetB>(two), tools::BadFacet);
}

TEST(LocaleTest, InstallingLeavesSharingHandlesAlone) {
  int deleted = 0;
  Locale base{Locale::create_empty()};
  auto* a = new FacetA(&deleted);
  base.install(a);
  Locale shared = base;
  EXPECT_EQ(shared, base);
  EXPECT_EQ(LocaleAccess::references(base), 2u);
  const auto countBefore = LocaleAccess::count(shared);

  shared.install(new FacetC(&deleted));
  // Installing moved this handle to a new table, so the two stop being equal although both still
  // hold the same FacetA.
  EXPECT_NE(shared, base);
  EXPECT_EQ(LocaleAccess::count(base), countBefore);
  EXPECT_FALSE(tools::hasFacet<FacetC>(base));
  EXPECT_TRUE(tools::hasFacet<FacetC>(shared));
  EXPECT_EQ(&tools::useFacet<FacetA>(shared), a);
  // The base table lost the sharing handle, so its count falls from 2 back to 1.
  EXPECT_EQ(LocaleAccess::references(base), 1u);
  EXPECT_EQ(LocaleAccess::references(shared), 1u);
  // The facet counts the tables that hold it.
  EXPECT_EQ(LocaleAccess::references(*a), 2u);
  EXPECT_EQ(deleted, 0);
}

TEST(LocaleTest, ReplacedFacetGoesWithItsLastTable) {
  int deletedFirst = 0;
  int deletedSecond = 0;
  auto* first = new FacetA(&deletedFirst);
  auto* second = new FacetA(&deletedSecond);
  {
    Locale locale{Locale::create_empty()};
    locale.install(first);
    Locale keeper = locale;
    locale.install(second);
    EXPECT_EQ(&tools::useFacet<FacetA>(locale), second);
    EXPECT_EQ(&tools::useFacet<FacetA>(keeper), first);
    keeper = locale;  // the old table, and with it the first facet, goes
    EXPECT_EQ(deletedFirst, 1);
    EXPECT_EQ(deletedSecond, 0);
  }
  EXPECT_EQ(deletedSecond, 1);
}

TEST(LocaleTest, EqualityIsTableIdentity) {
  Locale a{Locale::create_empty()};
  Locale b{Locale::create_empty()};
  EXPECT_NE(a, b);
  Locale c(a);
  EXPECT_EQ(a, c);
  b = a;
  EXPECT_EQ(a, b);
  // The handles a, b and c now share one table.
  EXPECT_EQ(LocaleAccess::references(a), 3u);
  const Locale& same = b;
  // Assigning a handle to itself must neither free the table nor change its count.
  b = same;
  EXPECT_EQ(LocaleAccess::references(a), 3u);
  Locale fromGlobal;
  EXPECT_EQ(fromGlobal, Locale::global);
}

TEST(LocaleTest, LocaleAwareImbueReturnsThePreviousLocale) {
  tools::LocaleAware aware;
  EXPECT_EQ(aware.getloc(), Locale::global);
  Locale mine{Locale::create_empty()};
  Locale previous = aware.imbue(mine);
  EXPECT_EQ(previous, Locale::global);
  EXPECT_EQ(aware.getloc(), mine);
}

TEST(LocaleTest, HandlesCopiedOnManyThreadsKeepCountsExact) {
  int deleted = 0;
  Locale shared{Locale::create_empty()};
  auto* facet = new FacetA(&deleted);
  shared.install(facet);
  std::vector<boost::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      // Every round raises and drops the count of the shared table from four threads at once, and
      // the assignment also frees the empty table that was held before. A single lost update would
      // leave a count other than 1 after the joins.
      for (int i = 0; i < 20000; ++i) {
        Locale copy(shared);
        Locale other{Locale::create_empty()};
        other = copy;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(LocaleAccess::references(shared), 1u);
  // Copying handles shares the table as a whole, so the facet is still held by one table.
  EXPECT_EQ(LocaleAccess::references(*facet), 1u);
  EXPECT_EQ(deleted, 0);
}

}  // namespace
