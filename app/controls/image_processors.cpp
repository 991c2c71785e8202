/*
 * Implements the pipeline's stages over 4-byte pixels. The base stage copies the picture; the grey
 * and lightness stages share the loop in RecolourOpaquePixels and differ only in the function they
 * hand it.
 */
#include "app/controls/image_processors.h"

#include <cstring>

#include "app/controls/hls_color.h"

PixelSize C32BitImageProcessor::CalcDestSize(int cx, int cy) const {
  return PixelSize{cx, cy};
}

bool C32BitImageProcessor::ProcessPixels(const std::uint8_t* source, int /*sourceCx*/, int /*sourceCy*/,
                                         std::uint8_t* dest, int destCx, int destCy) {
  // Reads as many pixels as the destination holds, so a stage whose CalcDestSize changes the size
  // needs its own ProcessPixels.
  std::memcpy(dest, source, static_cast<std::size_t>(destCx) * static_cast<std::size_t>(destCy) * 4);
  return true;
}

void C32BitImageProcessor::SetTransparentColor(int red, int green, int blue) {
  m_transparent = true;
  m_transparentRed = red;
  m_transparentGreen = green;
  m_transparentBlue = blue;
}

bool C32BitImageProcessor::IsTransparent(const std::uint8_t* pixel) const {
  // The fourth byte takes no part in the match, and nothing matches until a colour has been set.
  return m_transparent && pixel[2] == m_transparentRed && pixel[1] == m_transparentGreen &&
         pixel[0] == m_transparentBlue;
}

bool CImageGrayer::ProcessPixels(const std::uint8_t* source, int sourceCx, int sourceCy, std::uint8_t* dest,
                                 int /*destCx*/, int /*destCy*/) {
  RecolourOpaquePixels(source, sourceCx, sourceCy, dest, [](const std::uint8_t* from, std::uint8_t* to) {
    // The weights add up to 10, so white stays 255; pure red gives 765 / 10 = 76.
    const auto grey = static_cast<std::uint8_t>((3 * from[2] + 6 * from[1] + from[0]) / 10);
    to[0] = to[1] = to[2] = grey;
    to[3] = 0;
  });
  return true;
}

bool CImageHigh::ProcessPixels(const std::uint8_t* source, int sourceCx, int sourceCy, std::uint8_t* dest,
                               int /*destCx*/, int /*destCy*/) {
  HlsColor colour;
  RecolourOpaquePixels(source, sourceCx, sourceCy, dest, [&](const std::uint8_t* from, std::uint8_t* to) {
    colour.SetRgb(from[2], from[1], from[0]);
    const float lightness = colour.GetLightness();
    // With a zero amount, or lightness already at the limit, SetLightness is not called; the RGB
    // side then stays current and the bytes come back exact, without a trip through floating
    // point.
    if (m_amount > 0.0f && lightness < 1.0f) {
      // Clamped at full lightness: 0.95 raised by 0.08 gives 1.
      colour.SetLightness(lightness + m_amount < 1.0f ? lightness + m_amount : 1.0f);
    } else if (m_amount < 0.0f && lightness > 0.0f) {
      colour.SetLightness(lightness + m_amount > 0.0f ? lightness + m_amount : 0.0f);
    }
    to[0] = colour.GetBlue();
    to[1] = colour.GetGreen();
    to[2] = colour.GetRed();
  });
  return true;
}
