/*
 * Keeps one colour in two forms and converts lazily. SetRgb makes the HLS side stale, SetLightness
 * the RGB side, and each getter first calls the conversion for its own side, which returns at once
 * when that side is current. At least one side is current at any time, so a conversion has a valid
 * source.
 */
#include "app/controls/hls_color.h"

#include <algorithm>

namespace {

// One channel of the HLS to RGB conversion, truncated to a byte.
std::uint8_t Channel(float m1, float m2, float hue) {
  // One turn is enough, as ToRgb passes a hue of 0 to 360 shifted by at most 120 degrees.
  if (hue > 360.0f) hue -= 360.0f;
  if (hue < 0.0f) hue += 360.0f;
  float value;
  if (hue < 60.0f) {
    // The channel climbs from m1 to m2 over 60 degrees, stays there until 180, falls back by 240
    // and rests at m1.
    value = m1 + (m2 - m1) * hue / 60.0f;
  } else if (hue < 180.0f) {
    value = m2;
  } else if (hue < 240.0f) {
    value = m1 + (m2 - m1) * (240.0f - hue) / 60.0f;
  } else {
    value = m1;
  }
  return static_cast<std::uint8_t>(value * 255.0f);
}

}  // namespace

void HlsColor::SetRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  red_ = red;
  green_ = green;
  blue_ = blue;
  rgbCurrent_ = true;
  hlsCurrent_ = false;
}

float HlsColor::GetHue() {
  ToHls();
  return hue_;
}
float HlsColor::GetLightness() {
  ToHls();
  return lightness_;
}
float HlsColor::GetSaturation() {
  ToHls();
  return saturation_;
}

void HlsColor::SetLightness(float lightness) {
  // Must come first: hue and saturation have to match the current RGB, and a later ToHls would
  // otherwise overwrite the new lightness.
  ToHls();
  lightness_ = lightness;
  rgbCurrent_ = false;
}

std::uint8_t HlsColor::GetRed() {
  ToRgb();
  return red_;
}
std::uint8_t HlsColor::GetGreen() {
  ToRgb();
  return green_;
}
std::uint8_t HlsColor::GetBlue() {
  ToRgb();
  return blue_;
}

void HlsColor::ToHls() {
  if (hlsCurrent_) return;
  const int high = std::max({red_, green_, blue_});
  const int low = std::min({red_, green_, blue_});
  lightness_ = static_cast<float>(high + low) / 510.0f;
  // Greys have no hue, and the divisions below would divide by zero.
  if (high == low) {
    hue_ = 0;
    saturation_ = 0;
  } else {
    const float delta = static_cast<float>(high - low);
    saturation_ = lightness_ <= 0.5f ? delta / static_cast<float>(high + low)
                                     : delta / static_cast<float>(510 - (high + low));
    const float rc = static_cast<float>(high - red_) / delta;
    const float gc = static_cast<float>(high - green_) / delta;
    const float bc = static_cast<float>(high - blue_) / delta;
    // Later matches overwrite earlier ones on purpose: ties go to blue, then green.
    if (red_ == high) hue_ = 60.0f * (6.0f + bc - gc);
    if (green_ == high) hue_ = 60.0f * (2.0f + rc - bc);
    if (blue_ == high) hue_ = 60.0f * (4.0f + gc - rc);
    if (hue_ > 360.0f) hue_ -= 360.0f;
  }
  hlsCurrent_ = true;
}

void HlsColor::ToRgb() {
  if (rgbCurrent_) return;
  if (saturation_ == 0.0f) {
    red_ = green_ = blue_ = static_cast<std::uint8_t>(lightness_ * 255.0f);
  } else {
    // m2 is the highest channel level and m1 the lowest. Lightness 0.54, saturation 1 and hue 240
    // give m2 = 1 and m1 = 0.08, so red becomes 0.08 * 255 = 20.4, cut to 20.
    const float m2 = lightness_ <= 0.5f ? lightness_ * (1.0f + saturation_)
                                        : lightness_ + saturation_ - lightness_ * saturation_;
    const float m1 = 2.0f * lightness_ - m2;
    red_ = Channel(m1, m2, hue_ + 120.0f);
    green_ = Channel(m1, m2, hue_);
    blue_ = Channel(m1, m2, hue_ - 120.0f);
  }
  rgbCurrent_ = true;
}
