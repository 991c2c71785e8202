// Reading the installed data/lang.dat: the plain parse of its text, and the
// whole load of the file with three companion files merged in (reading,
// text-mode rules, UTF-8 decoding, parsing, listing the folder, merging).
// The ratio printed at the end (load with companions / plain parse) is what
// to compare between machines.

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "charset/data_node.h"
#include "charset/utf_text.h"
#include "tests/support/temp_dir.h"

namespace {

// QV_OUTPUT_DIR must be a string literal, since it is joined to the rest of the path at compile
// time.
const std::string kInstalled = QV_OUTPUT_DIR "/data/lang.dat";

// Binary mode keeps line ends as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reading and decoding happen before the loop, so an iteration covers only readText and the
// release of its result.
void parseLangDat(benchmark::State& state) {
  const std::string bytes = fileBytes(kInstalled);
  const tools::module_u16string text = tools::detail::utf8ToUtf16(bytes);
  for (auto _ : state) {
    auto root = tools::DataNode::readText(text);
    benchmark::DoNotOptimize(root.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The folder lives until the function returns, because each iteration loads from it again.
void loadWithThreeCompanions(benchmark::State& state) {
  qv_test::temp_dir dir;
  const std::string bytes = fileBytes(kInstalled);
  // Each temporary stream closes at the end of its statement, so the files are completely written
  // before the first load.
  std::ofstream(dir.file("lang.dat"), std::ios::binary) << bytes;
  // The companions differ in form: this one has lang+ and lang- nodes at the top level, lang2.dat
  // puts + and - on keys inside a node, and lang3.dat has a plain list and an area+ nested in
  // areas.
  std::ofstream(dir.file("lang1.dat"))
      << "// A country the main file lacks, and a changed one.\n"
         "lang+ { windows-id = 230; iso-code = MU; area-code = 18; country-name = \"Mauritius\";\n"
         "        charsets = windows-1252, ISO-8859-1; }\n"
         "lang- { windows-id = 1; iso-code = BB; }\n";
  std::ofstream(dir.file("lang2.dat"))
      << "charset-aliases { windows-1250+ = \"x-central-european\"; ISO-8859-1- = l1; }\n"
         "human-readable-charsets { GB18030 = \"Chinese (GB18030)\"; }\n";
  std::ofstream(dir.file("lang3.dat"))
      << "universal-charsets = UTF-8, US-ASCII;\n"
         "areas { area+ { area-code = 20; default-name = \"Antarctica\"; charsets = UTF-8; } }\n";
  const tools::module_u16string path = tools::detail::utf8ToUtf16(dir.file("lang.dat"));
  for (auto _ : state) {
    auto root = tools::DataNode::loadWithCompanions(path);
    benchmark::DoNotOptimize(root.get());
  }
  // Only the main file's size is counted, without the companions, which gives the same base as in
  // parseLangDat.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The function names become the reported names that printRatio looks up.
BENCHMARK(parseLangDat);
BENCHMARK(loadWithThreeCompanions);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatio() const {
    auto parse = times_.find("parseLangDat");
    auto load = times_.find("loadWithThreeCompanions");
    // Without both times, for example after filtering, no ratio is printed.
    if (parse == times_.end() || load == times_.end() || parse->second <= 0) return;
    std::printf("ratio load with three companions / plain parse = %.2f\n", load->second / parse->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The times are filled in while the benchmarks run, so this has to come after them.
  reporter.printRatio();
  benchmark::Shutdown();
  return 0;
}
