#pragma once

// Where a two-column split puts its bar as its view is resized: the first
// size after creation takes a default share of the width, or the proportion
// saved by the previous run; every later size keeps the proportion the
// columns have now (also after the user moved the bar). A width of 10
// pixels or less (a collapsed or minimised view) changes nothing.
//
//   SplitProportion split;                      // half by default
//   split.Restore(savedTotal, savedLeft);       // from the profile (-1: none)
//   int left = split.OnSize(width, currentLeft);
//   if (left >= 0) PutBarAt(left);
//
// Any thread; no window is needed.

class SplitProportion {
 public:
  // The share of the width the left column takes when nothing was saved.
  void SetDefaultShare(int numerator, int denominator);
  // What the previous run left: the total width then and the left column's
  // width then (-1: nothing saved).
  void Restore(int lastTotalWidth, int savedLeftWidth);

  // A size of width pixels while the left column is currentLeft wide: the
  // new width of the left column, from 0 to width; -1 when nothing changes.
  int OnSize(int width, int currentLeft);

  // The total width as of the last size that changed something (what is
  // saved for the next run), and whether such a size came yet.
  int GetLastTotalWidth() const { return lastTotalWidth_; }
  bool HasBeenSized() const { return !firstSize_; }

 private:
  int lastTotalWidth_ = 0;
  int savedLeftWidth_ = -1;
  int numerator_ = 1;
  int denominator_ = 2;
  bool firstSize_ = true;
};
