// Agreement report of the document engine's computed style with WebKit's
// getComputedStyle, on the committed fixture pages (tests/halcyne/css/
// fixtures/pages: Bootstrap and jQuery UI pages and one hand-written page
// per area), loaded into the real WebKit plugin through plugrun and into a
// halcyne::HalcyneBrowser as the agreement test does
// (tests/halcyne/css/webkit_agreement.h).
//
// Prints, for every longhand of the property table, claimed or not, the
// share of elements whose computed value under "screen" equals WebKit's,
// then each disagreement (page, element route, property, both texts), and
// the selectors whose matches differ from document.querySelectorAll's.
// Custom properties are claimed: each element's (those getComputedStyle
// enumerates, with their values) count as one value, named
// "custom properties" in the table.
// A claimed property counts only the values it claims (absolute lengths for
// sizes, margins, paddings and insets). The goal is 100% for every claimed
// property; the agreement test fails on any claimed disagreement.
//
// Run by `make bench` on a private X display (scripts/run-benchmarks.sh runs
// the benchmarks declared DISPLAY under scripts/with-display.sh); not a test.
// Arguments, when given, name the pages to compare (as below the fixture
// folder: pages/computed.html), in place of all of them; those that begin
// with "-" are the benchmark runner's flags (--benchmark_min_time=...) and
// are ignored. Exits 1 when it compared no element at all (WebKit did not
// start, or no page named could be compared: a name that is no fixture
// page is not compared), 0 otherwise: the disagreements are the report's
// content, not a failure of the run.

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/halcyne/css/webkit_agreement.h"

namespace {

struct Tally {
  std::size_t compared = 0, agreed = 0;         // every value
  std::size_t claimed = 0, claimed_agreed = 0;  // the claimed ones
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> pages;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') pages.emplace_back(argv[i]);
  if (pages.empty()) pages = qv_css_agreement::fixture_pages();
  qv_css_agreement::WebKitAgreement run;
  std::string error;
  if (!run.start(error)) {
    std::printf("The agreement report could not start: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> not_compared;
  std::map<std::string, Tally> tallies;
  std::vector<std::string> properties;
  std::vector<std::string> disagreements;
  std::vector<std::string> selector_differences;
  std::size_t elements = 0, selectors = 0;
  Tally custom;
  for (const std::string& page : pages) {
    // The server answers any other name with its "not found" page, which
    // both engines would render and agree on.
    if (!std::ifstream(std::string(QV_TEST_SOURCE_DIR) + "/halcyne/css/fixtures/" + page)) {
      std::printf("%s: not compared: no such fixture page\n", page.c_str());
      not_compared.push_back(page);
      continue;
    }
    const qv_css_agreement::PageResult result = run.run(page);
    if (!result.error.empty()) {
      std::printf("%s: not compared: %s\n", page.c_str(), result.error.c_str());
      not_compared.push_back(page);
      continue;
    }
    if (properties.empty()) properties = result.properties;
    for (const auto& s : result.selectors) {
      ++selectors;
      if (s.our_valid == s.their_valid && s.ours == s.theirs) continue;
      selector_differences.push_back(page + "  " + s.text);
    }
    for (const auto& row : result.elements) {
      ++elements;
      const bool custom_same = row.our_custom == row.their_custom;
      ++custom.compared;
      ++custom.claimed;
      custom.agreed += custom_same ? 1 : 0;
      custom.claimed_agreed += custom_same ? 1 : 0;
      if (!custom_same) {
        auto lines = [](std::string text) {
          for (char& c : text)
            if (c == '\x01') c = '\n';
          return text;
        };
        disagreements.push_back(page + "  " + row.route + "  custom properties (claimed)\n    engine:\n" +
                                lines(row.our_custom) + "\n    WebKit:\n" + lines(row.their_custom));
      }
      for (std::size_t p = 0; p < result.properties.size(); ++p) {
        Tally& t = tallies[result.properties[p]];
        const bool same = row.ours[p] == row.theirs[p];
        ++t.compared;
        t.agreed += same ? 1 : 0;
        if (row.compared[p]) {
          ++t.claimed;
          t.claimed_agreed += same ? 1 : 0;
        }
        if (!same)
          disagreements.push_back(page + "  " + row.route + "  " + result.properties[p] +
                                  (row.compared[p] ? " (claimed)" : "") + "\n    engine: \"" + row.ours[p] +
                                  "\"\n    WebKit: \"" + row.theirs[p] + "\"");
      }
    }
  }
  run.stop();

  std::printf("Computed style against WebKit: %zu elements on %zu pages, %zu selectors\n", elements,
              pages.size() - not_compared.size(), selectors);
  for (const std::string& page : not_compared) std::printf("not compared: %s\n", page.c_str());
  std::printf("\n");
  std::printf("%-32s %8s %10s %12s\n", "property", "claimed", "all values", "claimed values");
  std::size_t claimed_properties = 0, all = 0, all_agreed = 0, unclaimed = 0, unclaimed_agreed = 0;
  std::size_t claimed_values = 0, claimed_values_agreed = 0;
  for (const std::string& name : properties) {
    const Tally& t = tallies[name];
    const css::detail::PropertyInfo* info =
        css::detail::find_property(tools::windows::utf8_to_utf16(name).c_str());
    const bool claimed = info && info->claim != css::detail::Claim::none;
    claimed_properties += claimed ? 1 : 0;
    all += t.compared;
    all_agreed += t.agreed;
    claimed_values += t.claimed;
    claimed_values_agreed += t.claimed_agreed;
    unclaimed += t.compared - t.claimed;
    unclaimed_agreed += t.agreed - t.claimed_agreed;
    auto percent = [](std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 100.0; };
    char claimed_text[32] = "-";
    if (claimed)
      std::snprintf(claimed_text, sizeof claimed_text, "%.1f%%", percent(t.claimed_agreed, t.claimed));
    std::printf("%-32s %8s %9.1f%% %12s\n", name.c_str(), claimed ? "yes" : "no",
                percent(t.agreed, t.compared), claimed_text);
  }
  auto percent = [](std::size_t part, std::size_t whole) { return whole ? 100.0 * part / whole : 100.0; };
  std::printf("%-32s %8s %9.1f%% %11.1f%%\n", "custom properties", "yes",
              percent(custom.agreed, custom.compared), percent(custom.claimed_agreed, custom.claimed));
  claimed_values += custom.claimed;
  claimed_values_agreed += custom.claimed_agreed;
  all += custom.compared;
  all_agreed += custom.agreed;
  std::printf("\nclaimed properties: %zu of %zu longhands\n", claimed_properties, properties.size());
  std::printf("claimed values agreeing: %zu of %zu (%.2f%%)\n", claimed_values_agreed, claimed_values,
              percent(claimed_values_agreed, claimed_values));
  std::printf("values not claimed agreeing: %zu of %zu (%.2f%%)\n", unclaimed_agreed, unclaimed,
              percent(unclaimed_agreed, unclaimed));
  std::printf("all values agreeing: %zu of %zu (%.2f%%)\n", all_agreed, all, percent(all_agreed, all));
  std::printf("selectors matching otherwise than querySelectorAll: %zu\n", selector_differences.size());
  for (const std::string& s : selector_differences) std::printf("  %s\n", s.c_str());
  std::printf("\nDisagreements (%zu):\n", disagreements.size());
  for (const std::string& d : disagreements) std::printf("%s\n", d.c_str());
  if (elements == 0) {
    std::printf("The agreement report compared no element.\n");
    return 1;
  }
  return 0;
}
