/*
 * Pure predicates over a FrameKeyPlace that is already filled in; the Escape test builds on the
 * general one.
 */
#include "app/controls/frame_keys.h"

#include <wx/defs.h>

bool FrameHasKey(const FrameKeyPlace& place) {
  return place.inFrame && !place.throughMenuBar && !place.grabbedOutside;
}

bool EscapeClosesFrame(int keyCode, const FrameKeyPlace& place) {
  return keyCode == WXK_ESCAPE && FrameHasKey(place) && !place.fieldHasKey;
}
