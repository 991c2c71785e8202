// What a tab frame restores of its web tool pane from the texts of the
// profile, without a window: the layout only when whole, the depth of the
// pane's dock (the program's own entry, or the dock's size in a profile
// written before that entry), the depths it keeps at each side and the
// tool tab.
#include "app/workspaces/web_tool_docking_state.h"

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>

namespace {

// The texts as the docking manager writes them: the pane docked at the
// bottom (dir=3), its best height never the user's (200), its dock 365
// pixels deep.
wxString Pane(const wxString& state = "27265020", const wxString& name = "WebTool") {
  return "name=" + name + ";caption=WebTool;state=" + state +
         ";dir=3;layer=0;row=0;pos=0;prop=100000;bestw=800;besth=200;minw=-1;minh=-1;maxw=-1;maxh=-1;"
         "floatx=-1;floaty=-1;floatw=-1;floath=-1";
}
wxString Perspective(const wxString& pane, const wxString& docks) {
  return "layout2|" + pane +
         "|name=workspace;caption=;state=768;dir=5;layer=0;row=0;pos=0;prop=100000;bestw=20;besth=20;"
         "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|" +
         docks;
}

TEST(WebToolDockingStateTest, TheDepthComesFromTheEntryOrFromAnOlderProfilesDock) {
  const wxString docked = Pane();
  // The floating flag set in the state.
  const wxString floating = Pane("27265021");
  const wxString docks = "dock_size(5,0,0)=22|dock_size(3,0,0)=365|";
  struct Case {
    const char* name;
    wxString pane, perspective, depth;
    bool wellFormed;
    int want;
  };
  const Case cases[] = {
      {"the program's depth entry", docked, Perspective(docked, docks), "299", true, 299},
      {"an older profile: its dock's size", docked, Perspective(docked, docks), "", true, 365},
      {"a depth entry that is no number", docked, Perspective(docked, docks), "tall", true, 365},
      {"a depth entry of nothing", docked, Perspective(docked, docks), "0", true, 365},
      {"an older profile, the pane floating", floating, Perspective(floating, docks), "", true, -1},
      {"an older profile, no dock of the pane", docked, Perspective(docked, "dock_size(5,0,0)=22|"), "", true,
       -1},
      {"another row's dock", docked, Perspective(docked, "dock_size(3,0,1)=365|"), "", true, -1},
      // The depth belongs to the side the layout gave the pane.
      {"a layout cut short", docked, Perspective(docked, docks).Left(60), "299", false, -1},
      {"another pane's layout", Pane("27265020", "Other"), Perspective(docked, docks), "299", false, -1},
      {"nothing saved", "", "", "", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WebToolDockingState state =
        WebToolDockingState::Read(c.pane, c.perspective, c.depth, "", "", "WebTool");
    EXPECT_EQ(state.layoutWellFormed, c.wellFormed);
    EXPECT_EQ(state.depth, c.want);
  }
}

// Each side's depth comes from the side entry; at the pane's own side
// (the bottom here) the depth entry holds, as a program that reads only
// that entry takes it.
TEST(WebToolDockingStateTest, EachSideKeepsTheDepthOfTheSideEntry) {
  const wxString docked = Pane();
  const wxString perspective = Perspective(docked, "dock_size(5,0,0)=22|dock_size(3,0,0)=365|");
  struct Case {
    const char* name;
    wxString layoutPane, depth, sides;
    // top, right, bottom, left
    int want[4];
  };
  const Case cases[] = {
      {"as written", docked, "436", "top=120;right=300;bottom=436", {120, 300, 436, -1}},
      {"the depth entry wins at the pane's side", docked, "436", "right=300;bottom=200", {-1, 300, 436, -1}},
      {"an older profile: its own side only", docked, "436", "", {-1, -1, 436, -1}},
      {"an older profile without the depth entry: its dock's size", docked, "", "", {-1, -1, 365, -1}},
      {"fields that are no depth say nothing",
       docked,
       "436",
       "right=wide;left=0;middle=50;top=-3;=9;left",
       {-1, -1, 436, -1}},
      {"a field out of range", docked, "436", "right=100001;left=250", {-1, -1, 436, 250}},
      {"no layout, no depths", "", "436", "right=300", {-1, -1, -1, -1}},
  };
  const int sides[4] = {wxAUI_DOCK_TOP, wxAUI_DOCK_RIGHT, wxAUI_DOCK_BOTTOM, wxAUI_DOCK_LEFT};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WebToolDockingState state =
        WebToolDockingState::Read(c.layoutPane, perspective, c.depth, c.sides, "", "WebTool");
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(sides[i]);
      EXPECT_EQ(state.sideDepths.At(sides[i]), c.want[i]);
    }
  }
}

// The text written is the text read: every side that has a depth, none
// that has not.
TEST(WebToolDockingStateTest, TheSideEntryIsReadAsWritten) {
  PaneDocking::SideDepths depths;
  EXPECT_EQ(WebToolDockingState::SideDepthsText(depths), "");
  depths.Keep(wxAUI_DOCK_BOTTOM, 436);
  depths.Keep(wxAUI_DOCK_RIGHT, 207);
  depths.Keep(wxAUI_DOCK_LEFT, 0);
  const wxString text = WebToolDockingState::SideDepthsText(depths);
  EXPECT_EQ(text, "right=207;bottom=436");
  // Read with the layout of a pane at the bottom and its depth entry.
  const wxString pane = Pane();
  const WebToolDockingState state =
      WebToolDockingState::Read(pane, Perspective(pane, "dock_size(3,0,0)=436|"), "436", text, "", "WebTool");
  EXPECT_TRUE(state.sideDepths == depths);
}

TEST(WebToolDockingStateTest, TheToolTabIsOneOfTheFour) {
  struct Case {
    const char* text;
    int tab;
  };
  const Case cases[] = {{"0", 0}, {"3", 3}, {"4", -1}, {"-1", -1}, {"two", -1}, {"", -1}, {"1x", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The tab needs no layout.
    EXPECT_EQ(WebToolDockingState::Read("", "", "", "", c.text, "WebTool").tab, c.tab);
  }
}

}  // namespace
