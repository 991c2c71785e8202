#pragma once

// The real program of the installed layout (real engines only) for the
// benchmarks that drive it as a user does, on the display they run on: a
// folder of its own for its settings and runtime files, its geometry
// report (QV_LAYOUT_REPORT) to find its controls, and xdotool to press
// them; with the process helpers those benchmarks share.
//
//   qv_bench::installed_program program(server.url("/home"), 0, server.url("/validator"));
//   if (!program.wait_for_main_window(120s)) ...;
//   program.click_when_shown("button", 0, "WebKit");
//   program.type_address(server.url("/big"));
//   qv_bench::xdo({"key", "Return"});

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace qv_bench {

using Clock = std::chrono::steady_clock;

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// Polls done every step until it holds; false once bound passed first.
bool wait_until(const std::function<bool()>& done, Clock::duration bound,
                Clock::duration step = std::chrono::milliseconds(20));

// Processor time (user and system) a process has taken, in clock ticks; -1
// once it is gone.
long long cpu_ticks(pid_t pid);

// The processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid);

// xdotool with the arguments; whether it ended well within 30 seconds.
bool xdo(const std::vector<std::string>& args);

// The body of the large pages: 100 sections (class "section") of 99
// paragraphs, each with an id and a text of its own: about 10,000 elements.
std::string paragraph_sections();

// A rectangle; those of the program's geometry report are in the main
// window's client coordinates.
struct rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The first element of a kind in the report with the id, or with the
// caption when one is given; empty when there is none.
rect find_in_layout(const std::string& report, const std::string& kind, int id,
                    const std::string& caption = std::string());

class installed_program {
 public:
  // Started with its home page and the workspace it shows first (0 Design,
  // 1 View); the page validation asks the service at validatorAddress,
  // never the public one.
  installed_program(const std::string& homePage, int lastWorkspace, const std::string& validatorAddress);
  // Asks the main window to close; killed when it has not ended in a minute.
  ~installed_program();
  installed_program(const installed_program&) = delete;
  installed_program& operator=(const installed_program&) = delete;

  pid_t pid() const;
  // The geometry report's file.
  std::string report() const { return dir_.file("layout.txt"); }
  // The main window (0 until found).
  unsigned long window() const { return window_; }

  // Until the main window shows, at most bound.
  bool wait_for_main_window(Clock::duration bound);
  bool activate();
  // A click on the upper part of a reported element (a ribbon button's
  // picture), once the report shows it.
  bool click_when_shown(const std::string& kind, int id, const std::string& caption = std::string());
  // The address typed into the address bar in place of what it held;
  // Enter is left to the caller.
  bool type_address(const std::string& url);

 private:
  std::string id() const { return std::to_string(window_); }

  qv_test::temp_dir dir_;
  std::unique_ptr<qv_test::child_process> program_;
  unsigned long window_ = 0;
};

}  // namespace qv_bench
