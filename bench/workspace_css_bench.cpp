// A live CSS change in the View workspace against the same change on one
// engine alone through the engine library (on a display: run through
// scripts/with-display.sh).
//
// One world for every run: a View workspace in a frame of this process with
// three engines, each in its own plugrun (WebKit and two test engines,
// Alpha and Beta), and below it one bare browser per engine made by its
// provider (WebKit's of the size of its view in the workspace, whose tab is
// shown); all show the same page from a server on 127.0.0.1 started here. Each iteration changes the page's
// sheet to a text with a new width of <p id="one"> (its route is the same in the test engines' fixed page),
// then asks for that element's box model (the page script's
// getBoxModelStr), which WebKit answers only after it applied the change.
//
// BM_LiveCss, one iteration: the workspace's change
// (UpdateWorkspaceStyleSheet, then the script sent to every engine of the
// workspace through its browser-view list, CQVBrowserViewList::RunJavaScript,
// until the last answer), which is the iteration's time; then, in the same
// iteration so that both sides meet the same load of the machine, the
// change on each bare browser alone (Browser::UpdateCss with the package the
// same builder makes, then the same script through the engine library,
// BrowserContent::run_script_and_wait, until its answer), kept as the
// counters <engine>_alone_ms. Only changes and answers are timed; the
// events the engines sent meanwhile are handled after each iteration. Every
// answer is checked: WebKit's must show the new width.
//
// Printed at the end: the workspace's time, the slowest engine alone, their
// ratio and the added milliseconds. Goal: ratio within 1.3.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/utl/module_text.h"
#include "app/workspaces/browser_view_list.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_css.h"
#include "bench/engine_world.h"
#include "engine/browser_content.h"
#include "engine/css_package.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr CQVWorkspaceKey kKey = qv_bench::css_world::kKey;
constexpr int kIterations = 100;

const char16_t kScript[] = u"return _QV.css.getBoxModelStr(\"/html:0/body:1/div:1/p:0\");";
const wxString kScriptText = "return _QV.css.getBoxModelStr(\"/html:0/body:1/div:1/p:0\");";

using World = qv_bench::css_world;
using Bare = qv_bench::bare_browser;

World* g_world = nullptr;
int g_width = 100;
double g_workspaceMs = 0;
std::map<std::string, double> g_bareMs;

std::string SheetAddress() {
  return g_world->server.url("/site.css");
}

// The next width's sheet text, and the size WebKit must then answer.
std::wstring NextSheet(std::string& size) {
  g_width = g_width == 300 ? 100 : g_width + 100;
  size = "size: " + std::to_string(g_width) + " ";
  return L"#one { width: " + std::to_wstring(g_width) + L"px; color: rgb(0, 128, 0) }";
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One change in the workspace: the seconds until every engine answered the
// script sent after it; negative with a reason in error when an engine did
// not answer, or WebKit's answer does not show the change.
double WorkspaceChange(const css::CssStyleSheetAddress& sheet, std::string& error) {
  CQVBrowserViewList& browsers = GetViewLists(kKey)->browserViews;
  const wxString webkit = wxString::FromUTF8(g_world->webkitName);
  std::string size;
  const std::wstring text = NextSheet(size);
  std::vector<CQVEngineAnswer> answers;
  const Clock::time_point start = Clock::now();
  UpdateWorkspaceStyleSheet(sheet, text.c_str());
  browsers.RunJavaScript(kScriptText, "All", answers);
  const double seconds = Seconds(Clock::now() - start);
  if (answers.size() != 3) {
    error = "an engine of the workspace did not answer";
    return -1;
  }
  for (const CQVEngineAnswer& answer : answers) {
    if (answer.browserName == webkit && (answer.failed || !answer.text.StartsWith(size))) {
      error = "the workspace's WebKit answered " + answer.text.ToStdString();
      return -1;
    }
  }
  return seconds;
}

// The same change on one bare browser through the engine library.
double BareChange(Bare& bare, const css::CssStyleSheetAddress& sheet, std::string& error) {
  std::string size;
  const std::wstring text = NextSheet(size);
  const Clock::time_point start = Clock::now();
  bare.browser.UpdateCss(
      css::prepare_update_css(sheet, utl::ToUtf16As<tools::module_wstring>(wxString(text))));
  const tools::module_wstring answer = bare.browser.GetContent()->run_script_and_wait(kScript);
  const double seconds = Seconds(Clock::now() - start);
  if (answer.empty() || (bare.webkit && qv_test::narrow(answer).rfind(size, 0) != 0)) {
    error = "a bare browser answered \"" + qv_test::narrow(answer) + "\"";
    return -1;
  }
  return seconds;
}

// The iteration time is the workspace's; each engine alone is measured in
// the same iteration, right after it, so that both sides see the same load
// of the machine.
void BM_LiveCss(benchmark::State& state) {
  if (g_world == nullptr || !g_world->ok) return state.SkipWithError("no engines");
  const css::CssStyleSheetAddress sheet(tools::windows::utf8_to_utf16(SheetAddress()));
  double workspace = 0;
  std::map<std::string, double> alone;
  std::string error;
  for (auto _ : state) {
    const double seconds = WorkspaceChange(sheet, error);
    if (seconds < 0) return state.SkipWithError(error.c_str());
    state.SetIterationTime(seconds);
    workspace += seconds;
    for (auto& [engine, bare] : g_world->bare) {
      const double bareSeconds = BareChange(bare, sheet, error);
      if (bareSeconds < 0) return state.SkipWithError(error.c_str());
      alone[engine] += bareSeconds;
    }
    // The engines' reports of the meantime, untimed.
    qv_test::wx_pump_pending();
  }
  const double n = static_cast<double>(state.iterations());
  g_workspaceMs = workspace * 1000.0 / n;
  for (const auto& [engine, seconds] : alone) {
    g_bareMs[engine] = seconds * 1000.0 / n;
    state.counters[engine.substr(0, engine.find(' ')) + "_alone_ms"] = g_bareMs[engine];
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  g_world = new World;
  g_world->ok = qv_bench::set_up_css_world(*g_world);
  if (!g_world->ok)
    std::fprintf(stderr, "the engines did not start (a display and both plugins are needed)\n");
  benchmark::RegisterBenchmark("BM_LiveCss", BM_LiveCss)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kIterations);
  benchmark::RunSpecifiedBenchmarks();
  std::string slowest;
  for (const auto& [engine, ms] : g_bareMs)
    if (slowest.empty() || ms > g_bareMs[slowest]) slowest = engine;
  if (!slowest.empty() && g_workspaceMs > 0) {
    const double alone = g_bareMs[slowest];
    std::printf(
        "live CSS change in the workspace %.3f ms, %s alone %.3f ms: ratio %.3f, added %.3f ms (goal: ratio "
        "within 1.3)\n",
        g_workspaceMs, slowest.c_str(), alone, g_workspaceMs / alone, g_workspaceMs - alone);
  }
  benchmark::Shutdown();
  qv_bench::tear_down_css_world(*g_world);
  return 0;
}
