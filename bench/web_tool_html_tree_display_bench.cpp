// The HTML tab's element tree (CQVWebToolHtmlMainView::BuildTree over the
// background document) against a bare wxTreeCtrl given the same labels, in
// one run on a display (scripts/with-display.sh).
//
// The page holds 10,000 elements (100 sections of 99 paragraphs with an
// attribute and a text each). The element tree is built from the loaded
// document, its root item opened as after a build, and painted once; the
// bare tree, frozen as the element tree freezes itself, takes the same
// labels with the same nesting and opens the same item, then paints once
// thawed. Times are the user-interface thread's processor
// time: the median of eleven builds of each tree, after one untimed build of
// it (so that both run on memory the process holds already).
//
// Then, with every branch of the element tree open, one page of rows is
// painted with the first row at the top and with the last row at the
// bottom, 50 paints each, in turns of 10.
//
// Reports build and paint against the bare tree (goal: at most 1.2) and a
// page at the end against a page at the top (goal: at most 1.2).
#include <sys/resource.h>
#include <time.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/utl/module_text.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "halcyne/core.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string Page() {
  std::string page = "<!DOCTYPE html><html><head><title>big</title></head><body>";
  for (int section = 0; section < 100; ++section) {
    page += "<div class=\"section\">";
    for (int p = 0; p < 99; ++p) {
      page += "<p id=\"p" + std::to_string(section * 100 + p) + "\">paragraph " + std::to_string(p) + "</p>";
    }
    page += "</div>";
  }
  return page + "</body></html>";
}

// The labels of the element tree with their depth, in pre-order.
struct Label {
  int depth;
  wxString text;
};

struct Setup {
  qv_test::temp_dir engineDir;
  qv_test::temp_dir dir;
  wxFrame* frame = nullptr;
  CQVWebToolController* controller = nullptr;
  std::vector<Label> labels;
};

Setup* g_setup = nullptr;

bool Prepare() {
  g_setup = new Setup;
  const tools::module_wstring folder =
      utl::ToUtf16As<tools::module_wstring>(wxString(g_setup->engineDir.path().string()));
  halcyne::core::initialize_engine({folder, folder});
  std::ofstream(g_setup->dir.file("big.html")) << Page();
  g_setup->frame = new wxFrame(nullptr, wxID_ANY, "documents");
  auto* pane = new CQVWebTool;
  if (!pane->Create(g_setup->frame, nullptr, nullptr)) return false;
  pane->Show(false);
  g_setup->controller = pane->GetController();
  CQVWebToolBackgroundBrowser& background = g_setup->controller->GetBackgroundBrowser();
  background.LoadUri(wxString::FromUTF8("file://" + g_setup->dir.file("big.html")));
  return qv_test::wx_pump_until([&] { return background.loaded != 0; }, std::chrono::seconds(120));
}

void Collect(const CExTreeCtrl& tree, HTREEITEM parent, int depth, std::vector<Label>& labels) {
  for (HTREEITEM item = tree.GetChildItem(parent); item != nullptr; item = tree.GetNextSiblingItem(item)) {
    labels.push_back({depth, tree.GetItemText(item)});
    Collect(tree, item, depth + 1, labels);
  }
}

double g_tree = 0, g_bare = 0, g_top = 0, g_end = 0;

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// One build of the element tree from the document with its first paint;
// with pages, also the pages of rows at the top and at the end.
void ElementTreeRound(benchmark::State& state, bool pages) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "element tree", wxDefaultPosition, wxSize(800, 600));
  auto* view = new CQVWebToolHtmlMainView;
  view->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 600));
  view->SetController(g_setup->controller);
  frame->Show();
  qv_test::wx_pump_pending();
  CExTreeCtrl* tree = view->GetTreeCtrl();
  const long faults = PageFaults();
  const double start = ThreadSeconds();
  view->BuildTree();
  const double built = ThreadSeconds();
  for (HTREEITEM root = tree->GetRootItem(); root != nullptr; root = tree->GetNextSiblingItem(root)) {
    tree->Expand(root, TVE_EXPAND);
  }
  tree->Refresh();
  tree->Update();
  g_tree = ThreadSeconds() - start;
  state.counters["build_ms"] = (built - start) * 1000;
  state.counters["page_faults"] = static_cast<double>(PageFaults() - faults);
  state.counters["items"] = static_cast<double>(tree->GetCount());

  g_setup->labels.clear();
  Collect(*tree, TVI_ROOT, 0, g_setup->labels);

  if (pages) {
    // Every branch open: a page at the top, then at the end.
    std::vector<HTREEITEM> branches;
    for (HTREEITEM root = tree->GetRootItem(); root != nullptr; root = tree->GetNextSiblingItem(root)) {
      branches.push_back(root);
    }
    while (!branches.empty()) {
      HTREEITEM item = branches.back();
      branches.pop_back();
      if (tree->ItemHasChildren(item)) tree->Expand(item, TVE_EXPAND);
      for (HTREEITEM child = tree->GetChildItem(item); child != nullptr;
           child = tree->GetNextSiblingItem(child)) {
        branches.push_back(child);
      }
    }
    // The last row: the last root's last descendant.
    HTREEITEM last = tree->GetRootItem();
    for (HTREEITEM next = last; next != nullptr; next = tree->GetNextSiblingItem(next)) last = next;
    while (tree->ItemHasChildren(last)) {
      for (HTREEITEM child = tree->GetChildItem(last); child != nullptr;
           child = tree->GetNextSiblingItem(child))
        last = child;
    }
    const auto paint = [&](HTREEITEM shown) {
      tree->EnsureVisible(shown);
      tree->Refresh();
      tree->Update();
      const double from = ThreadSeconds();
      for (int i = 0; i < 10; ++i) {
        tree->Refresh();
        tree->Update();
      }
      return ThreadSeconds() - from;
    };
    // Taken in turns, so that the machine's drift falls on both.
    g_top = g_end = 0;
    for (int turn = 0; turn < 5; ++turn) {
      g_top += paint(tree->GetRootItem());
      g_end += paint(last);
    }
    state.counters["end_first_row"] =
        static_cast<double>(tree->GetItems().GetRow(tree->GetFirstVisibleItem()));
  }
  frame->Destroy();
  qv_test::wx_pump_pending();
}

// The same labels into a bare wxTreeCtrl with its first paint.
void BareTreeRound(benchmark::State& state) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bare tree", wxDefaultPosition, wxSize(800, 600));
  auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 600),
                              wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_NO_LINES);
  frame->Show();
  qv_test::wx_pump_pending();
  const long faults = PageFaults();
  const double start = ThreadSeconds();
  tree->Freeze();
  std::vector<wxTreeItemId> parents = {tree->AddRoot("")};
  for (const Label& label : g_setup->labels) {
    parents.resize(label.depth + 1);
    parents.push_back(tree->AppendItem(parents[label.depth], label.text));
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId root = tree->GetFirstChild(parents[0], cookie); root.IsOk();
       root = tree->GetNextChild(parents[0], cookie)) {
    if (tree->ItemHasChildren(root)) tree->Expand(root);
  }
  tree->Thaw();
  tree->Refresh();
  tree->Update();
  g_bare = ThreadSeconds() - start;
  state.counters["page_faults"] = static_cast<double>(PageFaults() - faults);
  frame->Destroy();
  qv_test::wx_pump_pending();
}

// Each tree is built once untimed, then timed over eleven builds, of which
// the median counts: the tree timed first would otherwise pay alone for the
// fresh memory the process takes (the other gets it back from the first's
// freed items) and for its first text drawn, and one build of a few
// milliseconds is at the mercy of the machine's other work.
constexpr int kTimedBuilds = 11;

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void BM_ElementTreeBuildAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    ElementTreeRound(state, false);
    std::vector<double> times;
    for (int i = 0; i < kTimedBuilds; ++i) {
      ElementTreeRound(state, i == kTimedBuilds - 1);
      times.push_back(g_tree);
    }
    g_tree = Median(times);
    state.SetIterationTime(g_tree);
  }
}
BENCHMARK(BM_ElementTreeBuildAndPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareTreeInsertAndPaint(benchmark::State& state) {
  for (auto _ : state) {
    BareTreeRound(state);
    std::vector<double> times;
    for (int i = 0; i < kTimedBuilds; ++i) {
      BareTreeRound(state);
      times.push_back(g_bare);
    }
    g_bare = Median(times);
    state.SetIterationTime(g_bare);
  }
}
BENCHMARK(BM_BareTreeInsertAndPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) {
    std::fprintf(stderr, "needs a display\n");
    return 1;
  }
  if (!Prepare()) {
    std::fprintf(stderr, "the page did not load\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_tree > 0 && g_bare > 0) {
    std::printf(
        "element tree build and first paint against a bare wxTreeCtrl: ratio %.3f (goal at most 1.2)\n",
        g_tree / g_bare);
  }
  if (g_top > 0 && g_end > 0) {
    std::printf("a page of rows at the end against one at the top: ratio %.3f (goal at most 1.2)\n",
                g_end / g_top);
  }
  g_setup->frame->Destroy();
  qv_test::wx_pump_pending();
  return 0;
}
