/*
 * Turns bar codes, wheel turns and keys into positions by integer arithmetic. A key is first
 * looked up in a table for its bar code, which then goes through the same switch as a bar's own
 * steps before being clamped. Only the wheel sum keeps state between calls.
 */
#include "app/controls/scroll_steps.h"

#include <algorithm>

#include "app/utl/virtual_keys.h"

namespace {

struct KeyRow {
  int virtualKey;
  bool withCtrl;  // also taken with Ctrl
  KeyScrollStep step;
};

const KeyRow kKeyRows[] = {
    {kVkUp, false, {false, SB_LINEUP}},     {kVkDown, false, {false, SB_LINEDOWN}},
    {kVkLeft, false, {true, SB_LINELEFT}},  {kVkRight, false, {true, SB_LINERIGHT}},
    {kVkPageUp, false, {false, SB_PAGEUP}}, {kVkPageDown, false, {false, SB_PAGEDOWN}},
    {kVkHome, true, {false, SB_TOP}},       {kVkEnd, true, {false, SB_BOTTOM}},
};

}  // namespace

int ScrollStepPosition(int code, int pos, int page, int limit, int thumb) {
  switch (code) {
    case SB_LINEUP:
      return pos - kScrollLineStep;
    case SB_LINEDOWN:
      return pos + kScrollLineStep;
    case SB_PAGEUP:
      return pos - page;
    case SB_PAGEDOWN:
      return pos + page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      return thumb;
    case SB_TOP:
      return 0;
    case SB_BOTTOM:
      return limit;
    case SB_ENDSCROLL:
    default:
      return pos;
  }
}

bool WheelStepPosition(int direction, int pos, int limit, int& newPos) {
  if (direction > 0) {
    if (pos <= 0) return false;
    newPos = pos <= kScrollLineStep ? 0 : pos - kScrollLineStep;
    return true;
  }
  if (pos >= limit) return false;
  newPos = pos + kScrollLineStep > limit ? limit : pos + kScrollLineStep;
  return true;
}

int KeptScrollPosition(int position, int remembered, int current, int documentExtent) {
  if (documentExtent <= 0 || remembered <= 0) return position;
  const int limitBefore = std::max(documentExtent - remembered, 0);
  const int limit = std::max(documentExtent - current, 0);
  // With a document of 1000 and a pane going from 400 to 300, the limit goes from 600 to 700:
  // position 600 becomes 700, while 500 stays. Position 0 is left out, so a document that fitted
  // whole stays at its top.
  if (position > 0 && position >= limitBefore) return limit;
  return std::clamp(position, 0, limit);
}

int WheelNotches::Add(int rotation) {
  if ((rotation > 0 && sum_ < 0) || (rotation < 0 && sum_ > 0)) sum_ = 0;
  sum_ += rotation;
  // Division truncates toward zero, so both directions keep their remainder: -150 gives -1 notch
  // and leaves -30.
  const int notches = sum_ / kWheelNotch;
  sum_ -= notches * kWheelNotch;
  return notches;
}

bool KeyScrollStepFor(int virtualKey, bool ctrl, bool alt, bool shift, KeyScrollStep& step) {
  if (alt || shift) return false;
  for (const KeyRow& row : kKeyRows) {
    if (row.virtualKey != virtualKey) continue;
    if (ctrl && !row.withCtrl) return false;
    step = row.step;
    return true;
  }
  return false;
}

int KeyScrollPosition(int code, int pos, int page, int limit) {
  // pos doubles as the thumb, so a thumb code moves nothing; the max keeps clamp's bounds in order
  // when limit is negative.
  return std::clamp(ScrollStepPosition(code, pos, page, limit, pos), 0, std::max(limit, 0));
}
