#pragma once

// The arithmetic of the rulers: where a mouse position lies on the page,
// where a page position lies on a ruler, which marks of the scale a ruler
// draws, and which areas of the rulers' window a change of a guide touches.
// Positions on a ruler are pixels of the ruler's client area along its axis;
// page positions are page pixels at zoom 1; the scroll position is the
// content view's, in screen pixels. Plain functions, any thread.
//
//   int p = RulerMouseToPage(scroll, zoom, mouseX);          // guide position of a click
//   int q = RulerPageToPixel(guide.position, scroll, zoom);  // its marker on the ruler
//   for (const RulerMark& mark : RulerScaleMarks(scroll, zoom, 50, width)) draw(mark);

#include <wx/gdicmn.h>

#include <vector>

// One mark of a scale: its pixel on the ruler and its page value.
struct RulerMark {
  int pixel;
  int value;
};

// The screen step of a scale with marks every unit page pixels: the zoomed
// unit truncated toward zero. 0 below the zoom at which it drops under one
// pixel (a zoom of 0.05 leaves 10-pixel ticks no step); such a scale is not
// drawn.
int RulerScaleStep(float zoom, int unit);

// The marks every unit page pixels that a ruler of extent pixels shows at
// the scroll position, from the one at or before the ruler's start to the
// first past its end. Empty when the step is 0 or the extent is negative.
std::vector<RulerMark> RulerScaleMarks(int scrollPosition, float zoom, int unit, int extent);

// The page position under a ruler pixel: the scrolled-off page part plus
// the pixel, each unzoomed and truncated toward zero. A zoom of 0 or below
// counts as 1 (the zoom box gives no such zoom; nothing divides by it).
int RulerMouseToPage(int scrollPosition, float zoom, int mouse);

// The ruler pixel of a page position (negative when it lies before the
// ruler's start). The same zoom rule as above.
int RulerPageToPixel(int position, int scrollPosition, float zoom);

// The three areas of the rulers' window (the content view's parent) that a
// guide at ruler pixel touches: its line across the content, its marker and
// its label, as {left, top, right, bottom} rectangles turned into wxRect.
// parentClient is the rulers' window's client rectangle.
void RulerRedrawAreas(bool horizontal, int pixel, const wxRect& parentClient, wxRect areas[3]);
