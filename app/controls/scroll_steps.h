#pragma once

// The scroll arithmetic of the program's scrolling views: where a scroll-bar
// step moves a bar, where one wheel notch moves the vertical bar, which key
// takes which bar step, and how the small wheel deltas of a touchpad add up
// to notches. Pure functions and one small value class; no window is needed.
//
//   int to = ScrollStepPosition(SB_PAGEDOWN, pos, page, limit, 0);   // pos + page
//   int y;
//   if (WheelStepPosition(+1, pos, limit, y)) view->ScrollToY(y);    // away from the user
//
//   WheelNotches notches;
//   for (int n = notches.Add(rotation); n != 0; n -= n > 0 ? 1 : -1) ...
//
// Any thread.

// The steps of a scroll bar, with the values the program's views were
// written for.
enum ScrollBarCode {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};

// Pixels a line step and a wheel notch scroll.
constexpr int kScrollLineStep = 30;
// The wheel rotation of one notch.
constexpr int kWheelNotch = 120;

// The position a bar step passes to the view's scroll operation: pos is the
// bar's position, page the client size along the bar, limit the largest
// position the bar allows, thumb the position a thumb step carries. Line
// and page steps may leave [0, limit]; the bar keeps its own thumb inside
// and the end of the scroll (SB_ENDSCROLL, which gives pos) settles it.
int ScrollStepPosition(int code, int pos, int page, int limit, int thumb);

// One wheel notch on the vertical bar: direction > 0 turns away from the
// user (up), otherwise towards the user (down). False when the bar is
// already at that end (nothing to do); else true with the new position,
// kScrollLineStep away and never outside [0, limit].
bool WheelStepPosition(int direction, int pos, int limit, int& newPos);

// A key that scrolls a view, as the scroll-bar step it takes: Up and Down a
// line of the vertical bar, Left and Right a line of the horizontal one,
// Page Up and Page Down a page, Home and End (also with Ctrl) to the top
// and to the end. Any other key, and any of these with Alt or Shift (or
// with Ctrl but Home and End), scrolls nothing. virtualKey is a Windows
// virtual-key number.
struct KeyScrollStep {
  bool horizontal = false;
  int code = SB_ENDSCROLL;  // a ScrollBarCode
};
bool KeyScrollStepFor(int virtualKey, bool ctrl, bool alt, bool shift, KeyScrollStep& step);

// Where a key's step moves a bar: the step's position (ScrollStepPosition)
// kept inside [0, limit].
int KeyScrollPosition(int code, int pos, int page, int limit);

// Where a scroll position goes on one axis when the pane's extent there
// changes from remembered to current (a pane folded, floated, docked or
// resized), over a document documentExtent long: the place on the page at
// the pane's start stays there, and a pane that showed the document's end
// shows it still; always within 0 .. the new limit. Without a measured
// document or a remembered extent the position stays as it is.
int KeptScrollPosition(int position, int remembered, int current, int documentExtent);

// Adds up wheel rotations (wxMouseEvent::GetWheelRotation, kWheelNotch per
// notch of a wheel, smaller amounts from a touchpad) to whole notches. A
// rotation against the direction of what is kept starts the sum afresh.
class WheelNotches {
 public:
  // The whole notches that rotation completes: positive away from the
  // user; the rest is kept.
  int Add(int rotation);
  void Reset() { sum_ = 0; }
  int Pending() const { return sum_; }

 private:
  int sum_ = 0;
};
