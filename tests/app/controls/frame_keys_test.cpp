// Which keys a tool window takes as its own, without a display: Escape
// closes it only when the window itself has the key.
#include <gtest/gtest.h>
#include <wx/defs.h>

#include "app/controls/frame_keys.h"

namespace {

TEST(FrameKeysTest, EscapeClosesTheFrameOnlyWhenTheFrameHasTheKey) {
  const struct {
    const char* name;
    FrameKeyPlace place;
    bool frameHasKey;
    bool escapeCloses;
  } cases[] = {
      {"the frame's own window", {}, true, true},
      {"a menu of the bar open, no item selected", {true, true, true, false}, false, false},
      {"the bar's key without a grab", {true, true, false, false}, false, false},
      {"a combo box's list or a menu outside the frame", {true, false, true, false}, false, false},
      {"a window of another top-level window", {false, false, false, false}, false, false},
      {"an in-place edit", {true, false, false, true}, true, false},
      {"an in-place edit under an open menu", {true, true, true, true}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameHasKey(c.place), c.frameHasKey);
    EXPECT_EQ(EscapeClosesFrame(WXK_ESCAPE, c.place), c.escapeCloses);
    // Only Escape closes.
    EXPECT_FALSE(EscapeClosesFrame('Q', c.place));
    EXPECT_FALSE(EscapeClosesFrame(WXK_RETURN, c.place));
  }
}

}  // namespace
