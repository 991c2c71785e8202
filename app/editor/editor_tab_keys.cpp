/*
 * Turns a key with its modifiers into a step along the tabs, then into a wrapped tab index.
 */
#include "app/editor/editor_tab_keys.h"

#include <wx/defs.h>

int EditorTabStepOfKey(int keyCode, EditorKeyModifiers modifiers) {
  if (!modifiers.ctrl || modifiers.alt) return 0;
  switch (keyCode) {
    case WXK_TAB:
    case WXK_NUMPAD_TAB:
      return modifiers.shift ? -1 : 1;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      return modifiers.shift ? 0 : 1;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      return modifiers.shift ? 0 : -1;
    default:
      return 0;
  }
}

int EditorTabOfKey(int keyCode, EditorKeyModifiers modifiers, int active, int count) {
  const int step = EditorTabStepOfKey(keyCode, modifiers);
  if (step == 0 || count <= 0) return -1;
  // No active tab yet: the first step lands on an end.
  if (active < 0 || active >= count) return step > 0 ? 0 : count - 1;
  // Adding count keeps the sum from going negative: from tab 0 of 3, step -1 gives (0 - 1 + 3) % 3
  // = 2.
  return (active + step + count) % count;
}
