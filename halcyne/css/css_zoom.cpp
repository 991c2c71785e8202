/*
 * Applies a page zoom to widths and font sizes: rounding and bounds act on device pixels, and
 * results are divided back into CSS pixels.
 */
#include "halcyne/css/css_zoom.h"

#include <cmath>

namespace css {

namespace {

double usable_zoom(double zoom) {
  return std::isfinite(zoom) && zoom > 0 ? zoom : 1;
}

}  // namespace

double zoomed_line_width(double css_px, double zoom) {
  zoom = usable_zoom(zoom);
  // The engines keep the device width in single precision.
  const float device = static_cast<float>(css_px * zoom);
  if (!(device > 0)) return 0;
  // One CSS pixel at zoom 0.5 is 0.5 device pixels, so it becomes 1 and reads back as 2.
  const float snapped = device < 1 ? 1.0f : std::floor(device);
  return static_cast<float>(snapped / static_cast<float>(zoom));
}

double zoomed_line_width_keyword(double device_px, double zoom) {
  zoom = usable_zoom(zoom);
  return static_cast<float>(device_px / zoom);
}

double zoomed_font_size(double specified_px, bool absolute, double zoom) {
  zoom = usable_zoom(zoom);
  if (std::fabs(specified_px) < 1e-7) return 0;
  const float device = static_cast<float>(specified_px * zoom);
  // An absolute 8 at zoom 0.5 stays 8, while an absolute 12 gives 6 device pixels and is raised to
  // 18.
  if (device >= kMinimumLogicalFontSize || (absolute && specified_px < kMinimumLogicalFontSize))
    return static_cast<float>(device / static_cast<float>(zoom));
  return static_cast<float>(kMinimumLogicalFontSize / zoom);
}

}  // namespace css
