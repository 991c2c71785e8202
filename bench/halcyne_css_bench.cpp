// Parsing a 1 MiB style sheet into the object model against a plain
// tokenizer pass over the same text. The ratio of the two is what to compare
// between machines (goal: parsing within 3x of the plain pass); the parse run
// reports it as the counter "ratio_to_tokenizer".
#include <chrono>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "halcyne/css/css_style_sheet.h"
#include "halcyne/css/css_tokenizer.h"
#include "tools/utf_conversion.h"

namespace {

// Real-world rules (the committed Bootstrap fixture) repeated to 1 MiB of text.
const std::u16string& sample_sheet() {
  static const std::u16string text = [] {
    std::ifstream file(QV_CSS_BENCH_FIXTURE, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty()) bytes = "a { color: red; margin: 0 auto; }\n";
    tools::module_wstring piece = tools::windows::utf8_to_utf16(bytes);
    std::u16string out;
    while (out.size() < (1u << 20)) out.append(piece.data(), piece.size());
    out.resize(1u << 20);
    return out;
  }();
  return text;
}

std::size_t tokenizer_pass(const std::u16string& text) {
  css::CssTokenizer tokenizer(text.data(), text.data() + text.size());
  std::size_t count = 0;
  while (tokenizer.next().type != css::CssTokenType::eof) ++count;
  return count;
}

double seconds_per_tokenizer_pass() {
  const std::u16string& text = sample_sheet();
  auto start = std::chrono::steady_clock::now();
  int runs = 0;
  do {
    benchmark::DoNotOptimize(tokenizer_pass(text));
    ++runs;
  } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_CssTokenizerPass_Baseline(benchmark::State& state) {
  const std::u16string& text = sample_sheet();
  for (auto _ : state) benchmark::DoNotOptimize(tokenizer_pass(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_CssParseStyleSheet(benchmark::State& state) {
  const std::u16string& text = sample_sheet();
  tools::module_wstring source(text.data(), text.size());
  const css::CssStyleSheetAddress address(u"http://example.test/big.css");
  double parse_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto sheet = css::CssStyleSheet::create(address, source);
    benchmark::DoNotOptimize(sheet);
    parse_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Freeing the model is not part of parsing.
    state.PauseTiming();
    sheet.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
  state.counters["ratio_to_tokenizer"] = (parse_seconds / state.iterations()) / seconds_per_tokenizer_pass();
}

void BM_CssWriteStyleSheet(benchmark::State& state) {
  const std::u16string& text = sample_sheet();
  auto sheet = css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://example.test/big.css"),
                                          tools::module_wstring(text.data(), text.size()));
  for (auto _ : state) benchmark::DoNotOptimize(sheet->content_as_string(false));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

BENCHMARK(BM_CssTokenizerPass_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CssParseStyleSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CssWriteStyleSheet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
