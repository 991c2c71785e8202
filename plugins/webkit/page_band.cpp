/*
 * Picks the stretch of a long browser that its view shows, keeping the present band while it
 * serves.
 */
#include "plugins/webkit/page_band.h"

#include <algorithm>

namespace webkit_plugin {

band_axis place_band(int position, int length, int visible, int offset) {
  band_axis band;
  if (length <= kBandLength) {
    band.length = length;
    return band;
  }
  band.length = kBandLength;
  const long last_offset = static_cast<long>(length) - kBandLength;
  // The part of the browser the pane shows.
  const long first = std::clamp(-static_cast<long>(position), 0L, static_cast<long>(length));
  const long last =
      std::clamp(-static_cast<long>(position) + std::max(visible, 0), first, static_cast<long>(length));
  // A pane nearly as long as the band leaves less margin.
  const long margin = std::max(0L, std::min<long>(kBandMargin, (kBandLength - (last - first)) / 2));
  const auto serves = [&](long o) {
    return o >= 0 && o <= last_offset && first >= o && last <= o + kBandLength &&
           (o == 0 || first >= o + margin) && (o == last_offset || last <= o + kBandLength - margin);
  };
  if (serves(offset)) {
    band.offset = offset;
    return band;
  }
  // Position -20000, length 50000, visible 1000 and offset 0: the shown part is 20000 to 21000,
  // past the band's end at 16384, so the new offset is 20500 - 8192 = 12308. The clamp keeps the
  // band inside the page.
  band.offset = static_cast<int>(std::clamp((first + last) / 2 - kBandLength / 2, 0L, last_offset));
  return band;
}

}  // namespace webkit_plugin
