// UnicodeConverter against iconv on the same bytes, in one run: decoding
// and encoding UTF-8 and windows-1252. Both sides write into output storage
// kept between iterations. The ratios printed at the end (converter time /
// iconv time, below 1 is faster) are what to compare between machines.

#include <iconv.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "charset/unicode_converter.h"

namespace {

// About 1 MiB of web-page-like text.
std::u16string sampleText(bool latin1Only) {
  // Every character of the first text has a single windows-1252 byte, including the dash and the
  // euro sign, which ISO-8859-1 lacks. The second mixes UTF-8 sequences of one to four bytes, and
  // U+1F600 takes a surrogate pair in UTF-16.
  const std::u16string piece =
      latin1Only ? std::u16string(
                       u"<p class=\"intro\">Caf\u00E9 cr\u00E8me, na\u00EFve fa\u00E7ade \u2014 "
                       u"\u20AC 12, \u00AB plain ascii text \u00BB for a web page.</p>\n")
                 : std::u16string(
                       u"<p class=\"intro\">Gr\u00FC\u00DFe aus Praha \u2014 \u010Desk\u00E1 "
                       u"\u4E2D\u6587 \U0001F600 plain ascii text for a web page.</p>\n");
  // Whole pieces are appended until the text holds at least 2^19 = 524288 units (1 MiB as UTF-16),
  // so it never ends inside a surrogate pair.
  std::u16string text;
  while (text.size() < (1u << 19)) text += piece;
  return text;
}

// Makes the input of both decoding benchmarks, so the converter and iconv read identical bytes.
std::string encodeWith(const char* charset, const std::u16string& text) {
  tools::module_std_string out;
  tools::UnicodeConverter(charset).fromUnicode(out, text.data(), static_cast<int>(text.size()));
  return std::string(out.begin(), out.end());
}

class Iconv {
 public:
  // iconv_open takes the target charset first and reports failure as -1, not null. Throwing here
  // means the destructor never passes that value to iconv_close.
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Iconv() { iconv_close(cd_); }
  // Converts all of in into out (sized generously), returns bytes written.
  std::size_t convert(const char* in, std::size_t inSize, char* out, std::size_t outSize) {
    // Null buffers put the descriptor back into its initial state, so nothing carries over from
    // the previous iteration.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv wants a non-const pointer and moves it forward, but does not write to the input.
    char* src = const_cast<char*>(in);
    char* dst = out;
    std::size_t left = inSize;
    std::size_t room = outSize;
    // The result -1 also covers invalid or incomplete input and a full output buffer, so a partial
    // conversion throws instead of being timed as a fast one.
    if (iconv(cd_, &src, &left, &dst, &room) == static_cast<std::size_t>(-1))
      throw std::runtime_error("iconv failed");
    // iconv lowers room by what it writes: with outSize 100 and 40 left over, 60 bytes were
    // written.
    return outSize - room;
  }

 private:
  iconv_t cd_;
};

void decodeConverter(benchmark::State& state, const char* charset, bool latin1Only) {
  const std::string bytes = encodeWith(charset, sampleText(latin1Only));
  tools::UnicodeConverter converter(charset);
  tools::module_u16string out;
  for (auto _ : state) {
    out.clear();
    converter.toUnicode(out, bytes.data(), static_cast<int>(bytes.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void decodeIconv(benchmark::State& state, const char* charset, bool latin1Only) {
  const std::string bytes = encodeWith(charset, sampleText(latin1Only));
  Iconv cd("UTF-16LE", charset);
  // Two output bytes per input byte are enough: a one-byte character becomes one unit, and a
  // four-byte UTF-8 sequence becomes a surrogate pair, also four bytes.
  std::string out(bytes.size() * 2 + 16, '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(cd.convert(bytes.data(), bytes.size(), &out[0], out.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void encodeConverter(benchmark::State& state, const char* charset, bool latin1Only) {
  const std::u16string text = sampleText(latin1Only);
  tools::UnicodeConverter converter(charset);
  tools::module_std_string out;
  for (auto _ : state) {
    out.clear();
    converter.fromUnicode(out, text.data(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts the UTF-16 input at two bytes per unit, as in encodeIconv, not the encoded
  // output.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

void encodeIconv(benchmark::State& state, const char* charset, bool latin1Only) {
  const std::u16string text = sampleText(latin1Only);
  // The units are handed over as they lie in memory, so this name presumes a little-endian host.
  Iconv cd(charset, "UTF-16LE");
  // UTF-8 needs at most three bytes per UTF-16 unit, so four per unit leaves spare room.
  std::string out(text.size() * 4 + 16, '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        cd.convert(reinterpret_cast<const char*>(text.data()), text.size() * 2, &out[0], out.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}

// Function and capture name form the reported name, such as decodeConverter/Utf8, which
// printRatios rebuilds; rename them together.
BENCHMARK_CAPTURE(decodeConverter, Utf8, "UTF-8", false);
BENCHMARK_CAPTURE(decodeIconv, Utf8, "UTF-8", false);
BENCHMARK_CAPTURE(encodeConverter, Utf8, "UTF-8", false);
BENCHMARK_CAPTURE(encodeIconv, Utf8, "UTF-8", false);
// The windows-1252 runs need latin1Only set, because the other text has characters that charset
// cannot encode.
BENCHMARK_CAPTURE(decodeConverter, Windows1252, "windows-1252", true);
BENCHMARK_CAPTURE(decodeIconv, Windows1252, "WINDOWS-1252", true);
BENCHMARK_CAPTURE(encodeConverter, Windows1252, "windows-1252", true);
BENCHMARK_CAPTURE(encodeIconv, Windows1252, "WINDOWS-1252", true);

// Collects each benchmark's time per iteration, so the ratios can be
// printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // A later run with the same name replaces the earlier time.
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    for (const char* direction : {"decode", "encode"}) {
      for (const char* charset : {"Utf8", "Windows1252"}) {
        const auto ours = times_.find(std::string(direction) + "Converter/" + charset);
        const auto theirs = times_.find(std::string(direction) + "Iconv/" + charset);
        // A filter on the command line can leave out one side of a pair; its ratio is then
        // skipped, as is a division by zero.
        if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) continue;
        std::printf("ratio %s %s: UnicodeConverter / iconv = %.2f\n", direction, charset,
                    ours->second / theirs->second);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
