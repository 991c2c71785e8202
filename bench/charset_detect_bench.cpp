// analyzeHtml against ICU's detector alone on the same bytes, in one run:
// HTML pages of 100 KiB and 1 MiB (Czech text with markup in windows-1250,
// declaring its charset in a meta element). analyzeHtml runs ICU's
// detector, decodes the page and parses it for the declaration, so its time
// is the detector's plus that work. Two kinds of page: an ordinary one that
// declares its charset early (analyzeHtml stops reading there), and one that
// declares nothing and never closes its head, so the whole page is decoded
// and parsed (the worst case).
// Printed at the end (from CPU times, which other load on the machine
// disturbs less): analyzeHtml time / detector time per page (the goal is
// at most 3), and the time per byte of the 1 MiB page over that of the
// 100 KiB page (about 1 or below when the cost is linear in the page size).

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <unicode/ucsdet.h>

#include "charset/charset_detector.h"
#include "charset/unicode_converter.h"
#include "charset/unicode_library.h"

namespace {

std::string makePage(std::size_t bytes, bool ordinary) {
  const std::u16string paragraph =
      u"<div class=\"clanek\"><h2>P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148</h2>"
      u"<p>\u00DAp\u011Bl \u010F\u00E1belsk\u00E9 \u00F3dy. \u0160\u0165astn\u00FD \u010D\u00ED\u017Eek "
      u"\u0159ekl, \u017Ee v\u0161echno dob\u0159e dopadne a \u017Ee se nemus\u00ED b\u00E1t. "
      u"<a href=\"/zpravy/domov?id=42&amp;s=1\">V\u00EDce zpr\u00E1v</a> z domova i ze sv\u011Bta.</p>"
      u"<ul><li>Po\u010Das\u00ED</li><li>Doprava</li><li>Sport</li></ul><br><img src=\"f.png\" "
      u"alt=\"\"></div>\n";
  std::u16string html = u"<!DOCTYPE html><html><head>";
  if (ordinary) html += u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">";
  html += u"<title>Zpr\u00E1vy</title><style>p { margin: 0 }</style><script>var a = 1 < 2;</script>";
  html += ordinary ? u"</head><body>\n" : u"\n";
  tools::UnicodeConverter converter("windows-1250");
  tools::module_std_string out, piece;
  converter.fromUnicode(out, html.data(), static_cast<int>(html.size()));
  converter.fromUnicode(piece, paragraph.data(), static_cast<int>(paragraph.size()));
  while (out.size() < bytes) out += piece;
  std::string page(out.begin(), out.end());
  page.resize(bytes - 16);
  page += "</body></html>\n\n";
  page.resize(bytes);
  return page;
}

const std::string& pageOf(std::size_t bytes, bool ordinary = true) {
  static std::map<std::pair<std::size_t, bool>, std::string> pages;
  const auto key = std::make_pair(bytes, ordinary);
  auto it = pages.find(key);
  if (it == pages.end()) it = pages.emplace(key, makePage(bytes, ordinary)).first;
  return it->second;
}

void analyzeHtml(benchmark::State& state, bool ordinary) {
  const std::string& page = pageOf(static_cast<std::size_t>(state.range(0)), ordinary);
  tools::HtmlCharsetDetector detector;
  for (auto _ : state) {
    const auto charset = detector.analyzeHtml(page.data(), static_cast<int>(page.size()), 5);
    if (charset != u"windows-1250") state.SkipWithError("unexpected charset");
    benchmark::DoNotOptimize(charset.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

// The detector alone on the ordinary page (its time hardly depends on the
// page's markup).
void icuDetector(benchmark::State& state) {
  const std::string& page = pageOf(static_cast<std::size_t>(state.range(0)));
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    ucsdet_setText(detector, page.data(), static_cast<int32_t>(page.size()), &status);
    ucsdet_enableInputFilter(detector, true);
    int32_t count = 0;
    benchmark::DoNotOptimize(ucsdet_detectAll(detector, &count, &status));
  }
  ucsdet_close(detector);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

BENCHMARK_CAPTURE(analyzeHtml, Page, true)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(analyzeHtml, Undeclared, false)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(icuDetector)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    for (const char* kind : {"Page", "Undeclared"}) {
      for (const char* size : {"102400", "1048576"}) {
        const double ours = time(std::string("analyzeHtml/") + kind + "/" + size);
        const double icu = time(std::string("icuDetector/") + size);
        if (ours > 0 && icu > 0)
          std::printf("ratio %s %s bytes: analyzeHtml / ICU detector = %.2f\n", kind, size, ours / icu);
      }
      const double small = time(std::string("analyzeHtml/") + kind + "/102400");
      const double large = time(std::string("analyzeHtml/") + kind + "/1048576");
      if (small > 0 && large > 0)
        std::printf("linearity %s: analyzeHtml time per byte, 1 MiB / 100 KiB = %.2f\n", kind,
                    (large / 1048576) / (small / 102400));
    }
  }

 private:
  double time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  tools::unicodeLibInitialize();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
