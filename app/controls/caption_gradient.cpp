/*
 * Works out every strip once in the constructor; ColorAt then only searches that list.
 */
#include "app/controls/caption_gradient.h"

#include <algorithm>

CaptionGradient::CaptionGradient(int width, std::uint32_t baseColor) : width_(std::max(width, 0)) {
  strip_ = std::max(width_ / 128, 1);
  // A zero width leaves no strips, and returning here avoids dividing by a zero w2.
  if (width_ == 0) return;
  const long long w2 = static_cast<long long>(width_) * width_;
  const long long channels[3] = {baseColor & 0xFF, (baseColor >> 8) & 0xFF, (baseColor >> 16) & 0xFF};
  for (int k = 1;; ++k) {
    const int left = width_ - k * strip_;
    const int right = width_ - (k - 1) * strip_;
    const long long d = static_cast<long long>(k) * strip_;
    std::uint32_t color = 0;
    for (int c = 0; c < 3; ++c) {
      // At width 400 and channel 240, strip 100 has d = 300: 240 - 240 * 90000 / 160000 = 105.
      const long long value = channels[c] - (channels[c] * d * d) / w2;
      color |= static_cast<std::uint32_t>(std::max(0LL, value)) << (8 * c);
    }
    strips_.push_back(Strip{std::max(left, 0), right, color});
    // The first strip whose left edge is at most one strip wide is the last.
    if (left <= strip_) {
      // At width 400, strip 133 is the last, with left edge 1.
      black_ = std::max(left, 0);
      break;
    }
  }
}

std::uint32_t CaptionGradient::ColorAt(int x) const {
  for (const Strip& strip : strips_) {
    if (x >= strip.left && x < strip.right) return strip.color;
  }
  return 0;
}
