// Where a view shows its workspace's guides: client offsets at the zoom and
// scroll position, lines before or past the client area left out with their
// labels, the selected guide's label, and the workspace's switches that
// decide whether a page view shows guides at all.

#include "app/workspaces/guide_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workspaces/context.h"

namespace {

using List = CQVGuidesContainer::Impl;

// A guide at each position, at rest; then, when selectedAt is given, one
// more guide dragged there and still held (selected).
void place(CQVGuidesContainer& guides, List& list, const std::vector<int>& at, int selectedAt = -1) {
  for (std::size_t i = 0; i < at.size(); ++i) {
    guides.SelectOrInsert(list, 1000000 + 100 * static_cast<int>(i));
    list.DragSelectedTo(at[i]);
    list.EndDrag();
  }
  if (selectedAt >= 0) {
    guides.SelectOrInsert(list, 2000000);
    list.DragSelectedTo(selectedAt);
  }
}

// A line as text: "v 40" / "h 7", with " *<label>" for the selected one.
std::string describe(const std::vector<CQVGuideLine>& lines) {
  std::string out;
  for (const CQVGuideLine& line : lines) {
    if (!out.empty()) out += ", ";
    out += (line.vertical ? "v " : "h ") + std::to_string(line.offset);
    if (line.selected) out += " *" + line.label.ToStdString();
  }
  return out;
}

struct OffsetCase {
  const char* name;
  float zoom;
  wxPoint scroll;  // scroll position (the drawing origin is its negation)
  wxSize client;
  std::vector<int> xs;
  std::vector<int> ys;
  const char* expected;
};

class GuideLinesOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(GuideLinesOffsetTest, OffsetsAtTheZoomAndScrollPosition) {
  const OffsetCase& c = GetParam();
  CQVGuidesContainer guides;
  place(guides, guides.GetXList(), c.xs);
  place(guides, guides.GetYList(), c.ys);
  EXPECT_EQ(c.expected, describe(CalculateGuideLines(guides, c.zoom, -c.scroll, c.client)));
}

const OffsetCase kOffsetCases[] = {
    {"AtRest", 1.0f, {0, 0}, {640, 480}, {100, 0}, {50}, "v 100, v 0, h 50"},
    {"Scrolled", 1.0f, {60, 20}, {640, 480}, {100}, {50}, "v 40, h 30"},
    {"ZoomTwo", 2.0f, {0, 0}, {640, 480}, {100}, {50}, "v 200, h 100"},
    // The start's page position is truncated first: 61 / 2 = 30.
    {"ZoomTwoScrolledOdd", 2.0f, {61, 0}, {640, 480}, {100}, {}, "v 140"},
    {"ZoomHalf", 0.5f, {0, 0}, {640, 480}, {101}, {}, "v 50"},
    {"ZoomHalfScrolled", 0.5f, {30, 0}, {640, 480}, {300}, {}, "v 120"},
    // Left of and above the visible area: no line.
    {"BeforeTheStart", 1.0f, {60, 60}, {640, 480}, {59, 60}, {10, 61}, "v 0, h 1"},
    {"BeforeTheStartZoomed", 2.0f, {100, 0}, {640, 480}, {49, 50}, {}, "v 0"},
    // At or past the client area's end: no line.
    {"PastTheEnd", 1.0f, {0, 0}, {640, 480}, {639, 640}, {479, 480}, "v 639, h 479"},
    // A zoom of 0 or below counts as 1.
    {"ZoomZero", 0.0f, {10, 0}, {640, 480}, {100}, {}, "v 90"},
    {"ZoomNegative", -2.0f, {0, 0}, {640, 480}, {100}, {}, "v 100"},
    {"NoGuides", 1.0f, {0, 0}, {640, 480}, {}, {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, GuideLinesOffsetTest, ::testing::ValuesIn(kOffsetCases),
                         [](const ::testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

TEST(GuideLinesTest, TheSelectedGuideOfEachListCarriesItsPositionAndColour) {
  CQVGuidesContainer guides;
  place(guides, guides.GetXList(), {20}, 100);
  place(guides, guides.GetYList(), {}, 75);
  const std::vector<CQVGuideLine> lines =
      CalculateGuideLines(guides, 2.0f, wxPoint(0, -10), wxSize(640, 480));
  EXPECT_EQ("v 40, v 200 *100, h 140 *75", describe(lines));
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(kGuideColorRest, lines[0].color);
  EXPECT_TRUE(lines[0].label.empty());
  EXPECT_EQ(kGuideColorSelected, lines[1].color);
  EXPECT_EQ(kGuideColorSelected, lines[2].color);
}

TEST(GuideLinesTest, ASelectedGuideBeforeTheVisibleAreaShowsNoLabel) {
  CQVGuidesContainer guides;
  place(guides, guides.GetXList(), {300}, 40);
  EXPECT_EQ("v 250", describe(CalculateGuideLines(guides, 1.0f, wxPoint(-50, 0), wxSize(640, 480))));
}

class GuideOverlayLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CQVContext::Teardown();
    CQVContext::Instance().SetCurrentTabKey(kTab);
    data_ = GetContextData(key_);
    place(data_->guides, data_->guides.GetXList(), {100});
    place(data_->guides, data_->guides.GetYList(), {50});
  }
  void TearDown() override { CQVContext::Teardown(); }

  std::string Lines(const CQVWorkspaceKey& key) {
    return describe(GetGuideOverlayLines(key, wxPoint(-20, 0), wxSize(640, 480)));
  }

  static constexpr int kTab = 3;
  CQVWorkspaceKey key_{kTab, kWorkspaceModeView};
  CQVContext::Impl::Data* data_ = nullptr;
};

TEST_F(GuideOverlayLinesTest, ShownWhileRulersAndGuidesAreShownAtTheWorkspacesZoom) {
  EXPECT_EQ("v 80, h 50", Lines(key_));
  data_->settings->zoom = 2.0f;
  EXPECT_EQ("v 180, h 100", Lines(key_));
}

TEST_F(GuideOverlayLinesTest, NoneWhileRulersOrGuidesAreHiddenOrNoGuideExists) {
  data_->lists.views.ShowRulers(0);
  EXPECT_EQ("", Lines(key_));
  data_->lists.views.ShowRulers(1);
  data_->settings->guidesShown = 0;
  EXPECT_EQ("", Lines(key_));
  data_->settings->guidesShown = 1;
  data_->guides.Clear();
  EXPECT_EQ("", Lines(key_));
}

TEST_F(GuideOverlayLinesTest, NoneForAViewWithoutAWorkspaceAndNoRecordIsMade) {
  EXPECT_EQ("", Lines(CQVWorkspaceKey{}));
  EXPECT_EQ("", Lines(CQVWorkspaceKey{kTab + 1, kWorkspaceModeView}));
  EXPECT_EQ("", Lines(CQVWorkspaceKey{kTab, kWorkspaceModeCompare}));
  EXPECT_FALSE(CQVContext::Instance().HasTab(kTab + 1));
  EXPECT_FALSE(CQVContext::Instance().GetTab(kTab)->HasData(kWorkspaceModeCompare));
}

}  // namespace
