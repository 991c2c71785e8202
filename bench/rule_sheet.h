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

// The sheet a page of paragraphs links (paragraph_page): about 17,500
// rules in 1 MiB, two of three of two declarations and the third of four,
// on `.cN > a` or `.cN a:hover`, every twentieth group of three inside an
// @media block; each rule's class names one of the page's paragraphs.
inline std::string paragraph_sheet(std::size_t bytes) {
  std::string text;
  int n = 0;
  while (text.size() < bytes) {
    const bool media = n % 20 == 0;
    if (media) text += "@media screen and (min-width: " + std::to_string(n) + "px) {\n";
    for (int i = 0; i < (media ? 3 : 1); ++i, ++n) {
      const std::string name = ".c" + std::to_string(n % 10000);
      text += (media ? "  " : "") + name + (n % 2 == 0 ? " > a" : " a:hover") + " { color: #" +
              std::to_string(100000 + n % 800000) + "; padding: " + std::to_string(n % 30) + "px";
      if (n % 3 == 2) text += "; margin: 1px 2px; display: block";
      text += " }\n";
    }
    if (media) text += "}\n";
  }
  return text;
}

// A page of 10,000 elements: 100 sections of 99 paragraphs, each with its
// own id and class and a link, linking the sheet at sheet_href.
inline std::string paragraph_page(const std::string& sheet_href) {
  std::string page =
      "<!DOCTYPE html><html lang=\"en\"><head><title>big</title>"
      "<link rel=\"stylesheet\" href=\"" +
      sheet_href + "\"></head><body>";
  for (int section = 0; section < 100; ++section) {
    page += "<div class=\"section\">";
    for (int p = 0; p < 99; ++p) {
      const int n = section * 100 + p;
      page += "<p id=\"p" + std::to_string(n) + "\" class=\"c" + std::to_string(n) + "\">paragraph <a>" +
              std::to_string(p) + "</a></p>";
    }
    page += "</div>";
  }
  return page + "</body></html>";
}

}  // namespace qv_bench
