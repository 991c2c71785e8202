// The CSS tab as a user meets it with a large sheet, in one run on a display
// (scripts/with-display.sh): a 10,000-element page linking a 1 MiB sheet of
// about 17,500 rules loaded into the web tool pane, shown on the HTML tab.
//
//   - click: the CSS tab chosen in its tab control (the page change a
//     click makes), until the rule tree's first rows are drawn (wall
//     time; goal: at most 0.3 s), against a bare wxTreeCtrl (on GTK the
//     generic tree) made, given the same rows and drawn;
//   - idle after: the program's processor time (every thread) in the 5 s
//     after the first rows, in quarters of a second, and how long after the
//     first rows the last quarter busier than a tenth of a core ended
//     (goal: at most 1 s);
//   - text mode: the mode's button pressed until the editor is drawn, and
//     pressed again until the rule tree is drawn (wall time each; goal: at
//     most 0.3 s each).
//
// The idle watch runs the program's own event loop. Every figure is printed
// against its goal at the end.
#include <sys/resource.h>
#include <time.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/controls/ex_tree_ctrl.h"
#include "app/controls/gdi_helpers.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_edit_view.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "bench/display_bench.h"
#include "bench/rule_sheet.h"
#include "halcyne/core.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

constexpr std::size_t kSheetBytes = 1 << 20;
constexpr double kIdleWatchSeconds = 5.0;
constexpr double kQuarter = 0.25;
// A quarter using less than this share of a core counts as idle.
constexpr double kIdleShare = 0.1;

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string Sheet() {
  return qv_bench::paragraph_sheet(kSheetBytes);
}

std::string Page() {
  return qv_bench::paragraph_page("big.css");
}

// Whether a window painted since the last look.
struct PaintWatch {
  explicit PaintWatch(wxWindow* window) : window(window) {
    window->Bind(wxEVT_PAINT, &PaintWatch::OnPaint, this);
  }
  ~PaintWatch() { window->Unbind(wxEVT_PAINT, &PaintWatch::OnPaint, this); }
  void OnPaint(wxPaintEvent& event) {
    painted = true;
    event.Skip();
  }
  wxWindow* window;
  bool painted = false;
};

// From now until check holds with a paint of window seen, the events
// handled as they come; the wall time taken, or -1 after 60 s.
double UntilDrawn(wxWindow* window, const std::function<void()>& act, const std::function<bool()>& check) {
  PaintWatch watch(window);
  const double start = WallSeconds();
  act();
  const bool done =
      qv_test::wx_pump_until([&] { return watch.painted && check(); }, std::chrono::seconds(60));
  return done ? WallSeconds() - start : -1;
}

// The program's own event loop for that long: idle events come only after
// other events, as in the program, not at every turn of the tests' pump.
void RunLoopFor(double seconds) {
  wxEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
  timer.StartOnce(static_cast<int>(seconds * 1000));
  loop.Run();
}

struct Figures {
  double click = -1, bare = -1, busyAfter = -1, cpu5 = -1, textIn = -1, textOut = -1;
  unsigned rows = 0;
};

Figures g_figures;

struct Setup {
  qv_test::temp_dir engineDir;
  qv_test::temp_dir dir;
  wxFrame* frame = nullptr;
  CQVWebTool* pane = nullptr;
  CQVWebToolController* controller = nullptr;
};

bool Load(Setup& setup) {
  const tools::module_wstring folder =
      utl::ToUtf16As<tools::module_wstring>(wxString(setup.engineDir.path().string()));
  halcyne::core::initialize_engine({folder, folder});
  std::ofstream(setup.dir.file("big.html")) << Page();
  std::ofstream(setup.dir.file("big.css")) << Sheet();
  setup.frame = new wxFrame(nullptr, wxID_ANY, "css tab", wxPoint(0, 0), wxSize(900, 700));
  setup.pane = new CQVWebTool;
  if (!setup.pane->Create(setup.frame, nullptr, nullptr)) return false;
  setup.pane->SetSize(setup.frame->GetClientSize());
  setup.frame->Show();
  qv_test::wx_pump_until([&] { return setup.frame->IsShownOnScreen(); }, std::chrono::seconds(10));
  setup.controller = setup.pane->GetController();
  CQVWebToolBackgroundBrowser& background = setup.controller->GetBackgroundBrowser();
  setup.controller->Navigate(wxString::FromUTF8("file://" + setup.dir.file("big.html")));
  if (!qv_test::wx_pump_until([&] { return background.loaded != 0; }, std::chrono::seconds(180)))
    return false;
  if (setup.controller->treeBuilt == 0) setup.controller->BuildTools();
  setup.pane->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  // Settled on the HTML tab, as a user finds the pane before the click.
  qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(500));
  return true;
}

void ClickAndIdle(Setup& setup) {
  CQVWebToolTabbedView* tabs = setup.pane->GetTabbedView();
  CQVWebToolCssFrame* css = tabs->GetCssFrame();
  CExTreeCtrl* tree = css->GetTreeView()->GetTreeCtrl();
  g_figures.click = UntilDrawn(
      tree, [&] { tabs->SetActiveTab(CQVWebToolTabbedView::kCssTab); },
      [&] { return tree->IsShownOnScreen() && tree->GetCount() > 0; });
  g_figures.rows = tree->GetCount();

  // The program's processor time, quarter by quarter.
  const double from = ProcessSeconds();
  double last = from;
  double busyUntil = 0;
  for (double at = kQuarter; at <= kIdleWatchSeconds + 1e-9; at += kQuarter) {
    RunLoopFor(kQuarter);
    const double now = ProcessSeconds();
    if (now - last > kIdleShare * kQuarter) busyUntil = at;
    last = now;
  }
  g_figures.cpu5 = last - from;
  g_figures.busyAfter = busyUntil;
}

void TextMode(Setup& setup) {
  CQVWebToolCssFrame* css = setup.pane->GetTabbedView()->GetCssFrame();
  wxWindow* editor = css->GetEditView()->GetRichEditCtrl();
  CExTreeCtrl* tree = css->GetTreeView()->GetTreeCtrl();
  const auto press = [css] {
    wxCommandEvent command(wxEVT_MENU, ID_WEBTOOL_CSS_EDIT_MODE);
    css->GetEventHandler()->ProcessEvent(command);
  };
  g_figures.textIn =
      UntilDrawn(editor, press, [&] { return css->IsTextMode() && editor->IsShownOnScreen(); });
  qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(500));
  g_figures.textOut = UntilDrawn(
      tree, press, [&] { return !css->IsTextMode() && tree->IsShownOnScreen() && tree->GetCount() > 0; });
}

// The rule tree's labels, as a bare tree takes them.
struct Row {
  int depth;
  wxString text;
};

void Collect(const CExTreeCtrl& tree, HTREEITEM parent, int depth, std::vector<Row>& rows) {
  for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item)) {
    rows.push_back({depth, tree.GetItemText(item)});
    Collect(tree, item, depth + 1, rows);
  }
}

// The same rows made in a bare tree control beside the pane, until drawn:
// filled frozen, every rule open, as a careful user of the control fills it.
void BareTree(const std::vector<Row>& rows) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bare tree", wxPoint(0, 0), wxSize(900, 700));
  frame->Show();
  qv_test::wx_pump_until([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(10));
  qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(200));
  wxGenericTreeCtrl* tree = nullptr;
  g_figures.bare = UntilDrawn(
      frame,
      [&] {
        tree = new wxGenericTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(),
                                     wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HIDE_ROOT);
        tree->SetFont(MakePointFont(80, "Courier New"));
        tree->Freeze();
        std::vector<wxTreeItemId> parents = {tree->AddRoot("sheet")};
        for (const Row& row : rows) {
          parents.resize(static_cast<std::size_t>(row.depth) + 1);
          parents.push_back(tree->AppendItem(parents[static_cast<std::size_t>(row.depth)], row.text));
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parents[0], cookie); item.IsOk();
             item = tree->GetNextChild(parents[0], cookie)) {
          if (tree->ItemHasChildren(item)) tree->Expand(item);
        }
        tree->Thaw();
        tree->Refresh();
      },
      [] { return true; });
  // The frame's paint is seen first; the tree's own follows at once.
  qv_bench::paint_frame(tree);
  frame->Destroy();
  qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(100));
}

void BM_CssTabLargeSheet(benchmark::State& state) {
  if (!qv_bench::start_display(state) || !qv_bench::start_statistics(state)) return;
  for (auto _ : state) {
    Setup setup;
    if (!Load(setup)) {
      state.SkipWithError("the page did not load");
      return;
    }
    ClickAndIdle(setup);
    TextMode(setup);
    std::vector<Row> rows;
    Collect(*setup.pane->GetTabbedView()->GetCssFrame()->GetTreeView()->GetTreeCtrl(), TVI_ROOT, 0, rows);
    BareTree(rows);
    setup.frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(100));
  }
  state.counters["click_ms"] = g_figures.click * 1000;
  state.counters["bare_ms"] = g_figures.bare * 1000;
  state.counters["busy_after_ms"] = g_figures.busyAfter * 1000;
  state.counters["cpu_5s_ms"] = g_figures.cpu5 * 1000;
  state.counters["text_in_ms"] = g_figures.textIn * 1000;
  state.counters["text_out_ms"] = g_figures.textOut * 1000;
  state.counters["rows"] = g_figures.rows;
}
BENCHMARK(BM_CssTabLargeSheet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* Verdict(double seconds, double goal) {
  return seconds >= 0 && seconds <= goal ? "met" : "NOT met";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const Figures& f = g_figures;
  if (f.click < 0) {
    std::printf("CSS tab with a 1 MiB sheet: the first rows were not drawn\n");
    return 1;
  }
  std::printf(
      "CSS tab with a 1 MiB sheet (%u rows): click to first rows %.3f s (goal at most 0.3 s: %s); "
      "a bare tree control with the same rows %.3f s\n",
      f.rows, f.click, Verdict(f.click, 0.3), f.bare);
  std::printf(
      "CSS tab with a 1 MiB sheet: busy until %.2f s after the first rows (goal at most 1 s: %s); "
      "processor time in the 5 s after %.3f s\n",
      f.busyAfter, Verdict(f.busyAfter, 1.0), f.cpu5);
  std::printf(
      "CSS tab with a 1 MiB sheet: text mode on %.3f s, off %.3f s (goal at most 0.3 s each: %s, %s)\n",
      f.textIn, f.textOut, Verdict(f.textIn, 0.3), Verdict(f.textOut, 0.3));
  return 0;
}
