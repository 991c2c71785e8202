// How the web tools follow the engines' size, without windows: one
// document size per burst at idle, and the shown tab's refresh now, after
// an open edit or at the next turn-on.

#include "app/webtools/inspector_resize.h"

#include <gtest/gtest.h>

namespace {

TEST(InspectorResizeTest, ABurstOfSizesReachesTheDocumentOnceTheLatest) {
  InspectorResize resize;
  // This size differs from the sizes reported below, so a result left empty against it cannot mean
  // that the document already has the reported size.
  const css::CssViewport document{700, 300};
  EXPECT_TRUE(resize.Report({800, 300})) << "the first size asks for an idle pass";
  EXPECT_FALSE(resize.Report({900, 310}));
  EXPECT_FALSE(resize.Report({1000, 320}));
  const std::optional<css::CssViewport> size = resize.TakePending(document);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, (css::CssViewport{1000, 320}));
  EXPECT_FALSE(resize.TakePending({1000, 320}).has_value()) << "taken once";
  EXPECT_TRUE(resize.Report({1000, 320})) << "the next size asks for a pass again";
  EXPECT_FALSE(resize.TakePending({1000, 320}).has_value()) << "the size the document has";
  // A width of -1 still asks for an idle pass, so the unusable size is turned down in TakePending,
  // not in Report.
  EXPECT_TRUE(resize.Report({-1, 320}));
  EXPECT_FALSE(resize.TakePending(document).has_value()) << "no usable size";
}

TEST(InspectorResizeTest, TheShownTabRefreshesNowAfterAnOpenEditOrAtTheNextTurnOn) {
  const struct {
    const char* name;
    bool shown;
    bool editOpen;
    bool now;
    bool afterEdit;
    bool atTurnOn;
  } cases[] = {
      {"shown", true, false, true, false, false},
      {"shown, an edit open", true, true, false, true, true},
      {"hidden", false, false, false, false, true},
      {"hidden, an edit open", false, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InspectorResize resize;
    EXPECT_EQ(resize.Resized(c.shown, c.editOpen), c.now);
    // EditEnded and TurnedOn both use up what Resized left behind, so each is asked on its own
    // object. In the row "shown, an edit open" Resized returns false and both later calls must
    // return true once, which one shared object could not show independently.
    InspectorResize copy = resize;
    EXPECT_EQ(resize.EditEnded(), c.afterEdit);
    EXPECT_FALSE(resize.EditEnded()) << "once";
    EXPECT_EQ(copy.TurnedOn(), c.atTurnOn);
    EXPECT_FALSE(copy.TurnedOn()) << "once";
  }
}

}  // namespace
