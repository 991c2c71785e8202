#pragma once

// A picture that a chain of pixel stages rewrites in place (the tool bars'
// looks). It keeps its own 32-bit pixel buffer (blue, green, red, fourth
// byte; top-down, no padding) and gives a wxBitmap whose magenta pixels
// (255, 0, 255) are masked out.
//
//   CEnBitmap light(0xFFFFFF);                 // stages write over white
//   light.SetImage(strip);                     // a 24-bit picture
//   MakeNormalImage(&light);                   // lightened twice by 0.04
//   wxBitmap normal = light.GetBitmap();
//
// A run that fails (no picture, a stage that refuses) leaves the picture as
// it was; nothing is shown. User-interface thread for the wx conversions;
// the pixel work itself touches nothing shared.

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstdint>
#include <vector>

#include "app/controls/image_processors.h"

class CEnBitmap {
 public:
  // background: the COLORREF (0x00BBGGRR) each stage's output is filled
  // with before the stage writes.
  explicit CEnBitmap(std::uint32_t background = 0);

  // The picture's pixels taken from image (red, green, blue; the fourth
  // byte 0). An image that is not ok leaves no picture.
  void SetImage(const wxImage& image);
  // The pixels as they are, cx x cy, 4 bytes a pixel; a size of 0 or a
  // buffer of the wrong length leaves no picture.
  void SetPixels(int cx, int cy, std::vector<std::uint8_t> pixels);
  bool HasPicture() const { return cx_ > 0 && cy_ > 0; }
  int GetWidth() const { return cx_; }
  int GetHeight() const { return cy_; }
  const std::vector<std::uint8_t>& GetPixels() const { return pixels_; }

  // The picture as a wx image (no alpha) with magenta as its mask colour.
  wxImage GetImage() const;
  wxBitmap GetBitmap() const;

  // Runs the stages over the picture one after the other. True when the
  // picture now holds the result, or when the chain is empty (nothing
  // done); false without picture or when a stage refuses (picture
  // unchanged).
  bool ProcessImage(const std::vector<C32BitImageProcessor*>& chain);

  // Fills a buffer of cx x cy pixels with the background colour: 0xFFFFFF
  // (with or without a top byte of 0xFF) sets every byte to 0xFF, 0 every
  // byte to 0, any other colour gives its blue, green, red with fourth byte
  // 0. Filled runs are doubled by copying, not written pixel by pixel.
  static void FillBackground(std::uint8_t* buffer, int cx, int cy, std::uint32_t background);

 private:
  std::uint32_t background_;
  int cx_ = 0;
  int cy_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// Grey, then lightness raised by 0.08 three times; magenta stays. The
// disabled look of a tool bar's buttons.
bool MakeDisabledImage(CEnBitmap* bitmap);
// Lightness raised by 0.04 twice; magenta stays. The normal look.
bool MakeNormalImage(CEnBitmap* bitmap);
