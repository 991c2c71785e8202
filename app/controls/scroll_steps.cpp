#include "app/controls/scroll_steps.h"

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

int WheelNotches::Add(int rotation) {
  if ((rotation > 0 && sum_ < 0) || (rotation < 0 && sum_ > 0)) sum_ = 0;
  sum_ += rotation;
  const int notches = sum_ / kWheelNotch;
  sum_ -= notches * kWheelNotch;
  return notches;
}
