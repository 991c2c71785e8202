// The CSS tab's rule tree over a style sheet of 1 MiB, in one run on a
// display (scripts/with-display.sh).
//
//   - show: CQVWebToolCssTreeView::ShowStyleSheet of the sheet with its
//     first paint, against a bare wxTreeCtrl (on GTK the generic tree)
//     given the same labels (each rule, its declarations, the add item,
//     the closing and the blank item), filled frozen with every rule
//     expanded, then painted (goal: at most 1.0);
//   - undo: 1,000 property edits spread over the sheet undone with the
//     tree's history, against making the same edits forward with
//     ApplyProperty (goal: at most 1.5). No engines: both send the sheet's
//     text to none.
// Times are the user-interface thread's processor time, so the waits for
// the display's frames, equal for both, do not hide the work.
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/controls/gdi_helpers.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "bench/display_bench.h"
#include "bench/rule_sheet.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "tests/support/wx_app.h"

namespace {

constexpr std::size_t kSheetBytes = 1 << 20;
constexpr int kEdits = 1000;

std::string MakeSheet() {
  return qv_bench::rule_sheet(kSheetBytes);
}

std::shared_ptr<css::CssStyleSheet> Parse(const std::string& text) {
  return css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://127.0.0.1/big.css"),
                                    utl::ToUtf16As<tools::module_wstring>(wxString::FromUTF8(text)));
}

std::map<std::string, double> g_results;

bool Ready(benchmark::State& state) {
  return qv_bench::start_display(state) && qv_bench::start_statistics(state);
}

wxFrame* ShownFrame() {
  return qv_bench::shown_frame("css tree bench", 420, 700);
}

// A rule tree filling a frame of its own, shown.
CQVWebToolCssTreeView* ShownView(wxFrame* frame) {
  auto* view = new CQVWebToolCssTreeView();
  view->Create(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
  return view;
}

void ShowSheet(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string text = MakeSheet();
  double seconds = 0;
  unsigned items = 0;
  for (auto _ : state) {
    auto sheet = Parse(text);
    wxFrame* frame = ShownFrame();
    CQVWebToolCssTreeView* view = ShownView(frame);
    qv_bench::paint_frame(frame);
    const double start = qv_bench::thread_seconds();
    view->ShowStyleSheet(sheet.get());
    qv_bench::paint_frame(view->GetTreeCtrl());
    seconds += qv_bench::thread_seconds() - start;
    items = view->GetTreeCtrl()->GetCount();
    view->ShowStyleSheet(nullptr);
    frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  state.counters["show_paint_ms"] = seconds / static_cast<double>(state.iterations()) * 1000;
  state.counters["items"] = items;
  g_results["show"] = seconds / static_cast<double>(state.iterations());
}

// The labels the rule tree shows for the sheet, as a bare tree takes them.
void BareSheet(benchmark::State& state) {
  if (!Ready(state)) return;
  auto sheet = Parse(MakeSheet());
  struct Rule {
    wxString label;
    std::vector<wxString> properties;
  };
  std::vector<Rule> rules;
  std::function<void(css::CssEntity*)> walk = [&](css::CssEntity* container) {
    for (const auto& child : container->as_container()->children()) {
      if (css::CssRule* rule = child->as_rule()) {
        Rule r{utl::ToWxString(rule->selector_text()) + " {", {}};
        for (const auto& p : rule->children()) {
          r.properties.push_back(CQVCssTreeView::FormatPropertyLabel(
              utl::ToWxString(p->as_property()->name()), utl::ToWxString(p->as_property()->value()), false));
        }
        rules.push_back(std::move(r));
      } else if (child->as_container() != nullptr) {
        walk(child.get());
      }
    }
  };
  walk(sheet.get());
  double seconds = 0;
  for (auto _ : state) {
    wxFrame* frame = ShownFrame();
    const double start = qv_bench::thread_seconds();
    auto* tree = new wxGenericTreeCtrl(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize(),
                                       wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HIDE_ROOT);
    tree->SetFont(MakePointFont(80, "Courier New"));
    // Filled and expanded frozen, as the rule tree fills itself and as a
    // careful user of the control fills it: unfrozen, each expansion lays
    // out every item shown so far.
    tree->Freeze();
    const wxTreeItemId root = tree->AddRoot("sheet");
    for (const Rule& rule : rules) {
      const wxTreeItemId item = tree->AppendItem(root, rule.label);
      for (const wxString& property : rule.properties) tree->AppendItem(item, property);
      tree->AppendItem(item, wxString());
      tree->Expand(item);
      tree->AppendItem(root, "}");
      tree->AppendItem(root, wxString());
    }
    tree->Thaw();
    wxTreeItemIdValue cookie;
    tree->EnsureVisible(tree->GetFirstChild(root, cookie));
    qv_bench::paint_frame(tree);
    seconds += qv_bench::thread_seconds() - start;
    frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  state.counters["show_paint_ms"] = seconds / static_cast<double>(state.iterations()) * 1000;
  g_results["bare show"] = seconds / static_cast<double>(state.iterations());
}

// The property items edited: spread evenly over the sheet's rules.
std::vector<HTREEITEM> EditedItems(CQVCssTreeView* view, int rules) {
  std::vector<HTREEITEM> items;
  for (int i = 0; i < kEdits; ++i) items.push_back(view->PropertyItemAt(i * (rules / kEdits), i % 4));
  return items;
}

int RuleCount(CQVCssTreeView* view) {
  int rules = 0;
  for (HTREEITEM at = view->GetTreeCtrl()->GetChildItem(TVI_ROOT); at != nullptr;
       at = view->GetTreeCtrl()->GetNextSiblingItem(at)) {
    ++rules;
  }
  return rules / 3;
}

void Forward(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string text = MakeSheet();
  double seconds = 0;
  for (auto _ : state) {
    auto sheet = Parse(text);
    wxFrame* frame = ShownFrame();
    CQVWebToolCssTreeView* view = ShownView(frame);
    view->ShowStyleSheet(sheet.get());
    const std::vector<HTREEITEM> items = EditedItems(view, RuleCount(view));
    const double start = qv_bench::thread_seconds();
    for (HTREEITEM item : items) view->ApplyProperty(item, "width", "3px");
    seconds += qv_bench::thread_seconds() - start;
    view->ShowStyleSheet(nullptr);
    frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  state.counters["edits_ms"] = seconds / static_cast<double>(state.iterations()) * 1000;
  g_results["forward"] = seconds / static_cast<double>(state.iterations());
}

void Undo(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string text = MakeSheet();
  double seconds = 0;
  int undone = 0;
  for (auto _ : state) {
    auto sheet = Parse(text);
    wxFrame* frame = ShownFrame();
    CQVWebToolCssTreeView* view = ShownView(frame);
    view->ShowStyleSheet(sheet.get());
    // The edits made as the user makes them: each an edit opened, typed
    // and committed, one command each.
    for (HTREEITEM item : EditedItems(view, RuleCount(view))) {
      view->BeginEdit(item);
      view->GetTreeCtrl()->GetEditControl()->ChangeValue("width:3px");
      view->CommitEdit();
    }
    const double start = qv_bench::thread_seconds();
    while (view->CanUndo()) {
      view->Undo();
      ++undone;
    }
    seconds += qv_bench::thread_seconds() - start;
    view->ShowStyleSheet(nullptr);
    frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  state.counters["undo_ms"] = seconds / static_cast<double>(state.iterations()) * 1000;
  state.counters["undone"] = undone / static_cast<double>(state.iterations());
  g_results["undo"] = seconds / static_cast<double>(state.iterations());
}

BENCHMARK(ShowSheet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareSheet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Forward)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Undo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_results.count("show") != 0 && g_results.count("bare show") != 0)
    std::printf("1 MiB sheet: show+paint ratio %.2f (goal at most 1.0)\n",
                g_results["show"] / g_results["bare show"]);
  if (g_results.count("undo") != 0 && g_results.count("forward") != 0)
    std::printf("1,000 property edits: undo / forward ratio %.2f (goal at most 1.5)\n",
                g_results["undo"] / g_results["forward"]);
  return 0;
}
