// The back-and-forward list of a workspace: adding, stepping at both ends,
// dropping the forward part, and which part of an address keeps its case.

#include "app/workspaces/url_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One step of a history: Add(text), or Back / Forward with the text they
// must return ("" for none).
struct step {
  enum kind { add, back, forward } what;
  const char* text;
};

// The entries and index are the state expected after the last step. An index of -1 goes with an
// empty list, otherwise it is the zero-based place of the current entry.
struct history_case {
  const char* name;
  std::vector<step> steps;
  std::vector<std::string> entries;
  int index;
};

// Copies the entries into plain strings, in list order, so that a whole history can be compared
// with a literal list in one check.
std::vector<std::string> entries_of(const CQVUrlHistory& history) {
  std::vector<std::string> found;
  for (const wxString& entry : history.GetEntries()) found.push_back(entry.ToStdString());
  return found;
}

TEST(UrlHistoryTest, StepsAndTheirResults) {
  // In the case that drops the forward part, a, b and c leave the index at 2 and two steps back
  // bring it to 0. Adding d then removes b and c and moves to 1, forward finds nothing, and the
  // last step back ends at 0 with a and d kept.
  const history_case cases[] = {
      {"new history", {{step::back, ""}, {step::forward, ""}}, {}, -1},
      {"one entry",
       {{step::add, "http://a.test/"}, {step::back, ""}, {step::forward, ""}},
       {"http://a.test/"},
       0},
      {"scheme and host lower-cased, the rest kept",
       {{step::add, "FILE:///home/user/Site/Index.html"},
        {step::add, "HTTP://User@WWW.Example.COM:8080/Docs/Page.HTML?Q=A#Top"},
        {step::back, "file:///home/user/Site/Index.html"},
        {step::forward, "http://User@www.example.com:8080/Docs/Page.HTML?Q=A#Top"}},
       {"file:///home/user/Site/Index.html", "http://User@www.example.com:8080/Docs/Page.HTML?Q=A#Top"},
       1},
      {"both ends",
       {{step::add, "a"},
        {step::add, "b"},
        {step::forward, ""},
        {step::back, "a"},
        {step::back, ""},
        {step::forward, "b"},
        {step::forward, ""}},
       {"a", "b"},
       1},
      {"adding after stepping back drops the forward part",
       {{step::add, "a"},
        {step::add, "b"},
        {step::add, "c"},
        {step::back, "b"},
        {step::back, "a"},
        {step::add, "d"},
        {step::forward, ""},
        {step::back, "a"}},
       {"a", "d"},
       0},
      {"the same address twice is stored twice",
       {{step::add, "http://a.test/"}, {step::add, "http://a.test/"}, {step::back, "http://a.test/"}},
       {"http://a.test/", "http://a.test/"},
       0},
      {"the empty address is accepted", {{step::add, ""}}, {""}, 0},
  };
  for (const history_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new history for each case, so no entries or index carry over from the case before.
    CQVUrlHistory history;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const step& s = c.steps[i];
      // Nested in the case's trace: a failure names the case and the step, counted from 0.
      SCOPED_TRACE(i);
      switch (s.what) {
        case step::add:
          history.Add(wxString::FromUTF8(s.text));
          break;
        case step::back:
          // At the oldest entry the expected text is empty and the index must stay put, which the
          // next forward step or the final index shows.
          EXPECT_EQ(history.Back().ToStdString(), s.text);
          break;
        case step::forward:
          EXPECT_EQ(history.Forward().ToStdString(), s.text);
          break;
      }
      // The invariant holds after every step.
      EXPECT_GE(history.GetIndex(), -1);
      // The cast keeps the comparison signed. Against the unsigned size, -1 would turn into a huge
      // number and the check would fail for an empty history.
      EXPECT_LT(history.GetIndex(), static_cast<int>(history.GetEntries().size()));
      // Holds in both directions: an empty list has no current entry, and a list with entries has
      // one.
      EXPECT_EQ(history.GetIndex() == -1, history.GetEntries().empty());
    }
    EXPECT_EQ(entries_of(history), c.entries);
    EXPECT_EQ(history.GetIndex(), c.index);
  }
}

TEST(UrlHistoryTest, AddAfterBackTruncatesRightAfterTheCurrentEntry) {
  // a, b, c at index 0, then d: a, d at index 1.
  CQVUrlHistory history;
  for (const char* url : {"a", "b", "c"}) history.Add(url);
  history.Back();
  history.Back();
  // An assertion that ends the test, because the result below means something only if d is added
  // from the first of three entries.
  ASSERT_EQ(history.GetIndex(), 0);
  history.Add("d");
  EXPECT_EQ(entries_of(history), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(history.GetIndex(), 1);
}

TEST(UrlHistoryTest, TruncateAtDropsOrPadsWithEmptyEntries) {
  CQVUrlHistory history;
  for (const char* url : {"a", "b", "c"}) history.Add(url);
  // The argument is the number of entries left, not the last index kept: 1 leaves just a.
  history.TruncateAt(1);
  EXPECT_EQ(entries_of(history), (std::vector<std::string>{"a"}));
  // Going from one entry to 3 appends two empty ones; the dropped b and c do not come back.
  history.TruncateAt(3);
  EXPECT_EQ(entries_of(history), (std::vector<std::string>{"a", "", ""}));
}

}  // namespace
