// Which element the HTML tab shows after each way of choosing one, and what
// follows in the tree, the tabs, the engines and the pane: the table of
// element_choice.h, without windows.

#include "app/webtools/element_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The effects in letters, in the order they are carried out: E inspect mode
// ended, P pane shown, H the HTML tab activated, R the element's row
// revealed, I inspected, T the active tab refreshed, C the tabs cleared,
// M marked in every engine, N Inspect Element counted; "." for none.
std::string Letters(const ElementChoiceEffects& e) {
  std::string out;
  if (e.endInspectMode) out += 'E';
  if (e.showPane) out += 'P';
  if (e.activateHtmlTab) out += 'H';
  if (e.revealRow) out += 'R';
  if (e.inspect) out += 'I';
  if (e.refreshTab) out += 'T';
  if (e.clearTabs) out += 'C';
  if (e.markInEngines) out += 'M';
  if (e.countInspectElement) out += 'N';
  return out.empty() ? "." : out;
}

TEST(ElementChoiceTest, EachWayShowsTheElementEverywhereOrNothing) {
  using W = ElementChoiceWay;
  struct Case {
    const char* name;
    W way;
    bool element, currentPage, paneShown;
    std::string effects;
  };
  const std::vector<Case> cases = {
      // The tree's own ways: the row is highlighted already.
      {"a click on an element's row", W::kTreeClick, true, true, true, "ITM"},
      {"a click on the doctype's row", W::kTreeClick, false, true, true, "ICM"},
      {"a right-click on an element's row", W::kTreeRightClick, true, true, true, "ITM"},
      {"a key onto an element's row", W::kTreeKey, true, true, true, "ITM"},
      {"a key onto a row outside every element", W::kTreeKey, false, true, true, "ICM"},
      {"Find or Find Next onto an element's row", W::kTreeFind, true, true, true, "ITM"},
      {"Find onto a row outside every element", W::kTreeFind, false, true, true, "ICM"},
      // Built or rebuilt: no outline in the engines for that.
      {"the body after a build", W::kBodyAfterBuild, true, true, true, "IT"},
      {"a build without a body row", W::kBodyAfterBuild, false, true, true, "."},
      {"a new target with the element's counterpart", W::kTargetChanged, true, true, true, "RIT"},
      {"a new target without one (the controller takes the body)", W::kTargetChanged, false, true, true, "."},
      // The engines.
      {"a pick", W::kPagePick, true, true, true, "ERITM"},
      {"a pick of an element the target's tree lacks", W::kPagePick, false, true, true, "ERICM"},
      {"a pick from a page replaced since", W::kPagePick, false, false, true, "E"},
      {"a hover", W::kPageHover, true, true, true, "RIT"},
      {"a hover over an element the target's tree lacks", W::kPageHover, false, true, true, "RIC"},
      {"a hover from a page replaced since", W::kPageHover, true, false, true, "."},
      {"Inspect Element with the pane shown", W::kInspectElement, true, true, true, "HRITMN"},
      {"Inspect Element with the pane hidden", W::kInspectElement, true, true, false, "PHRITMN"},
      {"Inspect Element where there is nothing", W::kInspectElement, false, true, true, "N"},
      {"Inspect Element from a page replaced since", W::kInspectElement, true, false, false, "N"},
      {"a pick the engine could not resolve", W::kUnresolvedPick, false, true, true, "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementChoiceInputs in;
    in.element = c.element;
    in.currentPage = c.currentPage;
    in.paneShown = c.paneShown;
    EXPECT_EQ(Letters(DecideElementChoice(c.way, in)), c.effects);
  }
}

}  // namespace
