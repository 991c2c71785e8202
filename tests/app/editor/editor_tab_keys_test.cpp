// The keys that switch the editor's tabs, and where each lands among the
// tabs, wrapping at both ends.
#include "app/editor/editor_tab_keys.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

namespace {

TEST(EditorTabKeysTest, WhichKeysSwitchTabsAndWhere) {
  // The three flags are positional: Ctrl, Shift, Alt. Swapping two would still compile and quietly
  // test other keys.
  const EditorKeyModifiers ctrl{true, false, false};
  // Shift reverses the direction for Tab only; with Page Up or Page Down it makes the key no
  // switch, so both pairings have rows below.
  const EditorKeyModifiers ctrlShift{true, true, false};
  const EditorKeyModifiers ctrlAlt{true, false, true};
  const EditorKeyModifiers none{};
  const EditorKeyModifiers shift{false, true, false};
  const struct {
    const char* name;
    int key;
    EditorKeyModifiers modifiers;
    // Zero-based, or -1 when no tab is active. That case does not follow from wrapping backwards:
    // with 3 tabs, (-1 - 1 + 3) % 3 gives 1, but the row expects the last tab, 2.
    int active;
    // Zero is a valid input and expects -1; a remainder taken by this count would divide by zero.
    int count;
    // The expected index, from 0 to count - 1, or -1 when the key switches nothing. A lone tab
    // expects 0, not -1, so the key still counts as a switch.
    int tab;
  } cases[] = {
      {"Ctrl+Tab goes to the next tab", WXK_TAB, ctrl, 1, 4, 2},
      {"Ctrl+Tab on the last goes to the first", WXK_TAB, ctrl, 3, 4, 0},
      {"Ctrl+Shift+Tab goes to the previous tab", WXK_TAB, ctrlShift, 2, 4, 1},
      {"Ctrl+Shift+Tab on the first goes to the last", WXK_TAB, ctrlShift, 0, 4, 3},
      {"Ctrl+Page Down goes to the next tab", WXK_PAGEDOWN, ctrl, 0, 3, 1},
      {"Ctrl+Page Down on the last goes to the first", WXK_PAGEDOWN, ctrl, 2, 3, 0},
      {"Ctrl+Page Up goes to the previous tab", WXK_PAGEUP, ctrl, 2, 3, 1},
      {"Ctrl+Page Up on the first goes to the last", WXK_PAGEUP, ctrl, 0, 3, 2},
      {"the keypad's Page Down too", WXK_NUMPAD_PAGEDOWN, ctrl, 0, 3, 1},
      {"the keypad's Page Up too", WXK_NUMPAD_PAGEUP, ctrl, 0, 3, 2},
      {"one tab stays active", WXK_TAB, ctrl, 0, 1, 0},
      {"without an active tab the next is the first", WXK_TAB, ctrl, -1, 3, 0},
      {"without an active tab the previous is the last", WXK_PAGEUP, ctrl, -1, 3, 2},
      {"no tabs, no switch", WXK_TAB, ctrl, -1, 0, -1},
      {"Tab alone is the text's", WXK_TAB, none, 0, 3, -1},
      {"Shift+Tab is the text's", WXK_TAB, shift, 0, 3, -1},
      {"Page Down alone is the text's", WXK_PAGEDOWN, none, 0, 3, -1},
      {"Ctrl+Alt+Tab is no switch", WXK_TAB, ctrlAlt, 0, 3, -1},
      {"Ctrl+Alt+Page Down is no switch", WXK_PAGEDOWN, ctrlAlt, 0, 3, -1},
      {"Ctrl+Shift+Page Down is no switch", WXK_PAGEDOWN, ctrlShift, 0, 3, -1},
      {"Ctrl+Shift+Page Up is no switch", WXK_PAGEUP, ctrlShift, 1, 3, -1},
      {"Ctrl+Home is the text's", WXK_HOME, ctrl, 1, 3, -1},
      {"Ctrl+T is no switch", 'T', ctrl, 1, 3, -1},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since all rows share one EXPECT_EQ.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditorTabOfKey(c.key, c.modifiers, c.active, c.count), c.tab);
  }
}

}  // namespace
