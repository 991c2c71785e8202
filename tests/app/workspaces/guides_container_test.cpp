// The guides of a workspace: which guide a click finds, inserting, dragging
// off the ruler, measuring, colours, the switch of the views' guide painting,
// and the indices that name guides after a removal. The engine does not run
// here (guides_count_test.cpp counts inserts with its usage statistics), so
// every insert also shows that a statistics system that is not running costs
// the count only.

#include "app/workspaces/guides_container.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/workspaces/context.h"
#include "tests/support/fake_workspace_windows.h"

namespace {

using Guide = CQVGuidesContainer::Guide;
using List = CQVGuidesContainer::Impl;

std::vector<int> positions(const List& list) {
  std::vector<int> found;
  for (const Guide& guide : list.GetGuides()) found.push_back(guide.position);
  return found;
}
std::vector<QVColorRef> colors(const List& list) {
  std::vector<QVColorRef> found;
  for (const Guide& guide : list.GetGuides()) found.push_back(guide.color);
  return found;
}

// Puts guides at the positions in this order, as a user does: a click far
// from every guide inserts one, a drag takes it to its place.
void place(CQVGuidesContainer& guides, List& list, const std::vector<int>& at) {
  for (std::size_t i = 0; i < at.size(); ++i) {
    guides.SelectOrInsert(list, 1000000 + 100 * static_cast<int>(i));
    list.DragSelectedTo(at[i]);
    list.EndDrag();
  }
}

class GuidesContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CQVContext::Teardown();
    CQVContext::Instance().GetCurrentTab()->mode = kWorkspaceModeDesign;
  }
  void TearDown() override { CQVContext::Teardown(); }

  CQVGuidesContainer guides;
};

TEST_F(GuidesContainerTest, ClickSelectsTheFirstNearGuideOrInsertsOne) {
  struct click_case {
    const char* name;
    std::vector<int> before;
    int click;
    std::vector<int> after;
    int selected;
  };
  const click_case cases[] = {
      {"the first near guide wins over a nearer one", {100, 103}, 102, {100, 103}, 0},
      {"4 pixels away is near", {100}, 104, {100}, 0},
      {"4 pixels away below is near", {100}, 96, {100}, 0},
      {"5 pixels away is not: a guide is inserted", {100}, 105, {100, 105}, 1},
      {"an empty list gets its first guide", {}, 0, {0}, 0},
      {"the second near guide when the first is not", {100, 110}, 108, {100, 110}, 1},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.name);
    guides.Clear();
    List& list = guides.GetXList();
    place(guides, list, c.before);
    guides.SelectOrInsert(list, c.click);
    EXPECT_EQ(positions(list), c.after);
    EXPECT_EQ(list.GetSelected(), c.selected);
    // The selected guide is blue, every other red.
    for (std::size_t i = 0; i < list.GetGuides().size(); ++i) {
      EXPECT_EQ(list.GetGuides()[i].color,
                static_cast<int>(i) == c.selected ? kGuideColorSelected : kGuideColorRest)
          << i;
    }
    // The other list is untouched.
    EXPECT_TRUE(guides.GetYList().IsEmpty());
  }
}

TEST_F(GuidesContainerTest, HitTestAndRemoveNearFindTheFirstNearGuide) {
  List& list = guides.GetYList();
  place(guides, list, {100, 103, 300});
  unsigned index = 99;
  EXPECT_TRUE(list.HitTest(102, index));
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(list.HitTest(200, index));
  EXPECT_EQ(index, 0u);

  int removed = -1;
  EXPECT_FALSE(list.RemoveNear(200, removed));
  EXPECT_EQ(removed, -1);
  EXPECT_EQ(positions(list), (std::vector<int>{100, 103, 300}));
  EXPECT_TRUE(list.RemoveNear(104, removed));
  EXPECT_EQ(removed, 100);
  EXPECT_EQ(positions(list), (std::vector<int>{103, 300}));
}

TEST_F(GuidesContainerTest, DraggingOffTheStartOfTheRulerRemovesTheGuide) {
  struct drag_case {
    const char* name;
    int to;
    std::vector<int> after;
  };
  const drag_case cases[] = {
      {"to -1: removed", -1, {200}},
      {"to 0: kept", 0, {0, 200}},
      {"to 150: kept", 150, {150, 200}},
  };
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.name);
    guides.Clear();
    List& list = guides.GetXList();
    place(guides, list, {100, 200});
    guides.SelectOrInsert(list, 100);
    EXPECT_TRUE(list.DragSelectedTo(c.to));
    EXPECT_FALSE(list.DragSelectedTo(c.to));
    list.EndDrag();
    EXPECT_EQ(positions(list), c.after);
    EXPECT_EQ(list.GetSelected(), -1);
    EXPECT_EQ(colors(list), std::vector<QVColorRef>(c.after.size(), kGuideColorRest));
    EXPECT_FALSE(list.DragSelectedTo(5));
  }
}

TEST_F(GuidesContainerTest, MeasuringTwoMarkedGuides) {
  struct measure_case {
    const char* name;
    std::vector<int> guides;
    std::vector<int> marks;
    int distance;
  };
  const measure_case cases[] = {
      {"one guide marked twice", {100}, {100, 100}, 0},
      {"guides at 100 and 110", {100, 110}, {100, 110}, 9},
      {"the order of marking does not matter", {100, 110}, {110, 100}, 9},
      {"neighbouring pixels have nothing between", {100, 101}, {100, 101}, 0},
      {"from the first pixel", {0, 1000}, {1000, 0}, 999},
  };
  for (const measure_case& c : cases) {
    SCOPED_TRACE(c.name);
    guides.Clear();
    List& list = guides.GetYList();
    place(guides, list, c.guides);
    int distance = -1;
    ASSERT_TRUE(list.MarkNear(c.marks[0]));
    EXPECT_FALSE(list.GetMeasuredDistance(distance));
    EXPECT_EQ(list.GetGuides()[list.GetMarked()[0]].color, kGuideColorMarked);
    ASSERT_TRUE(list.MarkNear(c.marks[1]));
    ASSERT_TRUE(list.GetMeasuredDistance(distance));
    EXPECT_EQ(distance, c.distance);
    list.UnmarkAll();
    EXPECT_TRUE(list.GetMarked().empty());
    EXPECT_EQ(colors(list), std::vector<QVColorRef>(c.guides.size(), kGuideColorRest));
  }
  // Marking where no guide is near changes nothing.
  EXPECT_FALSE(guides.GetYList().MarkNear(5000));
  EXPECT_TRUE(guides.GetYList().GetMarked().empty());
}

TEST_F(GuidesContainerTest, ColoursAtRestSelectedAndMarked) {
  EXPECT_EQ(kGuideColorRest, 0x0000FFu);
  EXPECT_EQ(kGuideColorSelected, 0xFF0000u);
  EXPECT_EQ(kGuideColorMarked, 0x00AA00u);
  List& list = guides.GetXList();
  for (int p : {10, 20, 30}) guides.SelectOrInsert(list, p);
  // The last inserted is selected; a drag's end turns it red.
  EXPECT_EQ(colors(list), (std::vector<QVColorRef>{kGuideColorRest, kGuideColorRest, kGuideColorSelected}));
  list.MarkNear(10);
  EXPECT_EQ(colors(list), (std::vector<QVColorRef>{kGuideColorMarked, kGuideColorRest, kGuideColorSelected}));
  // UnmarkAll turns a selected guide red too.
  list.UnmarkAll();
  EXPECT_EQ(colors(list), std::vector<QVColorRef>(3, kGuideColorRest));
  EXPECT_EQ(list.GetSelected(), 2);
}

TEST_F(GuidesContainerTest, PaintingRunsWhileAnyGuideExistsInTheCurrentWorkspace) {
  qv_test::call_log log;
  const CQVWorkspaceKey key{0, kWorkspaceModeDesign};
  qv_test::fake_browser_view a("a", log, key);
  qv_test::fake_browser_view b("b", log, key);
  GetViewLists(key)->browserViews.Add(&a);
  GetViewLists(key)->browserViews.Add(&b);
  CQVGuidesContainer& container = GetContextData(key)->guides;

  container.SelectOrInsert(container.GetXList(), 50);
  EXPECT_TRUE(a.guidePainting && b.guidePainting);
  container.SelectOrInsert(container.GetYList(), 60);
  int removed = 0;
  // Removing one list's last guide leaves painting on while the other
  // list has one; removing the last of both pauses it.
  ASSERT_TRUE(container.GetXList().RemoveNear(50, removed));
  container.UpdatePainting();
  EXPECT_TRUE(a.guidePainting && b.guidePainting);
  ASSERT_TRUE(container.GetYList().RemoveNear(60, removed));
  container.UpdatePainting();
  EXPECT_FALSE(a.guidePainting || b.guidePainting);

  // Dragging the only guide off the ruler pauses it too.
  container.SelectOrInsert(container.GetYList(), 5);
  EXPECT_TRUE(a.guidePainting);
  container.GetYList().DragSelectedTo(-2);
  container.GetYList().EndDrag();
  container.UpdatePainting();
  EXPECT_FALSE(a.guidePainting);

  // Clear empties both lists.
  container.SelectOrInsert(container.GetXList(), 5);
  container.SelectOrInsert(container.GetYList(), 5);
  container.Clear();
  EXPECT_TRUE(container.IsEmpty());
  EXPECT_EQ(container.GetXList().GetSelected(), -1);
  container.UpdatePainting();
  EXPECT_FALSE(a.guidePainting || b.guidePainting);
  EXPECT_EQ(log.of("a"), (std::vector<std::string>{
                             "EnableGuidePainting on", "EnableGuidePainting on", "EnableGuidePainting on",
                             "EnableGuidePainting off", "EnableGuidePainting on", "EnableGuidePainting off",
                             "EnableGuidePainting on", "EnableGuidePainting on", "EnableGuidePainting off"}));
}

TEST_F(GuidesContainerTest, PaintingFollowsTheCurrentWorkspace) {
  // The container decides from its own lists and switches the views of the
  // workspace the user is in (the current tab in its current mode).
  qv_test::call_log log;
  qv_test::fake_browser_view current("current", log, {0, kWorkspaceModeDesign});
  qv_test::fake_browser_view other("other", log, {0, kWorkspaceModeView});
  GetViewLists({0, kWorkspaceModeDesign})->browserViews.Add(&current);
  GetViewLists({0, kWorkspaceModeView})->browserViews.Add(&other);
  CQVGuidesContainer& design = GetContextData({0, kWorkspaceModeDesign})->guides;
  design.SelectOrInsert(design.GetXList(), 10);
  EXPECT_TRUE(current.guidePainting);
  EXPECT_TRUE(log.of("other").empty());
}

TEST_F(GuidesContainerTest, RemovalRenumbersTheMarksAndTheSelectionThatFollow) {
  struct removal_case {
    const char* name;
    // Marks made before the removal, then the guide removed (by a right
    // click, or dragged off the ruler when drag is set), then one more mark.
    std::vector<int> marksBefore;
    int removed;
    bool drag;
    int markAfter;
    std::vector<int> remaining;
    int distance;
  };
  const removal_case cases[] = {
      {"a mark above the removed guide follows its guide", {300}, 100, false, 200, {200, 300}, 99},
      {"the same when the removed guide is dragged off", {300}, 100, true, 200, {200, 300}, 99},
      {"the removed guide's own mark goes", {100}, 100, false, 200, {200, 300}, -1},
      {"a mark below the removed guide stays", {100}, 300, false, 200, {100, 200}, 99},
      {"a mark at the last place, the first removed", {300}, 100, false, 300, {200, 300}, 0},
  };
  for (const removal_case& c : cases) {
    SCOPED_TRACE(c.name);
    guides.Clear();
    List& list = guides.GetXList();
    place(guides, list, {100, 200, 300});
    for (int p : c.marksBefore) ASSERT_TRUE(list.MarkNear(p));
    if (c.drag) {
      guides.SelectOrInsert(list, c.removed);
      list.DragSelectedTo(-10);
      list.EndDrag();
    } else {
      int removed = 0;
      ASSERT_TRUE(list.RemoveNear(c.removed, removed));
      EXPECT_EQ(removed, c.removed);
    }
    EXPECT_EQ(positions(list), c.remaining);
    for (unsigned mark : list.GetMarked()) EXPECT_LT(mark, list.GetGuides().size());
    ASSERT_TRUE(list.MarkNear(c.markAfter));
    int distance = -1;
    EXPECT_EQ(list.GetMeasuredDistance(distance), c.distance >= 0);
    if (c.distance >= 0) {
      EXPECT_EQ(distance, c.distance);
    }
  }

  // A guide removed while another is being dragged: the drag goes on with
  // the same guide.
  guides.Clear();
  List& list = guides.GetYList();
  place(guides, list, {100, 200, 300});
  guides.SelectOrInsert(list, 300);
  int removed = 0;
  ASSERT_TRUE(list.RemoveNear(100, removed));
  EXPECT_EQ(list.GetSelected(), 1);
  EXPECT_TRUE(list.DragSelectedTo(310));
  EXPECT_EQ(positions(list), (std::vector<int>{200, 310}));
  // The dragged guide itself removed: nothing is selected any more.
  ASSERT_TRUE(list.RemoveNear(310, removed));
  EXPECT_EQ(list.GetSelected(), -1);
  EXPECT_FALSE(list.DragSelectedTo(0));
  EXPECT_EQ(positions(list), (std::vector<int>{200}));
}

}  // namespace
