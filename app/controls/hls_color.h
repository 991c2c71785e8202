#pragma once

// A colour held as red, green, blue bytes and as hue (degrees), lightness and
// saturation (0..1) in single precision; each side is converted from the
// other only when it is not current. The image lightening stage uses it.
//
//   HlsColor colour;
//   colour.SetRgb(0, 0, 255);
//   colour.SetLightness(colour.GetLightness() + 0.04f);
//   std::uint8_t red = colour.GetRed();              // 20: the blue stays blue
//
// Ties between channels: the last matching test wins, so blue is taken over
// green and green over red. Pure arithmetic: any thread.

#include <cstdint>

class HlsColor {
 public:
  void SetRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  float GetHue();
  float GetLightness();
  float GetSaturation();
  // Makes the HLS side current, then sets the lightness; RGB is no longer
  // current.
  void SetLightness(float lightness);
  std::uint8_t GetRed();
  std::uint8_t GetGreen();
  std::uint8_t GetBlue();

 private:
  void ToHls();
  void ToRgb();

  std::uint8_t red_ = 0;
  std::uint8_t green_ = 0;
  std::uint8_t blue_ = 0;
  float hue_ = 0;
  float lightness_ = 0;
  float saturation_ = 0;
  bool rgbCurrent_ = true;
  bool hlsCurrent_ = false;
};
