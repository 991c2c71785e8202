#pragma once

// Which editor tab a key makes active, as users of tabbed editors expect:
//
//   Ctrl+Tab,       Ctrl+Page Down   the next tab, the first after the last
//   Ctrl+Shift+Tab, Ctrl+Page Up     the previous tab, the last before the first
//
// Any other key, or one of these with Alt (or Shift with a page key), is not
// a tab switch. The editor window asks before the text sees the key, so the
// keys switch tabs wherever the keyboard is in the window.
//
//   const int tab = EditorTabOfKey(event.GetKeyCode(), {ctrl, shift, alt}, active, count);
//   if (tab >= 0) tabs->GetTabControl()->SetSelection(tab);

struct EditorKeyModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// -1, 0 or 1: the steps along the tabs key takes (wx key codes).
int EditorTabStepOfKey(int keyCode, EditorKeyModifiers modifiers);

// The tab that key makes active among count tabs while active is; -1 when
// the key switches no tab (not a switching key, or no tabs).
int EditorTabOfKey(int keyCode, EditorKeyModifiers modifiers, int active, int count);
