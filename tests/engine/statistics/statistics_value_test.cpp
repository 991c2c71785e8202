// Value handles: arithmetic, the shared lock, and the key rules of loading
// and of get_statistics_value.
#include "engine/statistics/statistics_value.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/statistics/statistics_manager_impl.h"

namespace {

using qvengine::detail::statistics_value;
using tools::module_wstring;

// The handle converts implicitly to module_wstring. Copying the characters into std::u16string
// lets the expectations compare with plain u"" literals.
std::u16string text(const statistics_value& value) {
  const module_wstring current = value;
  return std::u16string(current.begin(), current.end());
}

// Google Test constructs a new fixture for each test, so a key written by one test is not seen by
// the next.
class StatisticsValueTest : public ::testing::Test {
 protected:
  StatisticsValueTest() : state(qvengine::statistics_environment()) {}
  qvengine::statistics_manager::impl state;
};

// Every statement takes its own temporary handle, so each result must have reached the store
// before the next handle reads it: no text, then 1, 2 and 42.
TEST_F(StatisticsValueTest, IncrementOfANewKeyCountsFromOne) {
  state.value(u"zoom_n")++;
  EXPECT_EQ(text(state.value(u"zoom_n")), u"1");
  ++state.value(u"zoom_n");
  EXPECT_EQ(text(state.value(u"zoom_n")), u"2");
  state.value(u"zoom_n") += 40;
  EXPECT_EQ(text(state.value(u"zoom_n")), u"42");
}

// Each row assigns a text, adds a number and compares the whole new text. The sum replaces
// everything: "12 apples" plus 1 becomes "13", without the rest of the words. For the wrapping
// rows, 2147483000 + 2000 = 2147485000, and taking off 4294967296 leaves -2147482296.
TEST_F(StatisticsValueTest, AdditionReadsTheLeadingNumber) {
  struct add_case {
    const char16_t* before;
    std::int32_t addend;
    const char16_t* after;
  };
  const add_case cases[] = {
      {u"", 1, u"1"},
      {u"", -5, u"-5"},
      {u"1", -3, u"-2"},
      {u"12 apples", 1, u"13"},
      {u"  \t7", 1, u"8"},
      {u"+5", 1, u"6"},
      {u"007", 0, u"7"},
      {u"-0", 0, u"0"},
      {u"3.9", 1, u"4"},
      // Wrapping 32-bit arithmetic at both ends of the range.
      {u"2147483647", 1, u"-2147483648"},
      {u"-2147483648", -1, u"2147483647"},
      {u"2147483000", 2000, u"-2147482296"},
      // A text that does not start with a 32-bit number counts as 0.
      {u"abc", 1, u"1"},
      {u"x12", 5, u"5"},
      {u"-", 1, u"1"},
      {u"2147483648", 1, u"1"},
      {u"-2147483649", 1, u"1"},
  };
  for (const add_case& c : cases) {
    SCOPED_TRACE(std::string(c.before, c.before + std::char_traits<char16_t>::length(c.before)));
    // All rows reuse one key. The assignment below replaces the text left by the previous row, so
    // the order of the rows does not matter.
    statistics_value value = state.value(u"counter_n");
    value = c.before;
    value += c.addend;
    EXPECT_EQ(text(value), c.after);
  }
}

// A key that was never written and a key that was set to u"" must give the same answer, so empty()
// cannot be used to tell whether a key was ever assigned.
TEST_F(StatisticsValueTest, EmptyIsAboutTheText) {
  statistics_value value = state.value(u"country_s");
  EXPECT_TRUE(value.empty());
  value = u"CZ";
  EXPECT_FALSE(value.empty());
  value = u"";
  EXPECT_TRUE(value.empty());
  EXPECT_TRUE(qvengine::detail::statistics_value_equals(value, u""));
}

TEST_F(StatisticsValueTest, HandlesOfOneKeyShareTheText) {
  statistics_value first = state.value(u"application_terminated_ok_p");
  // The first handle still holds the lock here. This call returns only because one thread may take
  // the lock again while it already owns it.
  statistics_value second = state.value(u"application_terminated_ok_p");
  first = u"false";
  EXPECT_TRUE(qvengine::detail::statistics_value_equals(second, u"false"));
  EXPECT_FALSE(qvengine::detail::statistics_value_equals(second, u"False"));
  second = u"true";
  EXPECT_EQ(text(first), u"true");
  statistics_value copy = first;
  // The shared text is "true" at this point, which has no leading number and counts as 0, so the
  // sum is 3. It is read back through a handle that was not copied.
  copy += 3;
  EXPECT_EQ(text(second), u"3");
}

TEST_F(StatisticsValueTest, AHandleHoldsTheLockUntilItsLastCopyGoes) {
  // The probe needs a thread of its own: the owning thread may lock again, so trying from here
  // would not show that a handle still holds the lock. A successful probe unlocks at once, and
  // join() makes the result final before it is read.
  const auto other_thread_can_lock = [this] {
    std::atomic<bool> locked{false};
    std::thread other([this, &locked] {
      if (state.lock.try_lock()) {
        locked = true;
        state.lock.unlock();
      }
    });
    other.join();
    return locked.load();
  };
  statistics_value value = state.value(u"zoom_n");
  statistics_value copy = value;
  EXPECT_FALSE(other_thread_can_lock());
  // Resetting one handle gives up only its own share. The copy still holds the lock, as the next
  // probe shows.
  value.reset();
  EXPECT_FALSE(other_thread_can_lock());
  copy.reset();
  EXPECT_TRUE(other_thread_can_lock());
  // The value handle of a whole statement is gone at its end.
  state.value(u"zoom_n")++;
  EXPECT_TRUE(other_thread_can_lock());
}

struct key_case {
  const char16_t* key;
  std::u16string value;
  bool valid;
};

// The letter after the last underscore picks the rule. An _n value must be empty or start with a
// 32-bit number, so 99999999999 fails. An _s value may have 255 characters but not 256, while _p
// and _t accept 1000. Ampersands and line breaks are refused in the text rows, but a tab passes.
TEST(StatisticsKeyTest, LoadRuleByTypeLetterAndLength) {
  const key_case cases[] = {
      {u"zoom_n", u"12", true},
      {u"zoom_n", u"", true},
      {u"zoom_n", u" -7 times", true},
      {u"zoom_n", u"twelve", false},
      {u"zoom_n", u"99999999999", false},
      {u"a_n", u"1", true},
      {u"_n", u"1", false},
      {u"zoom-level_n", u"1", false},
      {u"zoom.level_n", u"1", false},
      {u"zoomn", u"1", false},
      {u"zoom_x", u"1", false},
      {u"zoom_N", u"1", false},
      {u"country_s", std::u16string(255, u'x'), true},
      {u"country_s", std::u16string(256, u'x'), false},
      {u"first_run_p", u"anything at all: even this", true},
      {u"first_run_p", std::u16string(1000, u'y'), true},
      {u"notes_t", std::u16string(1000, u'z'), true},
      {u"notes_t", u"a&b", false},
      {u"first_run_p", u"a&b", false},
      {u"country_s", u"a\u2028b", false},
      {u"country_s", u"a\u0085b", false},
      {u"country_s", u"a\rb", false},
      {u"country_s", u"a\vb", false},
      {u"country_s", u"a\fb", false},
      {u"country_s", u"a\u2029b", false},
      {u"country_s", u"a\tb", true},
  };
  for (const key_case& c : cases) {
    // Only the first 20 characters of a value go into the trace, which keeps the rows with 1000
    // characters readable. The min() keeps the end iterator inside shorter values.
    SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)) + " = " +
                 std::string(c.value.begin(), c.value.begin() + std::min<std::size_t>(c.value.size(), 20)));
    EXPECT_EQ(
        qvengine::detail::statistics_key_is_valid(c.key, module_wstring(c.value.data(), c.value.size())),
        c.valid);
  }
}

TEST(StatisticsKeyTest, GetStatisticsValueRefusesKeysThatCouldFrameFields) {
  const char16_t* const refused[] = {
      u"browser_a&b=1_created_n", u"plugin_x=y_crashes_n",   u"browser_a\nzoom_n",
      u"browser_a\r_created_n",   u"browser_a-b_created_n",  u"browser_\u00e9_created_n",
      u"browser_a b_created_n",   u"browser_a%26_created_n", u"plugin_a+b_crashes_n"};
  for (const char16_t* key : refused) {
    SCOPED_TRACE(std::string(key, key + std::char_traits<char16_t>::length(key)));
    EXPECT_THROW(qvengine::get_statistics_value(key), std::invalid_argument);
  }
  // A clean key reaches the manager, which has not been started in this
  // program.
  try {
    qvengine::get_statistics_value(u"browser_Engine2_created_n");
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& error) {
    // std::invalid_argument derives from std::logic_error, so this handler would also catch a
    // refused key. The message is what proves that the key was accepted.
    EXPECT_STREQ(error.what(), "statistics system is not yet initialized!");
  }
}

}  // namespace
