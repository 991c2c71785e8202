#pragma once

// A large style sheet for the benchmarks of the rule tree and the web tool:
// rules of four declarations on `.cN > a:hover`, every twentieth group of
// three rules inside an @media block, until the text holds at least bytes.
//
//   const std::string text = qv_bench::rule_sheet(1u << 20);

#include <cstddef>
#include <string>
#include <utility>

namespace qv_bench {

// start opens the sheet (rules of the benchmark's own), then the generated
// rules follow.
inline std::string rule_sheet(std::size_t bytes, std::string start = std::string()) {
  std::string text = std::move(start);
  int n = 0;
  while (text.size() < bytes) {
    const bool media = n % 20 == 0;
    if (media) text += "@media screen and (min-width: " + std::to_string(n) + "px) {\n";
    for (int i = 0; i < (media ? 3 : 1); ++i, ++n) {
      text += (media ? "  " : "") + std::string(".c") + std::to_string(n) + " > a:hover { color: #" +
              std::to_string(100000 + n % 800000) + "; margin: 1px 2px; padding: " + std::to_string(n % 30) +
              "px; display: block }\n";
    }
    if (media) text += "}\n";
  }
  return text;
}

}  // namespace qv_bench
