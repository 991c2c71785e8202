// The shortcut table, without windows: a row per key and condition.

#include <gtest/gtest.h>

#include <wx/defs.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/shortcut_keys.h"

namespace {

// A Design workspace with two pages and history in the middle, two tabs.
ShortcutConditions Busy() {
  // The rows below change one or two of these values each, so the starting state lets most keys
  // act. Modes 0, 1 and 2 are Design, View and Compare, as the rows' names show.
  ShortcutConditions c;
  c.mode = 0;
  c.browsers = 2;
  c.views = 2;
  c.rulersShown = true;
  // Entry 1 of 0 to 2 has a neighbour on both sides, so both Back and Next are possible; the rows
  // move it to 0 or 2 to take one of them away.
  c.historyIndex = 1;
  c.historyCount = 3;
  c.hasUrl = true;
  c.tabCount = 2;
  c.homeAvailable = true;
  return c;
}

// One key press under one set of conditions. The three flags after the key's code are Ctrl, Alt
// and Shift, in that order.
struct Row {
  const char* name;
  ShortcutKey key;
  std::function<void(ShortcutConditions&)> change;
  const char* action;
  // Whether the View workspace's tabs take an offered key, and whether the
  // key must have been offered.
  bool taken = false;
  bool offered = false;
};

// The expected names tell two refusals apart. "Nothing" means that the key is a shortcut whose
// condition fails, so it is used up; "NotAShortcut" means that no group claims it and it is left
// to others.
TEST(ShortcutKeysTest, TheGroupsMatchInOrderAndUseUpAKeyWhoseConditionFails) {
  using C = ShortcutConditions;
  const auto none = [](C&) {};
  const auto view = [](C& c) { c.mode = 1; };
  // Ctrl+Alt+Left shows the order of the groups. In Design it is Back at once and is never
  // offered. In View the tabs are asked first: if they take the key the result is "Offered", if
  // not it falls through to Back. Shift+Tab is offered in View in the same way, but a refusal
  // leaves it as no shortcut.
  const Row rows[] = {
      {"Alt+Left goes back", {kVkLeft, false, true, false}, none, "Back"},
      {"Alt+Left without history is used up",
       {kVkLeft, false, true, false},
       [](C& c) { c.historyIndex = 0; },
       "Nothing"},
      {"Alt+Left in Compare", {kVkLeft, false, true, false}, [](C& c) { c.mode = 2; }, "Nothing"},
      {"Alt+Right goes forward", {kVkRight, false, true, false}, none, "Next"},
      {"Alt+Right at the newest entry",
       {kVkRight, false, true, false},
       [](C& c) { c.historyIndex = 2; },
       "Nothing"},
      {"Alt+Home", {kVkHome, false, true, false}, none, "Home"},
      {"Alt+Home unavailable",
       {kVkHome, false, true, false},
       [](C& c) { c.homeAvailable = false; },
       "Nothing"},
      {"Alt+D", {'D', false, true, false}, none, "FocusAddressBar"},
      {"Alt+D without pages", {'D', false, true, false}, [](C& c) { c.browsers = 0; }, "Nothing"},
      {"Ctrl+Alt+Left in Design acts as Back", {kVkLeft, true, true, false}, none, "Back"},
      {"Ctrl+Alt+Left in View taken by the tabs", {kVkLeft, true, true, false}, view, "Offered", true, true},
      {"Ctrl+Alt+Left in View not taken goes back", {kVkLeft, true, true, false}, view, "Back", false, true},
      {"Ctrl+Alt+T opens a tab", {'T', true, true, false}, none, "NewTab"},
      {"Alt+T is no shortcut", {'T', false, true, false}, none, "NotAShortcut"},
      {"Ctrl+Tab", {kVkTab, true, false, false}, none, "NextTab"},
      {"Ctrl+Shift+Tab", {kVkTab, true, false, true}, none, "NextTab"},
      {"Ctrl+E", {'E', true, false, false}, [](C& c) { c = ShortcutConditions(); }, "Editor"},
      {"Ctrl+G", {'G', true, false, false}, none, "InsertGuide"},
      {"Ctrl+G, rulers hidden", {'G', true, false, false}, [](C& c) { c.rulersShown = false; }, "Nothing"},
      {"Ctrl+H", {'H', true, false, false}, none, "ShowGuides"},
      {"Ctrl+H, rulers hidden", {'H', true, false, false}, [](C& c) { c.rulersShown = false; }, "Nothing"},
      {"Ctrl+I with two panes", {'I', true, false, false}, none, "ImagePane"},
      {"Ctrl+I, four panes without the image",
       {'I', true, false, false},
       [](C& c) { c.views = 4; },
       "Nothing"},
      {"Ctrl+I, four panes with the image",
       {'I', true, false, false},
       [](C& c) {
         // With four panes the key works only while the image is shown, so this row sets both; the
         // row before it leaves the image off and gets "Nothing".
         c.views = 4;
         c.imageShown = true;
       },
       "ImagePane"},
      {"Ctrl+I in View", {'I', true, false, false}, view, "Nothing"},
      {"Ctrl+L", {'L', true, false, false}, none, "FocusAddressBar"},
      {"Ctrl+O", {'O', true, false, false}, none, "Open"},
      {"Ctrl+O in Compare", {'O', true, false, false}, [](C& c) { c.mode = 2; }, "Nothing"},
      {"Ctrl+R", {'R', true, false, false}, none, "RefreshNoCache"},
      {"Ctrl+F5", {kVkF5, true, false, false}, none, "RefreshNoCache"},
      {"Ctrl+T", {'T', true, false, false}, none, "NewTab"},
      {"Ctrl+U", {'U', true, false, false}, none, "SourceCode"},
      {"Ctrl+U while a fetch runs",
       {'U', true, false, false},
       [](C& c) { c.pageSourceBusy = true; },
       "Nothing"},
      {"Ctrl+U without an address", {'U', true, false, false}, [](C& c) { c.hasUrl = false; }, "Nothing"},
      {"Ctrl+W with two tabs", {'W', true, false, false}, none, "CloseTab"},
      {"Ctrl+W with one tab", {'W', true, false, false}, [](C& c) { c.tabCount = 1; }, "Nothing"},
      {"Ctrl+A is no shortcut", {'A', true, false, false}, none, "NotAShortcut"},
      {"Ctrl+C is no shortcut", {'C', true, false, false}, none, "NotAShortcut"},
      {"Shift+Tab in View taken", {kVkTab, false, false, true}, view, "Offered", true, true},
      {"Shift+Tab in View not taken", {kVkTab, false, false, true}, view, "NotAShortcut", false, true},
      {"Shift+Tab in Design", {kVkTab, false, false, true}, none, "NotAShortcut"},
      {"F1", {kVkF1, false, false, false}, none, "Help"},
      {"Ctrl+F1", {kVkF1, true, false, false}, none, "Help"},
      {"Alt+F1", {kVkF1, false, true, false}, none, "Help"},
      {"F5", {kVkF5, false, false, false}, none, "Refresh"},
      {"Shift+F5", {kVkF5, false, false, true}, none, "Refresh"},
      {"F6", {kVkF6, false, false, false}, none, "FocusAddressBar"},
      {"F6 in Compare", {kVkF6, false, false, false}, [](C& c) { c.mode = 2; }, "Nothing"},
      {"F9 in View", {kVkF9, false, false, false}, view, "Design"},
      {"F9 in Design", {kVkF9, false, false, false}, none, "Nothing"},
      {"F10 in Design", {kVkF10, false, false, false}, none, "View"},
      {"F10 in View", {kVkF10, false, false, false}, view, "Nothing"},
      {"Shift+F10 opens a menu, no View", {kVkF10, false, false, true}, none, "NotAShortcut"},
      {"Ctrl+F10 in Design", {kVkF10, true, false, false}, none, "View"},
      {"Ctrl+Shift+F10 in Design", {kVkF10, true, false, true}, none, "View"},
      {"Alt+Shift+F10 in Design", {kVkF10, false, true, true}, none, "View"},
      {"F11 in Design", {kVkF11, false, false, false}, none, "Compare"},
      {"F11 in Compare", {kVkF11, false, false, false}, [](C& c) { c.mode = 2; }, "Nothing"},
      {"F11 without views", {kVkF11, false, false, false}, [](C& c) { c.views = 0; }, "Nothing"},
      {"F12 in Design", {kVkF12, false, false, false}, none, "WebTool"},
      {"F12 in View", {kVkF12, false, false, false}, view, "Nothing"},
      {"F2 is no shortcut", {kVkF1 + 1, false, false, false}, none, "NotAShortcut"},
      {"F4 is no shortcut", {kVkF1 + 3, false, true, false}, none, "NotAShortcut"},
      {"a letter is no shortcut", {'Q', false, false, false}, none, "NotAShortcut"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made afresh for each row, so a change made by one row cannot reach the next.
    ShortcutConditions c = Busy();
    row.change(c);
    bool offered = false;
    // The callback stands in for the tabs of the View workspace: it notes that it was asked and
    // answers as the row says.
    const ShortcutAction action = FindShortcut(row.key, c, [&] {
      offered = true;
      return row.taken;
    });
    // Both sides are C strings, so the text is compared and not the addresses.
    EXPECT_STREQ(ShortcutActionName(action), row.action);
    // Checked for each row, so a key offered to the tabs where it should not be fails even when
    // the action is right.
    EXPECT_EQ(offered, row.offered);
  }
}

// Key presses and releases in the order they come, each release of F10
// answered: does it switch to View?
TEST(ShortcutKeysTest, F10sReleaseIsJudgedByThePressItEnds) {
  // The same key with different modifiers. A release carries the modifiers held at that moment,
  // which can differ from those of its press.
  const ShortcutKey f10{kVkF10, false, false, false};
  const ShortcutKey shiftF10{kVkF10, false, false, true};
  const ShortcutKey ctrlF10{kVkF10, true, false, false};
  const ShortcutKey shift{0, false, false, true};
  struct Step {
    bool press;
    ShortcutKey key;
    bool switches;  // for a release
  };
  // The press decides. After Shift+F10 a release that arrives as plain F10, because Shift was let
  // go first, must not switch; after plain F10 a release with Shift held still does. A release
  // uses up its press, and a new press replaces one whose release never came. With no press known,
  // the release's own modifiers decide. The release of another key leaves the remembered press in
  // place.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"F10 alone", {{true, f10, false}, {false, f10, true}}},
      {"Ctrl+F10", {{true, ctrlF10, false}, {false, ctrlF10, true}}},
      {"Shift+F10, F10 let go first", {{true, shiftF10, false}, {false, shiftF10, false}}},
      {"Shift+F10, Shift let go first", {{true, shiftF10, false}, {false, f10, false}}},
      {"Shift+F10 held, repeated", {{true, shiftF10, false}, {true, shiftF10, false}, {false, f10, false}}},
      {"Shift+F10 then F10 alone",
       {{true, shiftF10, false}, {false, f10, false}, {true, f10, false}, {false, f10, true}}},
      {"Shift+F10 whose release went to its menu, then F10 alone",
       {{true, shiftF10, false}, {true, f10, false}, {false, f10, true}}},
      {"F10 pressed, Shift taken before its release",
       {{true, f10, false}, {true, shift, false}, {false, shiftF10, true}}},
      {"a release without its press", {{false, f10, true}}},
      {"Shift+F10's release without its press", {{false, shiftF10, false}}},
      {"another key's release", {{true, shiftF10, false}, {false, shift, false}, {false, f10, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // It remembers the last press between calls, so each case starts with a new one and runs all
    // its steps on it.
    F10Release f10Release;
    int step = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(step++);
      // A press gives no answer, so the expected value in such a step is not looked at.
      if (s.press) {
        f10Release.Pressed(s.key);
      } else {
        EXPECT_EQ(f10Release.Released(s.key), s.switches);
      }
    }
  }
}

// Letters map to their upper-case code, whichever case wx reports, while digits stay as they are.
// The named keys map to the constants the shortcut table uses, with WXK_ALT becoming kVkMenu. For
// Up, Return and the slash the result is 0.
TEST(ShortcutKeysTest, WxKeyCodesMapToVirtualKeys) {
  const struct {
    int code;
    int vk;
  } cases[] = {{'a', 'A'},
               {'T', 'T'},
               {'7', '7'},
               {WXK_F1, kVkF1},
               {WXK_F12, kVkF12},
               {WXK_LEFT, kVkLeft},
               {WXK_RIGHT, kVkRight},
               {WXK_HOME, kVkHome},
               {WXK_TAB, kVkTab},
               {WXK_ALT, kVkMenu},
               {WXK_UP, 0},
               {WXK_RETURN, 0},
               {'/', 0}};
  for (const auto& c : cases) {
    // The code is a bare number in the table, so the trace names the one that failed.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(VirtualKeyOf(c.code), c.vk);
  }
}

}  // namespace
