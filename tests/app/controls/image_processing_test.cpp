// The pixel stages behind the tool bars' looks, on the pixel buffer itself:
// grey and lightness arithmetic, transparent pixels, the background fill
// and the buffer handling of a chain.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "app/controls/en_bitmap.h"
#include "app/controls/hls_color.h"
#include "app/controls/image_processors.h"

namespace {

using Pixel = std::array<std::uint8_t, 4>;  // blue, green, red, fourth byte

// A picture of one pixel whose fourth byte is given (GetDIBits would give 0).
CEnBitmap OnePixel(Pixel pixel, std::uint32_t background = 0xFFFFFF) {
  CEnBitmap bitmap(background);
  bitmap.SetPixels(1, 1, {pixel[0], pixel[1], pixel[2], pixel[3]});
  return bitmap;
}

Pixel First(const CEnBitmap& bitmap) {
  const auto& pixels = bitmap.GetPixels();
  return Pixel{pixels[0], pixels[1], pixels[2], pixels[3]};
}

enum class Chain { Disabled, Normal, GreyOnly, HighOnce004 };

bool RunChain(CEnBitmap& bitmap, Chain chain) {
  switch (chain) {
    case Chain::Disabled:
      return MakeDisabledImage(&bitmap);
    case Chain::Normal:
      return MakeNormalImage(&bitmap);
    case Chain::GreyOnly: {
      CImageGrayer grey;
      grey.SetTransparentColor(255, 0, 255);
      return bitmap.ProcessImage({&grey});
    }
    case Chain::HighOnce004: {
      CImageHigh high(0.04f);
      high.SetTransparentColor(255, 0, 255);
      return bitmap.ProcessImage({&high});
    }
  }
  return false;
}

struct PixelCase {
  const char* name;
  Pixel in;
  Chain chain;
  std::uint32_t background;
  Pixel out;
};

TEST(ImageProcessingTest, PixelsThroughTheChains) {
  const PixelCase cases[] = {
      {"magenta passes the disabled chain whole",
       {255, 0, 255, 0x5A},
       Chain::Disabled,
       0xFFFFFF,
       {255, 0, 255, 0x5A}},
      {"magenta passes the normal chain whole",
       {255, 0, 255, 0x33},
       Chain::Normal,
       0xFFFFFF,
       {255, 0, 255, 0x33}},
      {"grey of (10, 20, 30) is 18", {30, 20, 10, 0}, Chain::GreyOnly, 0xFFFFFF, {18, 18, 18, 0}},
      {"grey of white is 255", {255, 255, 255, 0}, Chain::GreyOnly, 0xFFFFFF, {255, 255, 255, 0}},
      {"grey of black is 0", {0, 0, 0, 0}, Chain::GreyOnly, 0xFFFFFF, {0, 0, 0, 0}},
      {"grey truncates: (0, 0, 9) gives 0", {9, 0, 0, 0}, Chain::GreyOnly, 0xFFFFFF, {0, 0, 0, 0}},
      {"lightening white leaves it", {255, 255, 255, 0}, Chain::HighOnce004, 0xFFFFFF, {255, 255, 255, 0xFF}},
      {"lightening black gives 10", {0, 0, 0, 0}, Chain::HighOnce004, 0xFFFFFF, {10, 10, 10, 0xFF}},
      // Single-precision arithmetic: m2 is 0.99999994, so blue truncates to 254.
      {"a saturated blue stays blue", {255, 0, 0, 0}, Chain::HighOnce004, 0xFFFFFF, {254, 20, 20, 0xFF}},
      {"the high stage keeps a fill of 0 in the fourth byte",
       {0, 0, 0, 0},
       Chain::HighOnce004,
       0,
       {10, 10, 10, 0}},
      {"the fourth byte of another fill colour is 0",
       {0, 0, 0, 7},
       Chain::HighOnce004,
       0x123456,
       {10, 10, 10, 0}},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    CEnBitmap bitmap = OnePixel(c.in, c.background);
    ASSERT_TRUE(RunChain(bitmap, c.chain));
    EXPECT_EQ(First(bitmap), c.out);
  }
}

// Each later formula overwrites an earlier match; on ties the formulas
// agree once a hue above 360 is brought back, so the table checks the hues
// themselves, 360 kept as it is.
TEST(ImageProcessingTest, HuesOfPureAndTiedColours) {
  struct Case {
    std::uint8_t r, g, b;
    float hue;
  } cases[] = {
      {255, 0, 0, 360.0f},    // red alone: 60 x 6, exactly 360 stays
      {0, 255, 0, 120.0f},    // green alone
      {0, 0, 255, 240.0f},    // blue alone
      {255, 255, 0, 60.0f},   // red and green: green's formula (red's gives 420)
      {0, 255, 255, 180.0f},  // green and blue
      {255, 0, 255, 300.0f},  // red and blue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
    HlsColor colour;
    colour.SetRgb(c.r, c.g, c.b);
    EXPECT_FLOAT_EQ(colour.GetHue(), c.hue);
  }
}

TEST(ImageProcessingTest, DarkeningStopsAtBlackAndGreysKeepTheirSaturation) {
  CImageHigh darker(-0.5f);
  CEnBitmap bitmap(0);
  bitmap.SetPixels(2, 1, {0, 0, 0, 0, 128, 128, 128, 0});
  ASSERT_TRUE(bitmap.ProcessImage({&darker}));
  const std::vector<std::uint8_t> expected{0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bitmap.GetPixels(), expected);
}

TEST(ImageProcessingTest, AnEmptyChainLeavesThePictureAndNoPictureFails) {
  CEnBitmap bitmap = OnePixel({1, 2, 3, 4});
  EXPECT_TRUE(bitmap.ProcessImage({}));
  EXPECT_EQ(First(bitmap), (Pixel{1, 2, 3, 4}));

  CEnBitmap none(0xFFFFFF);
  CImageGrayer grey;
  EXPECT_FALSE(none.ProcessImage({&grey}));
  EXPECT_FALSE(none.ProcessImage({}));
  EXPECT_FALSE(MakeNormalImage(nullptr));
}

// A stage that refuses, and one that doubles the width, to see the chain's
// failure path and its growing buffers.
class Refuser : public C32BitImageProcessor {
 public:
  bool ProcessPixels(const std::uint8_t*, int, int, std::uint8_t*, int, int) override { return false; }
};

class Doubler : public C32BitImageProcessor {
 public:
  PixelSize CalcDestSize(int cx, int cy) const override { return PixelSize{cx * 2, cy}; }
  bool ProcessPixels(const std::uint8_t* source, int sourceCx, int sourceCy, std::uint8_t* dest, int destCx,
                     int) override {
    for (int y = 0; y < sourceCy; ++y) {
      for (int x = 0; x < sourceCx; ++x) {
        for (int b = 0; b < 4; ++b) dest[(y * destCx + x) * 4 + b] = source[(y * sourceCx + x) * 4 + b];
      }
    }
    return true;
  }
};

TEST(ImageProcessingTest, ARefusingStageLeavesThePictureAndLargerOutputsGrowTheBuffers) {
  CEnBitmap bitmap = OnePixel({9, 8, 7, 0});
  CImageGrayer grey;
  Refuser refuser;
  EXPECT_FALSE(bitmap.ProcessImage({&grey, &refuser}));
  EXPECT_EQ(First(bitmap), (Pixel{9, 8, 7, 0}));

  // 1 x 1 -> 2 x 1 -> 4 x 1: the doubled parts are the background fill.
  CEnBitmap growing(0x00102030);
  growing.SetPixels(1, 1, {1, 2, 3, 0});
  Doubler first, second;
  ASSERT_TRUE(growing.ProcessImage({&first, &second}));
  EXPECT_EQ(growing.GetWidth(), 4);
  const std::vector<std::uint8_t> expected{1,    2,    3,    0, 0x10, 0x20, 0x30, 0,
                                           0x10, 0x20, 0x30, 0, 0x10, 0x20, 0x30, 0};
  EXPECT_EQ(growing.GetPixels(), expected);
}

TEST(ImageProcessingTest, TheBackgroundFillCoversOddSizesByDoubling) {
  struct Case {
    std::uint32_t colour;
    Pixel pixel;
  } cases[] = {
      {0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
      {0, {0, 0, 0, 0}},
      {0x00C08040, {0xC0, 0x80, 0x40, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    std::vector<std::uint8_t> buffer(7 * 5 * 4, 0xAB);
    CEnBitmap::FillBackground(buffer.data(), 7, 5, c.colour);
    for (std::size_t i = 0; i < buffer.size(); i += 4) {
      ASSERT_EQ((Pixel{buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 3]}), c.pixel)
          << "pixel " << i / 4;
    }
  }
}

}  // namespace
