// One committed property edit in the CSS tab's rule tree until WebKit's
// computed style shows it, against the same sheet text sent by a bare
// script to a bare WebKit browser through the engine library (on a
// display: run through scripts/with-display.sh).
//
// One world for every run, as the workspace CSS benchmark makes it: a View
// workspace in a frame of this process with three engines, each in its own
// plugrun (WebKit and two test engines), and a bare browser per engine
// below it; all show the same page from a server on 127.0.0.1. The tree
// shows a sheet of the page's address read from a text of 10 KiB or 1 MiB
// holding #one's width among other rules.
//
// Each iteration opens the width's edit and types a new width (untimed),
// then times the commit (the model, the undo command, the sheet's whole
// text to every engine of the workspace) and WebKit's answer to a script
// that reads the computed width, checked to be the new one. In the same
// iteration the bare WebKit browser gets the sheet's text as it then
// stands: the package built from the text, Browser::UpdateCss and the same
// script through BrowserContent::run_script_and_wait, checked likewise.
//
// Printed: both times per sheet size and their ratio (goal: within 1.3 for
// 10 KiB; 1 MiB reported).

#include <benchmark/benchmark.h>

#include <wx/frame.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "app/controls/resource_images.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/run_javascript_sync.h"
#include "bench/engine_world.h"
#include "engine/browser_content.h"
#include "engine/css_package.h"
#include "halcyne/css/css_style_sheet.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kIterations = 20;

const char16_t kScript[] = u"return getComputedStyle(document.getElementById(\"one\")).width;";

// The tree without usage counting (the statistics are not started here).
class Tree : public CQVWebToolCssTreeView {
 public:
  void OnCssChanged() override {}
};

using World = qv_bench::css_world;
using Bare = qv_bench::bare_browser;

World* g_world = nullptr;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A sheet of about bytes: #one's width first, then rules that match
// nothing.
std::string MakeSheet(std::size_t bytes) {
  std::string text = "#one { width: 100px; color: rgb(0, 128, 0) }\n";
  for (int n = 0; text.size() < bytes; ++n) {
    text += ".c" + std::to_string(n) + " > a:hover { color: #" + std::to_string(100000 + n % 800000) +
            "; margin: 1px 2px; padding: " + std::to_string(n % 30) + "px; display: block }\n";
  }
  return text;
}

std::map<long, std::pair<double, double>> g_results;  // bytes -> (tree ms, bare ms)

void BM_TreeEdit(benchmark::State& state) {
  if (g_world == nullptr || !g_world->ok) return state.SkipWithError("no engines");
  const std::size_t bytes = static_cast<std::size_t>(state.range(0));
  auto sheet = css::CssStyleSheet::create(
      css::CssStyleSheetAddress(tools::windows::utf8_to_utf16(g_world->server.url("/site.css"))),
      utl::ToUtf16As<tools::module_wstring>(wxString::FromUTF8(MakeSheet(bytes))));
  auto* frame = new wxFrame(g_world->frame, wxID_ANY, "tree", wxPoint(800, 0), wxSize(380, 300));
  auto* tree = new Tree();
  tree->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(380, 300));
  frame->Show();
  tree->ShowStyleSheet(sheet.get());
  const HTREEITEM width = tree->PropertyItemAt(0, 0);
  CQVBrowserViewBase* webkitView = nullptr;
  for (CQVBrowserViewBase* view : g_world->workspace->GetBrowserViews()) {
    if (qv_test::narrow(GetBrowserEngine(view->GetEngineIndex())->browser_name()) == g_world->webkitName)
      webkitView = view;
  }
  Bare& bare = g_world->bare[g_world->webkitName];
  double treeSeconds = 0, bareSeconds = 0;
  int px = 100;
  for (auto _ : state) {
    px = px >= 400 ? 101 : px + 1;
    const std::string expected = std::to_string(px) + "px";
    tree->BeginEdit(width);
    tree->GetTreeCtrl()->GetEditControl()->ChangeValue(wxString::Format("width:%dpx", px));
    Clock::time_point start = Clock::now();
    tree->CommitEdit();
    const std::string answer = qv_test::narrow(RunJavaScriptSync(webkitView->GetBrowser(), kScript));
    const double seconds = Seconds(Clock::now() - start);
    if (answer != expected) return state.SkipWithError(("the workspace's WebKit answered " + answer).c_str());
    state.SetIterationTime(seconds);
    treeSeconds += seconds;

    const tools::module_wstring text = sheet->content_as_string(false);
    start = Clock::now();
    bare.browser.UpdateCss(css::prepare_update_css(sheet->address(), text));
    const std::string bareAnswer = qv_test::narrow(bare.browser.GetContent()->run_script_and_wait(kScript));
    bareSeconds += Seconds(Clock::now() - start);
    if (bareAnswer != expected)
      return state.SkipWithError(("the bare WebKit answered " + bareAnswer).c_str());
    qv_test::wx_pump_pending();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bareSeconds * 1000 / n;
  g_results[static_cast<long>(bytes)] = {treeSeconds * 1000 / n, bareSeconds * 1000 / n};
  tree->ShowStyleSheet(nullptr);
  frame->Destroy();
  qv_test::wx_pump_pending();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SetResourceFolder(QV_OUTPUT_DIR "/data");
  g_world = new World;
  g_world->ok = qv_bench::set_up_css_world(*g_world);
  if (!g_world->ok)
    std::fprintf(stderr, "the engines did not start (a display and both plugins are needed)\n");
  benchmark::RegisterBenchmark("BM_TreeEdit", BM_TreeEdit)
      ->Arg(10 << 10)
      ->Arg(1 << 20)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(kIterations);
  benchmark::RunSpecifiedBenchmarks();
  for (const auto& [bytes, times] : g_results) {
    std::printf(
        "%ld KiB sheet: committed edit to WebKit's computed style %.3f ms, bare WebKit %.3f ms: ratio "
        "%.3f%s\n",
        bytes >> 10, times.first, times.second, times.first / times.second,
        bytes == (10 << 10) ? " (goal: within 1.3)" : "");
  }
  benchmark::Shutdown();
  qv_bench::tear_down_css_world(*g_world);
  return 0;
}
