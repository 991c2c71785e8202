// The natural order of engine names and the engine numbering of the browser
// command list (engines named by text here; the plugin holder's test fills
// it from real engines).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/shell/browser_command_list.h"
#include "app/shell/natural_order.h"
#include "tests/app/shell/shell_files_test_support.h"

namespace {

using qv_test::points;

// Distinct provider pointers that are never followed.
qvengine::PluginProvider* Fake(std::size_t i) {
  // The address of a slot serves as the engine's identity: the same i gives the same pointer in
  // every call, so a test can tell where an engine ended up. i must stay below 64.
  static char slots[64];
  return reinterpret_cast<qvengine::PluginProvider*>(&slots[i]);
}

TEST(NaturalOrderTest, ComparesLettersWithoutCaseAndDigitRunsByValue) {
  struct order_case {
    std::u32string a;
    std::u32string b;
    int sign;
  };
  // Digit runs compare as numbers, so 9 comes before 10 and leading zeros do not count (x007
  // equals x7). The run of 23 nines against a 24-digit number is beyond 64-bit integers, so
  // converting the runs to such a type would not do.
  const order_case cases[] = {
      {U"Engine 9", U"Engine 10", -1},
      {U"Engine 10", U"Engine 9", 1},
      {U"abc", U"ABC", 0},
      {U"Abc", U"abd", -1},
      {U"a2b", U"a10a", -1},
      {U"v1.9", U"v1.10", -1},
      {U"x007", U"x7", 0},
      {U"x0", U"x00", 0},
      {U"x", U"x1", -1},
      {U"", U"a", -1},
      {U"1", U"a", -1},
      {U"Z", U"a", 1},
      {U"99999999999999999999999", U"100000000000000000000000", -1},
      {U"\u00C4pfel", U"\u00E4pfel", 0},
      {U"\u0416", U"\u0436", 0},
      {U"Stra\u00DFe 2", U"STRA\u00DFE 10", -1},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(std::string(points(c.a).ToUTF8()) + " / " + std::string(points(c.b).ToUTF8()));
    const int result = CompareNaturalOrder(points(c.a), points(c.b));
    // Only the sign of the result is fixed, not its size, so it is reduced to -1, 0 or 1 first.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    // Swapping the arguments must flip the sign and keep ties as ties; sorting by a comparison
    // that broke this would give no dependable order.
    const int reverse = CompareNaturalOrder(points(c.b), points(c.a));
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
  }
}

// Names that compare equal must stay in the manager's order, so the sort has to be stable. With
// abc, Beta, ABC the two equal names come first as positions 0 and 2, then Beta, position 1.
TEST(BrowserCommandListTest, EnginesAreNumberedInNaturalOrderAndTiesKeepTheirOrder) {
  struct fill_case {
    const char* name;
    std::vector<std::string> engines;  // in the plugin manager's order
    std::vector<std::size_t> order;    // manager positions in engine-index order
  };
  const fill_case cases[] = {
      {"9 before 10", {"Engine 10", "Engine 9", "Engine 1"}, {2, 1, 0}},
      {"equal names keep the manager's order", {"abc", "Beta", "ABC"}, {0, 2, 1}},
      {"the other way round", {"ABC", "Beta", "abc"}, {0, 2, 1}},
      {"no engine", {}, {}},
  };
  for (const fill_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<wxString, qvengine::PluginProvider*>> engines;
    for (std::size_t i = 0; i < c.engines.size(); ++i) engines.emplace_back(c.engines[i], Fake(i));
    BrowserCommandList list;
    list.Fill(engines);
    ASSERT_EQ(list.GetCount(), c.order.size());
    for (std::size_t index = 0; index < c.order.size(); ++index) {
      EXPECT_EQ(list[index].provider, Fake(c.order[index])) << index;
      EXPECT_EQ(list[index].name, c.engines[c.order[index]]);
      // The command follows the place in the sorted list, not the manager's position: Engine 1,
      // last in the first case, gets ID_BROWSER_FIRST.
      EXPECT_EQ(list[index].commandId, ID_BROWSER_FIRST + index);
      EXPECT_EQ(list.GetProvider(static_cast<int>(index)), Fake(c.order[index]));
    }
  }
}

TEST(BrowserCommandListTest, OnlyTenEnginesGetACommand) {
  std::vector<std::pair<wxString, qvengine::PluginProvider*>> engines;
  // The names run backwards, from E11 for Fake(0) to E0 for Fake(11), so the sort has to reverse
  // them and put E2 before E10.
  for (std::size_t i = 0; i < 12; ++i) engines.emplace_back(wxString::Format("E%zu", 11 - i), Fake(i));
  BrowserCommandList list;
  list.Fill(engines);
  ASSERT_EQ(list.GetCount(), 12u);
  for (std::size_t index = 0; index < 12; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(list[index].name, wxString::Format("E%zu", index));
    EXPECT_EQ(list[index].commandId, index < 10 ? 32784u + index : BrowserCommandList::kNoCommand);
  }
  // The ten commands run from 32784 to 32793, giving indexes 0 to 9. The answer depends on the
  // number alone, so 32794 gives -1 although this list has an engine at index 10.
  EXPECT_EQ(BrowserCommandList::IndexOfCommand(32784), 0);
  EXPECT_EQ(BrowserCommandList::IndexOfCommand(32793), 9);
  EXPECT_EQ(BrowserCommandList::IndexOfCommand(32794), -1);
  EXPECT_EQ(BrowserCommandList::IndexOfCommand(32783), -1);
  // Engines past the tenth share kNoCommand, so it must not lead back to one of them.
  EXPECT_EQ(BrowserCommandList::IndexOfCommand(BrowserCommandList::kNoCommand), -1);
  EXPECT_EQ(list.GetProvider(-1), nullptr);
  EXPECT_EQ(list.GetProvider(12), nullptr);
}

TEST(BrowserCommandListTest, TheListIsFilledOnce) {
  BrowserCommandList list;
  EXPECT_FALSE(list.IsFilled());
  list.Fill(std::vector<std::pair<wxString, qvengine::PluginProvider*>>{{"B", Fake(0)}, {"A", Fake(1)}});
  EXPECT_TRUE(list.IsFilled());
  // A second Fill is ignored as a whole, neither replacing nor extending the list, so indexes and
  // commands already handed out keep their engines.
  list.Fill(std::vector<std::pair<wxString, qvengine::PluginProvider*>>{{"C", Fake(2)}});
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list[0].name, "A");
}

}  // namespace
