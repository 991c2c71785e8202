// Parsing a 1 MiB page and building its element tree, against the HTML5
// parser's bare parse of the same text, measured in the same run. The
// counter "ratio_per_tree" is (tree build time) / (bare parse time x trees
// built); the goal is at most 2.

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <string>

#include "halcyne/html/tree_set_builder.h"

namespace {

// The size is tested before an item and not inside one, so the page holds whole items and ends a
// little over 1 MiB. With conditional set, the extra blocks count towards that size too, so
// somewhat fewer items fit.
std::string make_page(bool conditional) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Bench</title>\n"
      "<style>body { margin: 0 } .item { color: #333 }</style></head><body>\n";
  int i = 0;
  while (page.size() < (1u << 20)) {
    page += "<div class=\"item row-" + std::to_string(i % 7) + "\" id=\"item" + std::to_string(i) +
            "\" data-index=\"" + std::to_string(i) + "\">\n";
    page += "  <h2><a href=\"/articles/" + std::to_string(i) + "\">Article number " + std::to_string(i) +
            "</a></h2>\n";
    page +=
        "  <p>Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit &amp; sed do eiusmod "
        "tempor incididunt ut labore et dolore magna aliqua. Grüße, café.</p>\n";
    page += "  <ul><li>one</li><li>two</li><li><span>three</span></li></ul>\n";
    page += "  <!-- item " + std::to_string(i) + " -->\n";
    // Items 0, 50, 100 and so on carry one block hidden in a comment and one between two bare
    // declarations, so both forms of conditional markup recur all through the page.
    if (conditional && i % 50 == 0)
      page +=
          "  <!--[if lt IE 9]><p class=\"old\">Old engine</p><![endif]-->\n"
          "  <![if !IE]><p class=\"new\">Other engines</p><![endif]>\n";
    page += "</div>\n";
    ++i;
  }
  page +=
      "<script>var done = true; for (var k = 0; k < 10; k++) { done = !done; }</script>\n</body></html>\n";
  return page;
}

class Target : public html::ConditionTargetBase {
 public:
  explicit Target(float version) : version_(version) {}
  // Answers two names; for another it returns false and leaves *value as it was. A target made
  // with 7.0f gives 7 for "IE".
  bool evaluate(const tools::module_wstring& name, float* value) override {
    if (name == u"supports_ie_conditional_comments") {
      *value = 1.0f;
      return true;
    }
    if (name == u"IE") {
      *value = version_;
      return true;
    }
    return false;
  }

 private:
  float version_;
};

// Freeing the parser's output falls inside the measured time, so the baseline is parse plus free.
double bare_parse_seconds(const std::string& page) {
  auto start = std::chrono::steady_clock::now();
  GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
  gumbo_destroy_output(&kGumboDefaultOptions, output);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration does one bare parse, with the benchmark's timer paused, and one build. Both sums
// thus cover the same number of runs, and their quotient needs no iteration count.
void run(benchmark::State& state, const std::string& page,
         const std::vector<html::ConditionTarget>& targets) {
  double bare = 0.0, built = 0.0;
  std::size_t trees = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bare += bare_parse_seconds(page);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    auto set = html::detail::build_tree_set(page, targets, html::detail::TreeSetOptions());
    // Added up before set goes out of scope: freeing the trees is not in built, though it does
    // count in the benchmark's own time.
    built += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Taken from the set and not from targets, which is empty for BM_TreeOneTarget and would make
    // the ratio divide by zero.
    trees = set->trees.size();
    benchmark::DoNotOptimize(set);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["trees"] = static_cast<double>(trees);
  // For example, bare 0.1 s and built 0.45 s with 3 trees give 0.45 / (0.1 x 3) = 1.5.
  state.counters["ratio_per_tree"] = built / (bare * static_cast<double>(trees));
}

void BM_GumboBareParse(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the page is built once.
  static const std::string page = make_page(false);
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GumboBareParse)->Unit(benchmark::kMillisecond);

void BM_TreeOneTarget(benchmark::State& state) {
  static const std::string page = make_page(false);
  run(state, page, {});
}
BENCHMARK(BM_TreeOneTarget)->Unit(benchmark::kMillisecond);

void BM_TreesForConditionTargets(benchmark::State& state) {
  static const std::string page = make_page(true);
  // The page's "lt IE 9" holds for 7 and 8 but not for 10, so the targets do not all agree on its
  // conditions.
  std::vector<html::ConditionTarget> targets{html::ConditionTarget::make(boost::make_shared<Target>(7.0f)),
                                             html::ConditionTarget::make(boost::make_shared<Target>(8.0f)),
                                             html::ConditionTarget::make(boost::make_shared<Target>(10.0f))};
  run(state, page, targets);
}
BENCHMARK(BM_TreesForConditionTargets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
