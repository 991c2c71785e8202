#include "app/controls/split_proportion.h"

#include <algorithm>

#include "app/controls/gdi_helpers.h"

void SplitProportion::SetDefaultShare(int numerator, int denominator) {
  numerator_ = numerator;
  denominator_ = denominator;
}

void SplitProportion::Restore(int lastTotalWidth, int savedLeftWidth) {
  lastTotalWidth_ = lastTotalWidth;
  savedLeftWidth_ = savedLeftWidth;
}

int SplitProportion::OnSize(int width, int currentLeft) {
  if (width <= 10) return -1;
  int left;
  if (firstSize_) {
    if (savedLeftWidth_ == -1) {
      left = MulDiv(width, numerator_, denominator_);
    } else {
      if (lastTotalWidth_ == 0) lastTotalWidth_ = width;
      left = MulDiv(savedLeftWidth_, width, lastTotalWidth_);
    }
    firstSize_ = false;
  } else {
    left = MulDiv(currentLeft, width, lastTotalWidth_);
  }
  lastTotalWidth_ = width;
  // A profile value that makes no sense (a saved total of 0 or below, a
  // left column wider than the total) must not push the bar out of the view.
  return std::clamp(left, 0, width);
}
