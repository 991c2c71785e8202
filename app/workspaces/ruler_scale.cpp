/*
 * Converts between ruler pixels and page positions, lists the scale's marks and computes redraw
 * areas, keeping no state between calls. Both conversions truncate the scrolled-off part by
 * itself, so they agree on where the page starts: at zoom 2 and scroll 101, pixel 7 is page 50 + 3
 * = 53, and page 53 maps back to pixel 6.
 */
#include "app/workspaces/ruler_scale.h"

namespace {

// The content begins one ruler thickness and one bar width after the
// rulers' window's origin.
constexpr int kContentOffset = 20;

float UsableZoom(float zoom) {
  return zoom > 0.0f ? zoom : 1.0f;
}

wxRect FromEdges(int left, int top, int right, int bottom) {
  return wxRect(wxPoint(left, top), wxSize(right - left, bottom - top));
}

}  // namespace

int RulerScaleStep(float zoom, int unit) {
  return static_cast<int>(zoom * static_cast<float>(unit));
}

std::vector<RulerMark> RulerScaleMarks(int scrollPosition, float zoom, int unit, int extent) {
  std::vector<RulerMark> marks;
  const int step = RulerScaleStep(zoom, unit);
  if (step <= 0 || extent < 0) return marks;
  // With scroll 120, zoom 2, unit 50 and extent 300 the step is 100 and i runs from 1 to 5. The
  // marks lie at pixels -20, 80, 180, 280 and 380, with values 50 to 250.
  const int first = scrollPosition / step;
  const int last = extent / step + 1 + scrollPosition / step;
  for (int i = first; i <= last; ++i) marks.push_back(RulerMark{i * step - scrollPosition, i * unit});
  return marks;
}

int RulerMouseToPage(int scrollPosition, float zoom, int mouse) {
  const float z = UsableZoom(zoom);
  return static_cast<int>(static_cast<float>(scrollPosition) / z) +
         static_cast<int>(static_cast<float>(mouse) / z);
}

int RulerPageToPixel(int position, int scrollPosition, float zoom) {
  const float z = UsableZoom(zoom);
  const int scrolledOff = static_cast<int>(static_cast<float>(scrollPosition) / z);
  return static_cast<int>(static_cast<float>(position - scrolledOff) * z);
}

void RulerRedrawAreas(bool horizontal, int pixel, const wxRect& parentClient, wxRect areas[3]) {
  // For a horizontal ruler, pixel 100 gives 120: a line one pixel wide at x 120, a marker area
  // from 110 to 130 and a label area from 120 to 160.
  const int q = pixel + kContentOffset;
  if (horizontal) {
    // GetBottom names the last row inside the rectangle, while FromEdges takes an edge just past
    // the end, hence the added 1.
    areas[0] = FromEdges(q, parentClient.GetTop(), q + 1, parentClient.GetBottom() + 1);
    areas[1] = FromEdges(q - 10, 5, q + 10, 20);
    areas[2] = FromEdges(q, 24, q + 40, 50);
  } else {
    areas[0] = FromEdges(parentClient.GetLeft(), q, parentClient.GetRight() + 1, q + 1);
    areas[1] = FromEdges(5, q - 10, 20, q + 10);
    areas[2] = FromEdges(24, q, 50, q + 30);
  }
}
