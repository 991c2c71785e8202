#pragma once

// What the tests that open the real main frame in the test process share:
// their own per-user and runtime folders, a pump until a condition holds,
// a statistics counter's value and a file's bytes.

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/statistics/statistics_value.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace qv_test {

// The process's per-user (XDG_CONFIG_HOME) and runtime (XDG_RUNTIME_DIR)
// folders, made once, before the first main frame reads them. The profile
// points the page validation at port 1 of the loopback, where nothing
// listens: no test asks the public service.
inline temp_dir& MainFrameFolders() {
  static temp_dir* dir = [] {
    auto* made = new temp_dir;
    ::mkdir(made->file("config").c_str(), 0700);
    ::mkdir(made->file("config/Quenvar").c_str(), 0700);
    std::ofstream(made->file("config/Quenvar/profile.ini"), std::ios::binary)
        << "[Settings/WebTool]\nValidatorAddress=http://127.0.0.1:1\n";
    ::mkdir(made->file("run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", made->file("run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", made->file("config").c_str(), 1);
    return made;
  }();
  return *dir;
}

// Runs the application's events until the condition holds or the bound ends.
inline bool Pump(const std::function<bool()>& condition,
                 std::chrono::milliseconds bound = std::chrono::milliseconds(20000)) {
  return wx_pump_until(condition, bound);
}

// A statistics counter's value, 0 while it has none.
inline int Counted(const char16_t* name) {
  const tools::module_wstring text = qvengine::get_statistics_value(name);
  return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qv_test
