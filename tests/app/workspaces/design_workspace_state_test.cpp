// What of a Design workspace is kept between runs: taken from its layout
// record, written to and read from the profile, and turned back into the
// panes to turn on, without a display.
#include "app/workspaces/design_workspace_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

using Pane = DesignWorkspaceState::Pane;

// A profile of one section's values.
struct Profile {
  // Keys are section and entry joined with a slash, such as "Settings\Design/Pane0"; values are
  // held as UTF-8 bytes.
  std::map<std::string, std::string> values;
  DesignWorkspaceState::Reader reader() {
    // A missing key returns false and leaves value untouched, so a reader can tell an absent entry
    // from one stored as empty. The lambda captures this, so the Profile must outlive it.
    return [this](const wxString& section, const wxString& entry, wxString& value) {
      const auto found = values.find((section + "/" + entry).ToStdString());
      if (found == values.end()) return false;
      value = wxString::FromUTF8(found->second);
      return true;
    };
  }
  DesignWorkspaceState::Writer writer() {
    return [this](const wxString& section, const wxString& entry, const wxString& value) {
      // The value goes through UTF-8 both ways, which lets the é in the picture's path survive
      // whatever the locale; the keys are plain ASCII.
      values[(section + "/" + entry).ToStdString()] = value.utf8_string();
    };
  }
  void set(const std::string& entry, const std::string& value) {
    values["Settings\\Design/" + entry] = value;
  }
};

const std::vector<wxString> kEngines = {"TestA", "TestB", "WebKit"};

// An index outside kEngines gives an empty name, which is how these tests stand for an engine that
// can't be named.
wxString NameOf(int index) {
  return index >= 0 && index < static_cast<int>(kEngines.size()) ? kEngines[static_cast<std::size_t>(index)]
                                                                 : wxString();
}

TEST(DesignWorkspaceStateTest, ALayoutsPanesAndPictureComeBackInTheirCells) {
  CQVDesignLayout layout;
  // With NameOf these are WebKit, the picture and TestA, in cell order; the numbers are positions
  // in kEngines, not cells.
  layout.panes = {
      {CQVDesignPaneEntry::kEngine, 2}, {CQVDesignPaneEntry::kImage, 0}, {CQVDesignPaneEntry::kEngine, 0}};
  layout.image = wxImage(4, 3);
  layout.filePath = "/home/me/mock-up é.png";
  layout.imageOffset = wxPoint(55, -30);
  Profile profile;
  DesignWorkspaceState::FromLayout(layout, NameOf).Write(profile.writer());
  EXPECT_EQ(profile.values["Settings\\Design/PaneCount"], "3");
  EXPECT_EQ(profile.values["Settings\\Design/Pane0"], "engine:WebKit");
  EXPECT_EQ(profile.values["Settings\\Design/Pane1"], "image");
  // Three panes fill cells 0 to 2. An entry that was never written also compares equal here, since
  // operator[] inserts an empty string.
  EXPECT_EQ(profile.values["Settings\\Design/Pane3"], "");

  // The next run lists its engines in another order, and has lost TestA.
  const DesignWorkspaceState read = DesignWorkspaceState::Read(profile.reader());
  EXPECT_TRUE(read.kept);
  EXPECT_EQ(read.imageFile, "/home/me/mock-up é.png");
  EXPECT_EQ(read.imageOffset, wxPoint(55, -30)) << "the picture's offset comes back with it";
  const std::vector<wxString> now = {"WebKit", "TestB"};
  // Panes are matched by name, not by their old index: WebKit was 2 and becomes 0, while TestA
  // gets -1 and its pane is dropped, leaving two entries from three.
  const std::vector<CQVDesignPaneEntry> entries = read.EntriesFor([&](const wxString& name) {
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i] == name) return static_cast<int>(i);
    return -1;
  });
  EXPECT_EQ(entries, (std::vector<CQVDesignPaneEntry>{{CQVDesignPaneEntry::kEngine, 0},
                                                      {CQVDesignPaneEntry::kImage, 0}}));

  // Fewer panes than before: the cells after them are emptied.
  layout.panes = {{CQVDesignPaneEntry::kEngine, 1}};
  // Only the image is cleared; filePath and imageOffset keep their earlier values, so the checks
  // below show that a layout without a valid image gives up both.
  layout.image = wxImage();
  // Writing over the same profile matters: Pane1 still holds "image" from the first write and must
  // be overwritten.
  DesignWorkspaceState::FromLayout(layout, NameOf).Write(profile.writer());
  EXPECT_EQ(profile.values["Settings\\Design/Pane1"], "");
  EXPECT_EQ(profile.values["Settings\\Design/ImageFile"], "") << "no picture loaded, none kept";
  EXPECT_EQ(DesignWorkspaceState::Read(profile.reader()).imageOffset, wxPoint(0, 0))
      << "no offset without a picture";
  EXPECT_EQ(DesignWorkspaceState::Read(profile.reader()).panes, (std::vector<Pane>{{false, "TestB"}}));
}

TEST(DesignWorkspaceStateTest, WhatIsLeftOutOfAProfileThatDoesNotReadWhole) {
  // The values use bare entry names, and Profile::set adds the section. Entries that don't parse
  // are skipped without ending the read, a repeated pane counts once, and cells past the fourth
  // are ignored whatever the count says. An engine's name is all that follows the first colon, so
  // "engine:Test:2" gives "Test:2".
  struct Case {
    const char* name;
    std::map<std::string, std::string> values;
    // False when the count is absent or not a number, even if Pane0 is readable; a count of 0 is
    // still a kept state, with no panes.
    bool kept;
    // In each expected pane the flag is true for the picture, whose name is empty, and false for
    // an engine.
    std::vector<Pane> panes;
  } cases[] = {
      {"nothing kept (a first start)", {}, false, {}},
      {"a count that is no number", {{"PaneCount", "two"}, {"Pane0", "image"}}, false, {}},
      {"no panes", {{"PaneCount", "0"}}, true, {}},
      {"values that do not read",
       {{"PaneCount", "4"},
        {"Pane0", "engine:"},
        {"Pane1", "browser:WebKit"},
        {"Pane2", "Image"},
        {"Pane3", "image"}},
       true,
       {{true, ""}}},
      {"a pane twice",
       {{"PaneCount", "3"}, {"Pane0", "engine:WebKit"}, {"Pane1", "engine:WebKit"}, {"Pane2", "image"}},
       true,
       {{false, "WebKit"}, {true, ""}}},
      {"more than four cells",
       {{"PaneCount", "9"},
        {"Pane0", "engine:A"},
        {"Pane1", "engine:B"},
        {"Pane2", "engine:C"},
        {"Pane3", "engine:D"},
        {"Pane4", "image"}},
       true,
       {{false, "A"}, {false, "B"}, {false, "C"}, {false, "D"}}},
      {"a name with a colon", {{"PaneCount", "1"}, {"Pane0", "engine:Test:2"}}, true, {{false, "Test:2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile profile;
    for (const auto& value : c.values) profile.set(value.first, value.second);
    const DesignWorkspaceState state = DesignWorkspaceState::Read(profile.reader());
    EXPECT_EQ(state.kept, c.kept);
    EXPECT_EQ(state.panes, c.panes);
  }
}

TEST(DesignWorkspaceStateTest, APicturesOffsetThatDoesNotReadIsZero) {
  // Each coordinate is read on its own: 2147483648 is one above INT_MAX and becomes 0, while the 1
  // beside it is kept. Text that is only partly a number, such as "5 5" or "3O" with a letter O,
  // also gives 0.
  const struct {
    const char* x;
    const char* y;
    wxPoint offset;
  } cases[] = {
      {"55", "30", {55, 30}},
      {"-7", "0", {-7, 0}},
      {"", "", {0, 0}},
      {"5 5", "3O", {0, 0}},
      {"2147483647", "-2147483648", {INT_MAX, INT_MIN}},
      {"2147483648", "1", {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + "," + c.y);
    Profile profile;
    profile.set("PaneCount", "1");
    profile.set("Pane0", "image");
    profile.set("ImageFile", "/home/me/mock-up.png");
    profile.set("ImageOffsetX", c.x);
    profile.set("ImageOffsetY", c.y);
    EXPECT_EQ(DesignWorkspaceState::Read(profile.reader()).imageOffset, c.offset);
  }
  // An older profile without the entries.
  Profile older;
  // Here the reader returns false for both offsets, unlike the table's empty strings, where it
  // succeeds with an empty value; both end at zero.
  older.set("PaneCount", "1");
  older.set("Pane0", "image");
  EXPECT_EQ(DesignWorkspaceState::Read(older.reader()).imageOffset, wxPoint(0, 0));
}

TEST(DesignWorkspaceStateTest, AnEngineWithoutANameIsNotKept) {
  CQVDesignLayout layout;
  // Index 7 is past the three names, so NameOf returns an empty string and that pane is left out;
  // TestB moves up to the first place.
  layout.panes = {{CQVDesignPaneEntry::kEngine, 7}, {CQVDesignPaneEntry::kEngine, 1}};
  const DesignWorkspaceState state = DesignWorkspaceState::FromLayout(layout, NameOf);
  EXPECT_EQ(state.panes, (std::vector<Pane>{{false, "TestB"}}));
  // The layout's image was never set, so there is no picture file to keep.
  EXPECT_TRUE(state.imageFile.empty());
}

}  // namespace
