/*
 * Converts a picture between wx's three-byte red, green, blue pixels and a four-byte blue, green,
 * red buffer, and runs pixel stages over that buffer. ProcessImage works on two separate buffers
 * and replaces the picture only after the last stage has succeeded. The two Make functions run
 * fixed chains with magenta as the transparent colour, the same colour GetImage sets as its mask.
 */
#include "app/controls/en_bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kPixelBytes = 4;

std::size_t BytesOf(int cx, int cy) {
  // Each factor is widened first, so the product is not computed in int; a negative size would
  // become a huge one, so sizes are checked before they get here.
  return static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy) * kPixelBytes;
}

}  // namespace

CEnBitmap::CEnBitmap(std::uint32_t background) : background_(background) {}

void CEnBitmap::SetImage(const wxImage& image) {
  if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) {
    SetPixels(0, 0, {});
    return;
  }
  const int cx = image.GetWidth();
  const int cy = image.GetHeight();
  std::vector<std::uint8_t> pixels(BytesOf(cx, cy));
  const unsigned char* rgb = image.GetData();
  for (std::size_t i = 0, n = static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy); i < n; ++i) {
    // Red and blue change places: for i = 1, source bytes 3, 4, 5 land at 6, 5, 4 and byte 7
    // becomes 0.
    pixels[i * 4] = rgb[i * 3 + 2];
    pixels[i * 4 + 1] = rgb[i * 3 + 1];
    pixels[i * 4 + 2] = rgb[i * 3];
    pixels[i * 4 + 3] = 0;
  }
  SetPixels(cx, cy, std::move(pixels));
}

void CEnBitmap::SetPixels(int cx, int cy, std::vector<std::uint8_t> pixels) {
  if (cx <= 0 || cy <= 0 || pixels.size() != BytesOf(cx, cy)) {
    cx_ = cy_ = 0;
    pixels_.clear();
    return;
  }
  cx_ = cx;
  cy_ = cy;
  pixels_ = std::move(pixels);
}

wxImage CEnBitmap::GetImage() const {
  if (!HasPicture()) return wxImage();
  // The false skips clearing the new image, since the loop writes every byte of it.
  wxImage image(cx_, cy_, false);
  unsigned char* rgb = image.GetData();
  for (std::size_t i = 0, n = static_cast<std::size_t>(cx_) * static_cast<std::size_t>(cy_); i < n; ++i) {
    rgb[i * 3] = pixels_[i * 4 + 2];
    rgb[i * 3 + 1] = pixels_[i * 4 + 1];
    rgb[i * 3 + 2] = pixels_[i * 4];
  }
  image.SetMaskColour(255, 0, 255);
  return image;
}

wxBitmap CEnBitmap::GetBitmap() const {
  if (!HasPicture()) return wxBitmap();
  return wxBitmap(GetImage());
}

void CEnBitmap::FillBackground(std::uint8_t* buffer, int cx, int cy, std::uint32_t background) {
  if (cx <= 0 || cy <= 0) return;
  if (background == 0xFFFFFFFFu || background == 0x00FFFFFFu) {
    std::memset(buffer, 0xFF, BytesOf(cx, cy));
    return;
  }
  if (background == 0) {
    std::memset(buffer, 0, BytesOf(cx, cy));
    return;
  }
  buffer[0] = static_cast<std::uint8_t>((background >> 16) & 0xFF);  // blue
  buffer[1] = static_cast<std::uint8_t>((background >> 8) & 0xFF);   // green
  buffer[2] = static_cast<std::uint8_t>(background & 0xFF);          // red
  buffer[3] = 0;
  // Double the filled run until the row is full, then the filled rows.
  const std::size_t row = static_cast<std::size_t>(cx) * kPixelBytes;
  // With cx = 5 the row is 20 bytes: runs of 4, 8 and 4 take filled to 8, 16 and 20. The min cuts
  // the last run to what is missing, and a run no longer than filled keeps source and destination
  // from overlapping.
  std::size_t filled = kPixelBytes;
  while (filled < row) {
    const std::size_t run = std::min(filled, row - filled);
    std::memcpy(buffer + filled, buffer, run);
    filled += run;
  }
  const std::size_t total = BytesOf(cx, cy);
  while (filled < total) {
    const std::size_t run = std::min(filled, total - filled);
    std::memcpy(buffer + filled, buffer, run);
    filled += run;
  }
}

bool CEnBitmap::ProcessImage(const std::vector<C32BitImageProcessor*>& chain) {
  if (!HasPicture()) return false;
  if (chain.empty()) return true;

  // The destination holds the largest output of any stage, so it is never
  // grown while the chain runs.
  int widest = cx_;
  int highest = cy_;
  PixelSize size{cx_, cy_};
  for (C32BitImageProcessor* stage : chain) {
    // A dry run over sizes alone. Width and height are maximised separately: from a 10 x 10
    // picture, outputs of 40 x 10 and 10 x 40 reserve 40 x 40. A stage must give the same answer
    // when asked again below, as dest is sized from this one.
    size = stage->CalcDestSize(size.cx, size.cy);
    widest = std::max(widest, size.cx);
    highest = std::max(highest, size.cy);
  }

  std::vector<std::uint8_t> source;
  std::vector<std::uint8_t> dest;
  try {
    source = pixels_;
    dest.assign(BytesOf(widest, highest), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  FillBackground(dest.data(), widest, highest, background_);

  PixelSize in{cx_, cy_};
  PixelSize out{cx_, cy_};
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (i > 0) {
      // The previous output becomes this stage's input; the source buffer
      // grows only when that output is larger than it.
      if (source.size() < BytesOf(out.cx, out.cy)) {
        try {
          source.assign(BytesOf(out.cx, out.cy), 0);
        } catch (const std::bad_alloc&) {
          return false;
        }
      }
      // Has to come before the refill, which overwrites the previous output in dest.
      std::memcpy(source.data(), dest.data(), BytesOf(out.cx, out.cy));
      // Refilling the previous output's bytes is enough: as long as a stage writes within its
      // output size, all beyond it still holds the background.
      FillBackground(dest.data(), out.cx, out.cy, background_);
      in = out;
    }
    out = chain[i]->CalcDestSize(in.cx, in.cy);
    if (out.cx <= 0 || out.cy <= 0) return false;
    if (!chain[i]->ProcessPixels(source.data(), in.cx, in.cy, dest.data(), out.cx, out.cy)) return false;
  }
  // Cuts the buffer from the largest size to the last output's, so that pixels_ again holds
  // exactly cx_ x cy_ pixels. No failure return follows, so the members change together.
  dest.resize(BytesOf(out.cx, out.cy));
  cx_ = out.cx;
  cy_ = out.cy;
  pixels_ = std::move(dest);
  return true;
}

namespace {

bool RunChain(CEnBitmap* bitmap, std::vector<C32BitImageProcessor*> chain) {
  for (C32BitImageProcessor* stage : chain) stage->SetTransparentColor(255, 0, 255);
  return bitmap != nullptr && bitmap->ProcessImage(chain);
}

}  // namespace

bool MakeDisabledImage(CEnBitmap* bitmap) {
  CImageGrayer grey;
  CImageHigh first(0.08f), second(0.08f), third(0.08f);
  // The chain points at stages on this function's stack, which outlive the run.
  return RunChain(bitmap, {&grey, &first, &second, &third});
}

bool MakeNormalImage(CEnBitmap* bitmap) {
  CImageHigh first(0.04f), second(0.04f);
  return RunChain(bitmap, {&first, &second});
}
