#pragma once

// A browser longer than WebKit can draw, shown through a view WebKit can.
//
// WebKit paints a view into a buffer as large as the view (cairo and the X
// server take at most 32767 pixels a side: beyond, the drawing fails, the
// view stays blank and the failure spreads to the window that holds it),
// and repaints all of it on every change. The program makes a browser as
// tall as its page when the height follows the page, and scrolls it by
// moving the whole browser inside its pane. So a browser longer than
// kBandLength on an axis is shown through a view kBandLength long on that
// axis, showing a band of the page that the page itself is scrolled to:
// the view lies where that band of the browser lies, and every pixel of
// the page shows where the program put it, at any length.
//
//   band_axis y = place_band(rect.y, rect.height, paneHeight, offsetNow);
//   // the page scrolled to y.offset, the view y.length long at
//   // rect.y + y.offset
//
// The band moves only when the shown part of the page comes within
// kBandMargin of a band edge that is not the page's own edge (then it is
// centred on the shown part again), so that what the page draws at its
// view's edges (fixed and sticky elements) stays out of sight, and the
// page is scrolled seldom. A browser no longer than kBandLength is shown
// whole, unscrolled, as before.
//
// Pure; any thread.

namespace webkit_plugin {

constexpr int kBandLength = 16384;
constexpr int kBandMargin = 4096;

struct band_axis {
  int length = 0;  // of the view
  int offset = 0;  // the page's scroll offset, in the browser's pixels
};

// position and length: the browser on the axis, relative to the pane;
// visible: the pane's extent on the axis; offset: the band's offset now
// (kept while it still serves).
band_axis place_band(int position, int length, int visible, int offset);

}  // namespace webkit_plugin
