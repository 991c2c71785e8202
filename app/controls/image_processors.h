#pragma once

// The stages of the pixel pipeline that makes the tool bars' faded, hot and
// disabled looks from one picture (CEnBitmap::ProcessImage runs them).
//
//   CImageGrayer grey;
//   grey.SetTransparentColor(255, 0, 255);          // magenta pixels pass unchanged
//   CImageHigh lighter(0.08f);
//   std::vector<C32BitImageProcessor*> chain{&grey, &lighter};
//   bitmap.ProcessImage(chain);
//
// Pixels are 4 bytes each in the order blue, green, red, fourth byte; images
// are top-down, width pixels per row, no padding. A stage writes the pixel
// of the source at the same index in the destination.
//
// Pure arithmetic: any thread, no shared state.

#include <cstddef>
#include <cstdint>

struct PixelSize {
  int cx = 0;
  int cy = 0;
};

class C32BitImageProcessor {
 public:
  C32BitImageProcessor() = default;
  virtual ~C32BitImageProcessor() = default;

  // The size of the output for an input of cx x cy; the base keeps it.
  virtual PixelSize CalcDestSize(int cx, int cy) const;
  // The base copies destCx x destCy pixels from source to dest. False ends
  // the chain (the picture stays as it was).
  virtual bool ProcessPixels(const std::uint8_t* source, int sourceCx, int sourceCy, std::uint8_t* dest,
                             int destCx, int destCy);

  // Pixels whose red, green and blue equal the colour are copied whole.
  void SetTransparentColor(int red, int green, int blue);

 protected:
  bool IsTransparent(const std::uint8_t* pixel) const;
  // The pixel loop of the colour processors: the cx x cy pixels of source
  // (4 bytes each, blue first) go to the same place in dest, transparent
  // ones copied whole, every other one through recolour(from, to).
  template <class Recolour>
  void RecolourOpaquePixels(const std::uint8_t* source, int cx, int cy, std::uint8_t* dest,
                            Recolour recolour) const {
    const std::size_t count = static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* from = source + i * 4;
      std::uint8_t* to = dest + i * 4;
      if (IsTransparent(from)) {
        for (int b = 0; b < 4; ++b) to[b] = from[b];
        continue;
      }
      recolour(from, to);
    }
  }

  bool m_transparent = false;
  std::int32_t m_transparentRed = 0;
  std::int32_t m_transparentGreen = 0;
  std::int32_t m_transparentBlue = 0;
};

// Turns every pixel that is not transparent to the grey
// (3 x red + 6 x green + blue) / 10 (truncated) with fourth byte 0.
class CImageGrayer : public C32BitImageProcessor {
 public:
  bool ProcessPixels(const std::uint8_t* source, int sourceCx, int sourceCy, std::uint8_t* dest, int destCx,
                     int destCy) override;
};

// Raises (positive amount) or lowers (negative) the lightness of every
// pixel that is not transparent in the hue-lightness-saturation model,
// clamped to 0..1. Only red, green and blue are written: the destination's
// fourth byte keeps the value the buffer was filled with.
class CImageHigh : public C32BitImageProcessor {
 public:
  explicit CImageHigh(float amount = 0.0f) : m_amount(amount) {}
  bool ProcessPixels(const std::uint8_t* source, int sourceCx, int sourceCy, std::uint8_t* dest, int destCx,
                     int destCy) override;

  float m_amount;
};
