#pragma once

// The viewport of a document: the size, in CSS pixels, that its media
// queries (width, height, aspect-ratio, orientation) and viewport units
// (vw, vh, vmin, vmax and their small, large and dynamic forms) are
// resolved against, and the zoom the page is shown at (device pixels per
// CSS pixel: font sizes and line widths are bounded and rounded in device
// pixels, css_zoom.h). A document laid out by nothing takes the workspaces'
// default browser size; the program gives each document the size its
// engines lay the page out at (halcyne::HalcyneBrowser::set_viewport).
//
//   css::CssViewport narrow{500, 1024};
//   document.set_viewport(narrow);   // @media (max-width: 600px) applies now
//
// A plain value; any thread.

#include <cmath>

namespace css {

struct CssViewport {
  static constexpr double kDefaultWidth = 1280;
  static constexpr double kDefaultHeight = 1024;

  double width = kDefaultWidth;
  double height = kDefaultHeight;
  double zoom = 1;

  // Both sides finite and not negative and the zoom positive: a size a
  // document can take.
  bool usable() const {
    return std::isfinite(width) && std::isfinite(height) && width >= 0 && height >= 0 &&
           std::isfinite(zoom) && zoom > 0;
  }

  bool operator==(const CssViewport& other) const {
    return width == other.width && height == other.height && zoom == other.zoom;
  }
  bool operator!=(const CssViewport& other) const { return !(*this == other); }
};

}  // namespace css
