#pragma once

// What a page zoom changes in computed values, as the browser engines lay a
// zoomed page out: they work in device pixels (CSS pixels times the zoom)
// and report values in CSS pixels again, so a value that the engines round
// or bound in device pixels reads differently at each zoom.
//
//   css::zoomed_line_width(5, 0.5);         // 4: two device pixels
//   css::zoomed_line_width_keyword(5, 0.5); // 10: thick is five device pixels
//   css::zoomed_font_size(16, false, 0.5);  // 18: nine device pixels at least
//
// Pure functions; any thread. A zoom that is not a positive finite number
// counts as 1.

namespace css {

// The smallest font, in device pixels, that a size derived from the user's
// default (a keyword, a percentage, em of such a size) or a size asked for
// at that size or above is shown at once zoomed.
constexpr double kMinimumLogicalFontSize = 9;

// A border, outline or column rule width of css_px CSS pixels: whole device
// pixels, and one device pixel for any width above zero and below one.
double zoomed_line_width(double css_px, double zoom);
// The width a keyword (thin, medium, thick) names, device_px device pixels
// at every zoom.
double zoomed_line_width_keyword(double device_px, double zoom);

// The font size shown for a specified size of specified_px CSS pixels
// (viewport units already resolved against the viewport in device pixels):
// zoomed, it is kept to kMinimumLogicalFontSize device pixels unless the
// page asked for an absolute size below that; a zero size stays zero.
// absolute: the size is a length of its own, not one derived from the
// user's default.
double zoomed_font_size(double specified_px, bool absolute, double zoom);

}  // namespace css
