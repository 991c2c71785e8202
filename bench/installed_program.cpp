/*
 * Starts the Quenvar program as a child process on a configuration of its own in a temporary
 * folder, and works it from outside with xdotool. The constructor prepares the folders, settings
 * and environment and starts the program; wait_for_main_window must then succeed before anything
 * is clicked or typed, since it finds the window the input is aimed at. Where to click comes from
 * a layout report, a text file that is read afresh at each look. Beside this stand helpers that
 * read a process's processor time and children from /proc and make a long sample page body.
 */
#include "bench/installed_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/controls/control_ids.h"
#include "tests/support/window_capture.h"

namespace qv_bench {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string, which cpu_ticks turns into -1, children_of
// into an empty list and find_in_layout into an empty rectangle.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The condition is tested before the time, so it is tried at least once, and once more after the
// last sleep.
bool wait_until(const std::function<bool()>& done, Clock::duration bound, Clock::duration step) {
  const Clock::time_point until = Clock::now() + bound;
  while (!done()) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

long long cpu_ticks(pid_t pid) {
  const std::string text = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The name stands in parentheses and may itself hold spaces and ")", so fields are counted from
  // the last ")". In "7 (a) b) S 1" the rest starts at "S", field 3.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // After the name: the state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::istringstream list(
      read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

bool xdo(const std::vector<std::string>& args) {
  qv_test::child_process child("/usr/bin/xdotool", args);
  return child.wait_for_exit(30s) && child.exit_code() == 0;
}

// Makes 100 sections of 99 paragraphs, 9900 in all. Ids are unique: paragraph 5 of section 2 is
// p205, and no id ends in 99.
std::string paragraph_sections() {
  std::string body;
  for (int section = 0; section < 100; ++section) {
    body += "<div class=\"section\">";
    for (int p = 0; p < 99; ++p)
      body += "<p id=\"p" + std::to_string(section * 100 + p) + "\">paragraph " + std::to_string(p) + "</p>";
    body += "</div>";
  }
  return body;
}

rect find_in_layout(const std::string& report, const std::string& kind, int id, const std::string& caption) {
  std::istringstream lines(read_file(report));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string k, c;
    int i = 0;
    rect r;
    if (!(in >> k >> i >> r.x >> r.y >> r.width >> r.height)) continue;
    std::getline(in >> std::ws, c);
    // A caption, when given, decides alone and id is ignored. Entries with an empty rectangle are
    // passed over, so a later match can still be found.
    if (k == kind && (caption.empty() ? i == id : c == caption) && !r.empty()) return r;
  }
  return rect();
}

installed_program::installed_program(const std::string& homePage, int lastWorkspace,
                                     const std::string& validatorAddress) {
  // Parents come before their subfolders, as mkdir makes one level at a time.
  for (const char* folder : {"run", "config", "config/Quenvar", "tmp"})
    ::mkdir(dir_.file(folder).c_str(), 0700);
  std::ofstream(dir_.file("config/Quenvar/config.ini"))
      << "Version=1\nHomePage=" << homePage << "\nStartup=0\nLastWorkspace=" << lastWorkspace << "\n";
  std::ofstream(dir_.file("config/Quenvar/profile.ini"))
      << "[Settings/WebTool]\nValidatorAddress=" << validatorAddress << "\n";
  ::setenv("XDG_RUNTIME_DIR", dir_.file("run").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
  ::setenv("TMPDIR", dir_.file("tmp").c_str(), 1);
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  ::setenv("QV_LAYOUT_REPORT", report().c_str(), 1);
  // The settings and variables have to be in place by now, because the program gets its
  // environment at its start; unsetting two of them afterwards affects only this process and what
  // it starts later.
  program_ = std::make_unique<qv_test::child_process>(std::string(QV_OUTPUT_DIR) + "/Quenvar",
                                                      std::vector<std::string>{});
  ::unsetenv("TMPDIR");
  ::unsetenv("QV_LAYOUT_REPORT");
}

installed_program::~installed_program() {
  // With no window found nothing asks the program to close, so it gets the 60 seconds to end by
  // itself and is then killed.
  if (window_ != 0) qv_test::request_close(window_);
  if (!program_->wait_for_exit(60s)) program_->kill();
}

pid_t installed_program::pid() const {
  return program_->pid();
}

bool installed_program::wait_for_main_window(Clock::duration bound) {
  return wait_until(
      [&] {
        // The title must match exactly, so the window is found only while it shows an untitled
        // page.
        for (unsigned long w : qv_test::client_windows_of(pid()))
          if (qv_test::is_viewable(w) && qv_test::window_title(w) == "Untitled - Quenvar") window_ = w;
        return window_ != 0;
      },
      bound);
}

bool installed_program::activate() {
  return xdo({"windowactivate", "--sync", id()});
}

bool installed_program::click_when_shown(const std::string& kind, int id, const std::string& caption) {
  rect r;
  if (!wait_until([&] { return !(r = find_in_layout(report(), kind, id, caption)).empty(); }, 60s))
    return false;
  // Clicks at mid-width, a third of the way down: x 10, y 20, 200 by 24 gives (110, 28).
  return activate() && xdo({"mousemove", "--window", this->id(), std::to_string(r.x + r.width / 2),
                            std::to_string(r.y + std::max(1, r.height / 3)), "click", "1"});
}

// Looks for the field once, without waiting. The click lands a quarter of the way in but at most
// 80 pixels (width 200 gives 50, width 600 gives 80); the old text is then cleared, and no Return
// follows the address.
bool installed_program::type_address(const std::string& url) {
  const rect field = find_in_layout(report(), "control", ID_ADDRESS_BAR);
  return !field.empty() && activate() &&
         xdo({"mousemove", "--window", id(), std::to_string(field.x + std::min(field.width / 4, 80)),
              std::to_string(field.y + field.height / 2), "click", "1"}) &&
         xdo({"key", "--clearmodifiers", "ctrl+a", "BackSpace"}) && xdo({"type", "--delay", "2", url});
}

}  // namespace qv_bench
