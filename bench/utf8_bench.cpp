// UTF-16 to UTF-8 conversion of the runtime against ICU's converter on the
// same text. The ratio of the two is what to compare between machines.
#include <string>

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include "tools/utf_conversion.h"

namespace {

std::u16string sample_text() {
  std::u16string text;
  const std::u16string piece = u"Grüße aus Praha — 中文 \U0001F600 plain ascii text for a web page. ";
  while (text.size() < (1u << 20)) text += piece;
  return text;
}

void BM_Utf16ToUtf8_Tools(benchmark::State& state) {
  const auto text = sample_text();
  for (auto _ : state) {
    auto out = tools::windows::utf16_to_utf8(text.data(), text.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_Utf16ToUtf8_IcuBaseline(benchmark::State& state) {
  const auto text = sample_text();
  std::string out(text.size() * 3, '\0');
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(&out[0], static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

BENCHMARK(BM_Utf16ToUtf8_Tools);
BENCHMARK(BM_Utf16ToUtf8_IcuBaseline);

}  // namespace

BENCHMARK_MAIN();
