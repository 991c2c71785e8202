// Reading a validation service's reply of 4 MiB with 10,000 messages that
// carry neither line texts nor kinds (the reply in which a search back from
// every message for them would read to the reply's start each time): the
// message parser against one forward pass that finds every message span of
// the same reply. The ratio printed at the end (parser / forward pass) is
// what to compare between machines; the goal is within 3.

#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "app/webtools/validator_reply.h"

namespace {

const char kOpen[] = "<span class=\"msg\">";
const char kClose[] = "</span>";

const std::string& Reply() {
  static const std::string reply = [] {
    constexpr std::size_t kMessages = 10000;
    constexpr std::size_t kSize = 4u * 1024u * 1024u;
    std::string text =
        "HTTP/1.1 200 OK\r\nX-W3C-Validator-Status: Invalid\r\nX-W3C-Validator-Errors: 10000\r\n"
        "X-W3C-Validator-Warnings: 0\r\n\r\n";
    const std::string frame = std::string("<li>") + kOpen + kClose + "</li>\n";
    const std::size_t words = kSize / kMessages - frame.size();
    std::string message;
    while (message.size() < words) message += "element not allowed here; ";
    message.resize(words);
    for (std::size_t i = 0; i < kMessages; ++i)
      text += std::string("<li>") + kOpen + message + kClose + "</li>\n";
    return text;
  }();
  return reply;
}

void ParseMessages(benchmark::State& state) {
  const std::string& reply = Reply();
  for (auto _ : state) {
    CQVValidatorResult result;
    result.reply = reply;
    ParseValidatorMessages(result);
    if (result.messages.size() != 10000) state.SkipWithError("not every message was read");
    benchmark::DoNotOptimize(result.messages);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}

void FindSpans(benchmark::State& state) {
  const std::string& reply = Reply();
  for (auto _ : state) {
    // The same copy of the reply the parser's record takes.
    std::string text = reply;
    std::size_t spans = 0;
    std::size_t from = 0;
    for (;;) {
      const std::size_t open = text.find(kOpen, from);
      if (open == std::string::npos) break;
      const std::size_t close = text.find(kClose, open);
      if (close == std::string::npos) break;
      ++spans;
      from = close;
    }
    if (spans != 10000) state.SkipWithError("not every span was found");
    benchmark::DoNotOptimize(spans);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}

BENCHMARK(ParseMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(FindSpans)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto parse = times_.find("ParseMessages");
    const auto spans = times_.find("FindSpans");
    if (parse == times_.end() || spans == times_.end() || spans->second <= 0) return;
    std::printf("ratio message parser / forward pass over the spans = %.2f (goal: within 3)\n",
                parse->second / spans->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
