// The three looks of a tool bar's picture against decoding the same PNG, in
// one run: each iteration decodes a strip of 16 buttons of 24 x 24 pixels
// (the time a bar needs anyway), then makes the normal and disabled looks
// from it and turns both into pictures again, as a tool bar does when it is
// made. A second benchmark runs both chains over one 1,000 x 1,000 picture,
// whose stages reuse their buffers.
//
// Reports the medians and the ratio looks / decode. Goal: within 10x.
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/controls/en_bitmap.h"

namespace {

using clock_type = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A picture with saturated colours, greys and magenta, like the tool bars'.
wxImage Picture(int width, int height) {
  wxImage image(width, height, false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((x % 24) < 3 || (y % 24) < 2) {
        image.SetRGB(x, y, 255, 0, 255);
      } else {
        image.SetRGB(x, y, (x * 7) & 0xFF, (y * 13) & 0xFF, ((x + y) * 5) & 0xFF);
      }
    }
  }
  return image;
}

wxMemoryBuffer Png(const wxImage& image) {
  wxMemoryOutputStream out;
  image.SaveFile(out, wxBITMAP_TYPE_PNG);
  wxMemoryBuffer bytes;
  bytes.AppendData(nullptr, 0);
  const size_t size = out.GetSize();
  out.CopyTo(bytes.GetAppendBuf(size), size);
  bytes.UngetAppendBuf(size);
  return bytes;
}

wxImage Decode(const wxMemoryBuffer& png) {
  wxMemoryInputStream in(png.GetData(), png.GetDataLen());
  return wxImage(in, wxBITMAP_TYPE_PNG);
}

void Looks(const wxImage& plain) {
  CEnBitmap light(0xFFFFFF), grey(0xFFFFFF);
  light.SetImage(plain);
  grey.SetImage(plain);
  MakeNormalImage(&light);
  MakeDisabledImage(&grey);
  benchmark::DoNotOptimize(light.GetImage());
  benchmark::DoNotOptimize(grey.GetImage());
}

void StripLooksAgainstDecode(benchmark::State& state) {
  wxImage::AddHandler(new wxPNGHandler);
  const wxMemoryBuffer png = Png(Picture(16 * 24, 24));
  std::vector<double> decode, looks;
  for (auto _ : state) {
    auto start = clock_type::now();
    const wxImage plain = Decode(png);
    decode.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
    start = clock_type::now();
    Looks(plain);
    looks.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
  }
  const double d = median(decode), l = median(looks);
  state.counters["decode_median_us"] = d;
  state.counters["looks_median_us"] = l;
  state.counters["looks_per_decode"] = d > 0 ? l / d : 0;
}
BENCHMARK(StripLooksAgainstDecode)->Iterations(500)->Unit(benchmark::kMicrosecond)->UseRealTime();

void LargePictureLooks(benchmark::State& state) {
  const wxImage plain = Picture(1000, 1000);
  for (auto _ : state) Looks(plain);
}
BENCHMARK(LargePictureLooks)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
