// The size an engine lays the page out at, and who hears of it: the tab's
// web tool pane for a Design workspace only.

#include "app/workspaces/engine_viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_pane.h"

namespace {

// Width and height are each divided by the zoom and then held to at least 1: 1280 by 1024 at zoom
// 2 gives 640 by 512, and a height of -5 gives 1. A zoom that is not above zero, NaN included, is
// replaced by 1 before the division.
TEST(EngineViewportTest, TheBrowserSizeOverTheZoomAtLeastOnePixelAndTheZoom) {
  const struct {
    const char* name;
    wxSize size;
    float zoom;
    // Rows that leave out the third value expect the zoom CssViewport has by default, which has to
    // be 1 for them to hold.
    css::CssViewport viewport;
  } cases[] = {
      {"the default size", {1280, 1024}, 1.0f, {1280, 1024}},
      {"a narrow browser", {500, 1024}, 1.0f, {500, 1024}},
      {"twice the zoom: half the CSS pixels", {1280, 1024}, 2.0f, {640, 512, 2}},
      {"half the zoom", {500, 300}, 0.5f, {1000, 600, 0.5}},
      {"a quarter more", {1000, 800}, 1.25f, {800, 640, 1.25}},
      {"no width: one pixel, as the engines take", {0, 1024}, 1.0f, {1, 1024}},
      {"a negative height", {800, -5}, 1.0f, {800, 1}},
      {"no zoom counts as 1", {800, 600}, 0.0f, {800, 600}},
      {"a negative zoom counts as 1", {800, 600}, -2.0f, {800, 600}},
      {"a zoom that is no number counts as 1",
       {800, 600},
       std::numeric_limits<float>::quiet_NaN(),
       {800, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const css::CssViewport viewport = EngineViewport(c.size, c.zoom);
    // A NaN equals nothing in this comparison, so one that slipped through from the zoom would
    // fail here.
    EXPECT_DOUBLE_EQ(viewport.width, c.viewport.width);
    EXPECT_DOUBLE_EQ(viewport.height, c.viewport.height);
    EXPECT_DOUBLE_EQ(viewport.zoom, c.viewport.zoom);
  }
}

// A pane that keeps the sizes it was given.
class SizesPane : public IQVWebToolPane {
 public:
  wxWindow* GetPaneWindow() override { return nullptr; }
  bool IsPaneShown() const override { return true; }
  void HidePane() override {}
  void SetReopen(std::int32_t) override {}
  int GetActiveTool() const override { return 0; }
  void SetActiveTool(int) override {}
  void Navigate(const wxString&) override {}
  void AttachDocumentToBrowser(qvengine::Browser&) override {}
  bool IsDocumentLoaded() const override { return true; }
  void RefreshLayoutView(bool) override {}
  // The one override that records: each call adds an entry, so the length of the list also shows
  // whether the pane was told at all.
  void SetLayoutViewport(const css::CssViewport& viewport) override { given.push_back(viewport); }
  const html::HtmlNode* GetInspectedNode() const override { return nullptr; }
  bool IsInspecting() const override { return false; }
  void OnElementSelected(const CQVElementSelection&) override {}
  void AppendOutput(const wxString&, const wxString&) override {}

  std::vector<css::CssViewport> given;
};

TEST(EngineViewportTest, OnlyADesignWorkspaceTellsItsTabsPane) {
  // Starts without tab records, which the check on tab 5 at the end relies on.
  CQVContext::Teardown();
  SizesPane pane;
  // The tab holds a plain pointer to this local pane, so the context is torn down at the end while
  // the pane still exists.
  CQVContext::Instance().GetTab(4)->webToolPane = &pane;
  // Same tab, same pane and a valid size: only the mode can be what keeps these two reports from
  // arriving.
  ReportEngineViewport({4, kWorkspaceModeView}, {500, 700}, 1.0f);
  ReportEngineViewport({4, kWorkspaceModeCompare}, {500, 700}, 1.0f);
  EXPECT_TRUE(pane.given.empty());
  ReportEngineViewport({4, kWorkspaceModeDesign}, {500, 700}, 2.0f);
  // Stops the test on a wrong count, since the next line reads the first entry.
  ASSERT_EQ(pane.given.size(), 1u);
  // The pane gets the converted viewport, not the browser size: 500 / 2 is 250 and 700 / 2 is 350,
  // with the zoom of 2 alongside.
  EXPECT_EQ(pane.given[0], (css::CssViewport{250, 350, 2}));
  // Another tab's Design workspace: its own pane, here none; no record is
  // made for a tab that has none.
  ReportEngineViewport({5, kWorkspaceModeDesign}, {500, 700}, 1.0f);
  // Still the one entry from before, so the report for tab 5 did not fall back to tab 4's pane.
  EXPECT_EQ(pane.given.size(), 1u);
  EXPECT_FALSE(CQVContext::Instance().HasTab(5));
  CQVContext::Teardown();
}

}  // namespace
