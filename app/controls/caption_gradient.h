#pragma once

// The background of a caption strip (CPropertyStatic), computed without a
// display: strips of equal width painted from the right edge leftwards, each
// darker than the one before, and black at the far left.
//
//   CaptionGradient gradient(400, 0xF0F0F0);   // width, base COLORREF
//   std::uint32_t at = gradient.ColorAt(200);   // the COLORREF at x = 200
//
// For a width w: strip = w / 128 (at least 1); the k-th strip from the right
// (k = 1, 2, ...) covers x from w - k * strip to w - (k - 1) * strip, each
// channel c of the base colour becoming c - c * (k * strip)^2 / w^2 in
// integer arithmetic; strips follow while the last one's left edge is above
// strip; what remains left of the last strip is black.

#include <cstdint>
#include <vector>

class CaptionGradient {
 public:
  struct Strip {
    int left;
    int right;
    std::uint32_t color;  // COLORREF
  };

  CaptionGradient(int width, std::uint32_t baseColor);

  int GetWidth() const { return width_; }
  int GetStripWidth() const { return strip_; }
  // The strips from the right edge leftwards.
  const std::vector<Strip>& GetStrips() const { return strips_; }
  // The left edge of the last strip: x below it is black.
  int GetBlackWidth() const { return black_; }
  // The COLORREF at x (0 <= x < width); black outside.
  std::uint32_t ColorAt(int x) const;

 private:
  int width_;
  int strip_;
  int black_ = 0;
  std::vector<Strip> strips_;
};
