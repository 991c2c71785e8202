/*
 * Turns the engine's parameter text into an engine_options value. Each line is split at its first
 * "=", and the key selects the field that its value is converted for. The result starts from the
 * defaults in the struct, so a key that is absent leaves its field as it was, and a repeated key
 * is applied on top of the earlier one.
 */
#include "plugins/testengine/engine_options.h"

#include <cstdlib>

namespace testengine {

namespace {

// Takes the number only when strtol consumes the whole text: "12" gives 12, while an empty text,
// "x" and "12x" give the fallback.
int to_int(const std::string& value, int fallback) {
  char* end = nullptr;
  long result = std::strtol(value.c_str(), &end, 10);
  if (end == value.c_str() || *end != '\0') return fallback;
  return static_cast<int>(result);
}

}  // namespace

engine_options read_engine_options(std::istream& parameters) {
  engine_options options;
  std::string line;
  while (std::getline(parameters, line)) {
    // getline removes only the line feed. A carriage return left in place would make "1\r" differ
    // from "1" in the comparisons below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::size_t eq = line.find('=');
    const std::string key = line.substr(0, eq);
    // Only the first "=" separates, so a path or text may contain more of them: "hold_file=a=b"
    // gives the value "a=b".
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    if (key == "name") {
      options.name = value;
    } else if (key == "short_name") {
      options.short_name = value;
    } else if (key == "mobile") {
      options.mobile = value == "1";
    } else if (key == "hook_click") {
      // Every value other than "none" and "0" counts as 1, the empty one included.
      options.hook_click = value == "none" ? -1 : value == "0" ? 0 : 1;
    } else if (key == "page_size_query") {
      options.page_size_query = value != "0";
    } else if (key == "page_size") {
      const std::size_t comma = value.find(',');
      if (comma != std::string::npos) {
        // Each half falls back on its own: "800,x" sets the width to 800 and keeps the height.
        // Without a comma both stay.
        options.page_width = to_int(value.substr(0, comma), options.page_width);
        options.page_height = to_int(value.substr(comma + 1), options.page_height);
      }
    } else if (key == "ping_miss_limit") {
      options.ping_miss_limit = to_int(value, options.ping_miss_limit);
    } else if (key == "delay_ms") {
      options.delay_ms = to_int(value, 0);
    } else if (key == "never_ready") {
      options.never_ready = value == "1";
    } else if (key == "no_answer") {
      options.no_answer = value == "1";
    } else if (key == "inject_answer") {
      options.inject_answer.assign(value.begin(), value.end());
    } else if (key == "inject_fail") {
      options.inject_fail = to_int(value, 0);
    } else if (key == "ie_version") {
      char* end = nullptr;
      const float version = std::strtof(value.c_str(), &end);
      if (end != value.c_str() && *end == '\0') options.ie_version = version;
    } else if (key == "complete_after_injections") {
      options.complete_after_injections = to_int(value, 0);
    } else if (key == "wait_for_document") {
      options.wait_for_document = value == "1";
    } else if (key == "fail_init") {
      // The key alone switches the failure on, so "fail_init=0" also fails, with the text "0".
      options.fail_init = true;
      options.fail_text = value;
    } else if (key == "hang") {
      options.hang = value;
    } else if (key == "hang_ms") {
      options.hang_ms = to_int(value, options.hang_ms);
    } else if (key == "crash") {
      options.crash = value;
    } else if (key == "hold_file") {
      options.hold_file = value;
    } else if (key == "pageless") {
      options.pageless = value;
    } else if (key == "late_completion") {
      options.late_completion = value;
    } else if (key == "unnumbered") {
      options.unnumbered = value == "1";
    } else if (key == "journal_file") {
      options.journal_file = value;
    } else if (key == "throw") {
      options.throw_in = value;
    }
  }
  return options;
}

}  // namespace testengine
