// The owner-drawn tree (CExTreeCtrl) against a bare wxTreeCtrl (on GTK the
// generic tree), in one run on a display (scripts/with-display.sh).
//
// Both trees hold the same items nested like an HTML page's elements, every
// branch expanded; the owner-drawn one gives each item a record of three
// segments, a suffix and a link, the bare one only the label. Two things
// are timed for each:
//   - fill plus first paint: inserting the items and expanding every
//     branch with the tree frozen (as a careful user of either control
//     fills it), bringing the first row into view and painting the window;
//   - scrolling: from the top to the bottom a page at a time, each page
//     painted before the next scroll.
// Each paint is the window's next frame, waited for, and the paint events
// are counted (one per page shows every page was painted). Times are the
// user-interface thread's processor time, so the waits for the display's
// frames, equal for both, do not hide the work.
//
// Reports the times, the ratios owner-drawn / bare for 10,000 items (goal:
// at most 1.0 in both), the figures for 100,000 items, and the heap bytes
// per item: with the records, and the tree's own (labels only).
#include <malloc.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>  // on GTK the generic tree: wxGenericTreeCtrl

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/controls/ex_tree_ctrl.h"
#include "app/controls/gdi_helpers.h"
#include "bench/display_bench.h"
#include "tests/support/wx_app.h"

namespace {

// One element of the page: its label's three segments, its nesting level
// (parents come before their children, depth first).
struct Element {
  int level;
  std::string tag, attributes, rest;
};

class Page {
 public:
  // A page of `count` elements: html, a head with a few children, and a
  // body of blocks nested up to ten levels, each element holding 0 to 3
  // children.
  explicit Page(int count) : count_(count) {
    elements_.push_back({0, "<html", " lang=", "\"en\">"});
    elements_.push_back({1, "<head", "", ">"});
    elements_.push_back({2, "<title", "", ">"});
    elements_.push_back({2, "<link", " rel=", "\"stylesheet\">"});
    elements_.push_back({1, "<body", " class=", "\"page\">"});
    while (Room()) {
      Add(2);
      Grow(3);
    }
  }
  const std::vector<Element>& Elements() const { return elements_; }

 private:
  bool Room() const { return static_cast<int>(elements_.size()) < count_; }
  unsigned Next() {
    seed_ = seed_ * 1103515245u + 12345u;
    return (seed_ >> 16) & 0x7FFF;
  }
  void Add(int level) {
    static const char* const kTags[] = {"div", "p", "span", "a", "ul", "li", "section", "img", "td", "em"};
    elements_.push_back({level, std::string("<") + kTags[Next() % 10],
                         " class=", "\"c" + std::to_string(elements_.size()) + "\">"});
  }
  // The children of the element just added, one level up.
  void Grow(int level) {
    if (level > 10) return;
    const unsigned children = Next() % 4;
    for (unsigned i = 0; i < children && Room(); ++i) {
      Add(level);
      Grow(level + 1);
    }
  }

  int count_;
  std::uint32_t seed_ = 12345;
  std::vector<Element> elements_;
};

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// The results of the runs, printed together at the end.
std::map<std::string, double> g_results;

// A frame of the size of an inspector pane, with the tree in it.
wxFrame* NewFrame() {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "tree bench", wxPoint(0, 0), wxSize(420, 700));
  return frame;
}

void ShowAndSettle(wxFrame* frame) {
  frame->Show();
  qv_test::wx_pump_until([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(10));
  qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(100));
}

class PaintCounter : public wxEventFilter {
 public:
  PaintCounter() { wxEvtHandler::AddFilter(this); }
  ~PaintCounter() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_PAINT) ++paints;
    return Event_Skip;
  }
  int paints = 0;
};

void OwnerDrawn(benchmark::State& state) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) {
    state.SkipWithError("no display");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  const bool records = state.range(1) != 0;
  const std::vector<Element> page = Page(count).Elements();
  double fill = 0, scroll = 0, bytes = 0;
  int paints = 0, pages = 0;
  for (auto _ : state) {
    wxFrame* frame = NewFrame();
    ShowAndSettle(frame);
    PaintCounter counter;
    const std::size_t heapBefore = HeapInUse();
    double start = qv_bench::thread_seconds();
    auto* tree = new CExTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
    tree->SetFont(MakePointFont(80, "Courier New"));
    tree->Freeze();
    std::vector<HTREEITEM> parents(12, TVI_ROOT);
    std::vector<HTREEITEM> items;
    for (const Element& element : page) {
      HTREEITEM item = nullptr;
      if (records) {
        item = tree->InsertSegmentedItem(
            {{element.tag, 0x00800000}, {element.attributes, 0x00000080}, {element.rest, 0x00008000}},
            parents[element.level], false);
        tree->SetItemSuffix(item, "</>", -1);
        tree->SetItemLink(item, "site.css (line 12)");
      } else {
        item = tree->InsertItem(element.tag + element.attributes + element.rest, parents[element.level]);
      }
      parents[element.level + 1] = item;
      items.push_back(item);
    }
    for (HTREEITEM item : items) {
      if (tree->ItemHasChildren(item)) tree->Expand(item, TVE_EXPAND);
    }
    tree->Thaw();
    tree->EnsureVisible(tree->GetRootItem());
    qv_bench::paint_frame(tree);
    fill += qv_bench::thread_seconds() - start;
    bytes += static_cast<double>(HeapInUse() - heapBefore) / count;

    start = qv_bench::thread_seconds();
    while (tree->GetVisibleRowsEnd() < tree->GetRowCount()) {
      const std::size_t first = tree->GetVisibleRowsBegin();
      tree->ScrollRowPages(1);
      qv_bench::paint_frame(tree);
      ++pages;
      if (tree->GetVisibleRowsBegin() == first) break;
    }
    scroll += qv_bench::thread_seconds() - start;
    paints += counter.paints;
    frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fill_paint_ms"] = fill / n * 1000;
  state.counters["scroll_ms"] = scroll / n * 1000;
  state.counters["bytes_per_item"] = bytes / n;
  state.counters["pages"] = pages / n;
  state.counters["paints"] = paints / n;
  if (records) {
    g_results["owner fill " + std::to_string(count)] = fill / n;
    g_results["owner scroll " + std::to_string(count)] = scroll / n;
    g_results["owner bytes " + std::to_string(count)] = bytes / n;
  }
}

void Bare(benchmark::State& state) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) {
    state.SkipWithError("no display");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  const std::vector<Element> page = Page(count).Elements();
  double fill = 0, scroll = 0, bytes = 0;
  int paints = 0, pages = 0;
  for (auto _ : state) {
    wxFrame* frame = NewFrame();
    ShowAndSettle(frame);
    PaintCounter counter;
    const std::size_t heapBefore = HeapInUse();
    double start = qv_bench::thread_seconds();
    auto* tree = new wxGenericTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(),
                                       wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HIDE_ROOT);
    tree->SetFont(MakePointFont(80, "Courier New"));
    // Filled and expanded frozen, as a careful user of the control fills
    // it: unfrozen, each expansion lays out every item shown so far.
    tree->Freeze();
    std::vector<wxTreeItemId> parents(12);
    parents[0] = tree->AddRoot("root");
    std::vector<wxTreeItemId> items;
    for (const Element& element : page) {
      wxTreeItemId item =
          tree->AppendItem(parents[element.level], element.tag + element.attributes + element.rest);
      parents[element.level + 1] = item;
      items.push_back(item);
    }
    for (const wxTreeItemId& item : items) {
      if (tree->ItemHasChildren(item)) tree->Expand(item);
    }
    tree->Thaw();
    wxTreeItemIdValue cookie;
    tree->EnsureVisible(tree->GetFirstChild(parents[0], cookie));
    qv_bench::paint_frame(tree);
    fill += qv_bench::thread_seconds() - start;
    bytes += static_cast<double>(HeapInUse() - heapBefore) / count;

    start = qv_bench::thread_seconds();
    int unitX = 1, unitY = 1;
    tree->GetScrollPixelsPerUnit(&unitX, &unitY);
    const int pageUnits = std::max(1, tree->GetClientSize().y / std::max(1, unitY));
    for (;;) {
      int x = 0, y = 0;
      tree->GetViewStart(&x, &y);
      tree->Scroll(x, y + pageUnits);
      qv_bench::paint_frame(tree);
      int after = 0;
      tree->GetViewStart(&x, &after);
      if (after == y) break;
      ++pages;
    }
    scroll += qv_bench::thread_seconds() - start;
    paints += counter.paints;
    frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fill_paint_ms"] = fill / n * 1000;
  state.counters["scroll_ms"] = scroll / n * 1000;
  state.counters["bytes_per_item"] = bytes / n;
  state.counters["pages"] = pages / n;
  state.counters["paints"] = paints / n;
  g_results["bare fill " + std::to_string(count)] = fill / n;
  g_results["bare scroll " + std::to_string(count)] = scroll / n;
  g_results["bare bytes " + std::to_string(count)] = bytes / n;
}

// Arguments: the items, and whether each has its record (1) or only its
// label (0, the tree's own memory). The bare tree runs with 10,000 items
// only: each of its paints walks every open item, so scrolling through
// 100,000 a page at a time takes minutes.
BENCHMARK(OwnerDrawn)->Args({10000, 1})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Bare)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OwnerDrawn)->Args({100000, 1})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OwnerDrawn)->Args({100000, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int count : {10000}) {
    const std::string n = std::to_string(count);
    if (g_results.count("owner fill " + n) == 0 || g_results.count("bare fill " + n) == 0) continue;
    std::printf(
        "%d items against a bare wxTreeCtrl: fill+paint ratio %.2f, scroll ratio %.2f (goal at most 1.0 in "
        "both), bytes per item %.0f (bare %.0f)\n",
        count, g_results["owner fill " + n] / g_results["bare fill " + n],
        g_results["owner scroll " + n] / g_results["bare scroll " + n], g_results["owner bytes " + n],
        g_results["bare bytes " + n]);
  }
  return 0;
}
