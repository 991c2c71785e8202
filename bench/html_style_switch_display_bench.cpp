// A property switched in the inspector's Style tab, in one run on a display
// (scripts/with-display.sh).
//
// The background document shows a page whose style sheet of 1 MiB holds,
// among rules that match nothing, rules for the inspected paragraph and for
// the two elements around it (so the tab shows the paragraph's own rules
// and two "Inherited from" groups). The Style tab shows the paragraph.
//
//   - update: a property switched in the model by hand (not timed), then
//     the Style tab told of its change (CQVWebToolHtmlStyleView::
//     OnCssChanged: the element's new summary asked for, the tree brought
//     in line with it, the change counted) until the tree is updated, 20
//     properties, each switched off and on again, ten times over;
//   - summary: the same switches, then the document engine's summary of
//     the paragraph alone (CssElementStyle::get_summary), in turn with the
//     update;
//   - switch: the same switches made by clicking the property's icon, as
//     the user does, until the tree is painted again: the model switched,
//     the sheet's whole text built for the workspace (the engines get the
//     sheet, not the declaration), the tab's update as above and the paint;
//   - package: the sheet's text built for the workspace alone
//     (css::prepare_update_css of the property).
// Goal: update / summary at most 1.5; the switch and the package are
// reported beside it. No workspace is current: the sheet's text goes to no
// engine. Times are the user-interface thread's processor time.
#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/utl/module_text.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "bench/display_bench.h"
#include "engine/css_package.h"
#include "halcyne/css/css_manipulator.h"
#include "halcyne/html/html_node.h"
#include "tests/app/webtools/document_engine_suite.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

constexpr std::size_t kSheetBytes = 1 << 20;
constexpr int kSwitches = 20;
// Rounds of the update against the summary: each switches every property
// once (off, then on in the next round).
constexpr int kRounds = 20;

// Rules of four declarations that match nothing; every hundredth rule is
// one of the paragraph's (non-inherited properties and a colour), of its
// parent or of its grandparent (a colour and a font size, which inherit).
std::string MakePage() {
  std::string sheet;
  for (int n = 0; sheet.size() < kSheetBytes; ++n) {
    switch (n % 100 == 0 ? (n / 100) % 3 : 3) {
      case 0:
        sheet += "p.t { margin-left: " + std::to_string(n % 50) + "px; color: #" +
                 std::to_string(100000 + n % 800000) + "; padding: 1px; width: " + std::to_string(n % 70) +
                 "px }\n";
        break;
      case 1:
        sheet += ".mid { color: #" + std::to_string(100000 + n % 800000) +
                 "; font-size: " + std::to_string(8 + n % 9) + "px; margin: 0 }\n";
        break;
      case 2:
        sheet += "#outer { color: #" + std::to_string(100000 + n % 800000) + "; line-height: 1." +
                 std::to_string(n % 9) + " }\n";
        break;
      default:
        sheet += ".c" + std::to_string(n) + " > a:hover { color: #" + std::to_string(100000 + n % 800000) +
                 "; margin: 1px 2px; padding: " + std::to_string(n % 30) + "px; display: block }\n";
    }
  }
  return "<html><head><style>\n" + sheet +
         "</style></head><body><div id=\"outer\"><div class=\"mid\"><p id=\"t\" class=\"t\">x</p></div></div>"
         "</body></html>";
}

// The style view with its icon click reachable.
class ClickableView : public CQVWebToolHtmlStyleView {
 public:
  using CQVCssTreeView::OnItemIconClick;
};

// The web tool over the loaded page, the Style tab showing the paragraph.
struct StyleTab {
  qv_test::temp_dir dir;
  wxFrame* frame = nullptr;
  CQVWebToolController* controller = nullptr;
  CQVWebToolHtmlStyleView* view = nullptr;
  const html::HtmlNode* paragraph = nullptr;
  // The paragraph's own property items, as the tab shows them.
  std::vector<HTREEITEM> properties;
  bool ok = false;
};

StyleTab* g_tab = nullptr;
std::map<std::string, double> g_results;

const html::HtmlNode* FindById(const html::HtmlNode* node, const std::u16string& id) {
  if (node == nullptr) return nullptr;
  const tools::module_wstring* value = node->attribute(u"id");
  if (value != nullptr && std::u16string(value->begin(), value->end()) == id) return node;
  for (const html::HtmlNode* child : node->children())
    if (const html::HtmlNode* found = FindById(child, id)) return found;
  return nullptr;
}

StyleTab* OpenStyleTab() {
  auto* tab = new StyleTab;
  std::ofstream(tab->dir.file("page.html")) << MakePage();
  tab->frame = qv_bench::shown_frame("style tab bench", 800, 700);
  auto* pane = new CQVWebTool;
  if (!pane->Create(tab->frame, nullptr, nullptr)) return tab;
  tab->frame->SendSizeEvent();
  tab->controller = pane->GetController();
  CQVWebToolBackgroundBrowser& background = tab->controller->GetBackgroundBrowser();
  background.LoadUri(wxString::FromUTF8("file://" + tab->dir.file("page.html")));
  if (!qv_test::wx_pump_until([&] { return background.loaded != 0; }, std::chrono::seconds(120))) return tab;
  qv_test::wx_pump_pending();
  CQVHtmlInspector& inspector = tab->controller->GetHtmlInspector();
  inspector.m_strMediaFilter = "screen";
  tab->view = inspector.m_pStyleView;
  tab->paragraph = FindById(background.GetHtmlTree(html::UniversalConditionTarget), u"t");
  if (tab->view == nullptr || tab->paragraph == nullptr) return tab;
  inspector.SetInspectedNode(tab->paragraph);
  tab->view->RefreshStyle();
  // The paragraph's own group: the rules before the first heading.
  CExTreeCtrl* tree = tab->view->m_pTree;
  for (HTREEITEM root = tree->GetRootItem(); root != nullptr; root = tree->GetNextSiblingItem(root)) {
    if (tab->view->KindOf(root) == CQVCssTreeView::kKindRule) {
      for (HTREEITEM child = tree->GetChildItem(root); child != nullptr;
           child = tree->GetNextSiblingItem(child))
        if (tab->view->KindOf(child) == CQVCssTreeView::kKindProperty) tab->properties.push_back(child);
    } else if (!tree->GetItemText(root).empty() && tree->GetItemText(root) != "}") {
      break;
    }
  }
  tab->ok = tab->properties.size() >= static_cast<std::size_t>(kSwitches);
  return tab;
}

bool Ready(benchmark::State& state) {
  if (!qv_bench::start_display(state)) return false;
  static const bool engine = qv_test::start_document_engine(true);
  if (!engine) {
    state.SkipWithError("no engine library");
    return false;
  }
  if (g_tab == nullptr) g_tab = OpenStyleTab();
  if (!g_tab->ok) {
    state.SkipWithError("the Style tab did not show the paragraph's rules");
    return false;
  }
  return true;
}

// The property items switched: spread over the paragraph's own group.
HTREEITEM Switched(int i) {
  return g_tab->properties[static_cast<std::size_t>(i) * g_tab->properties.size() / kSwitches];
}

void Switch(benchmark::State& state) {
  if (!Ready(state)) return;
  auto* view = static_cast<ClickableView*>(g_tab->view);
  double seconds = 0, painting = 0;
  int switches = 0;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < kSwitches; ++i) {
        qv_bench::paint_frame(view->m_pTree);
        const double start = qv_bench::thread_seconds();
        view->OnItemIconClick(Switched(i));
        const double updated = qv_bench::thread_seconds();
        qv_bench::paint_frame(view->m_pTree);
        const double painted = qv_bench::thread_seconds();
        seconds += painted - start;
        painting += painted - updated;
        ++switches;
      }
    }
  }
  g_results["switch"] = seconds / switches;
  state.counters["switch_ms"] = seconds / switches * 1000;
  state.counters["paint_ms"] = painting / switches * 1000;
  state.counters["items"] = view->m_pTree->GetCount();
}

// The update and the summary timed in turn, switch by switch, so that
// both meet the same state of the machine: after a switch the tab is told
// (timed as the update), or the summary is asked for alone (timed) and the
// tab is told afterwards (not timed), which keeps the tree in step with the
// model for the next switch. A property goes off and on under one side in
// two rounds, under the other in the next two.
void UpdateAndSummary(benchmark::State& state) {
  if (!Ready(state)) return;
  std::shared_ptr<css::CssManipulator> css = g_tab->controller->GetBackgroundDocument().get_css_manipulator();
  std::shared_ptr<css::CssElementStyle> style = css->get_element_style(g_tab->paragraph, u"screen");
  double updating = 0, summarising = 0;
  int updates = 0, summaries = 0;
  std::size_t groups = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (int i = 0; i < kSwitches; ++i) {
        css::CssEntity* property = g_tab->view->EntityOf(Switched(i));
        property->set_enabled(!property->is_enabled());
        if ((i + round / 2) % 2 == 0) {
          const double start = qv_bench::thread_seconds();
          g_tab->view->OnCssChanged();
          updating += qv_bench::thread_seconds() - start;
          ++updates;
        } else {
          // Asked for and let go, as the tab does.
          const double start = qv_bench::thread_seconds();
          groups += style->get_summary(nullptr)->group_count();
          summarising += qv_bench::thread_seconds() - start;
          ++summaries;
          g_tab->view->OnCssChanged();
        }
      }
    }
  }
  benchmark::DoNotOptimize(groups);
  g_results["update"] = updating / updates;
  g_results["summary"] = summarising / summaries;
  state.counters["update_ms"] = updating / updates * 1000;
  state.counters["summary_ms"] = summarising / summaries * 1000;
}

void Package(benchmark::State& state) {
  if (!Ready(state)) return;
  double seconds = 0;
  int packages = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSwitches; ++i) {
      const double start = qv_bench::thread_seconds();
      const css::css_package package = css::prepare_update_css(g_tab->view->EntityOf(Switched(i)));
      seconds += qv_bench::thread_seconds() - start;
      entries += package.size();
      ++packages;
    }
  }
  benchmark::DoNotOptimize(entries);
  g_results["package"] = seconds / packages;
  state.counters["package_ms"] = seconds / packages * 1000;
}

BENCHMARK(UpdateAndSummary)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Switch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Package)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_results.count("update") != 0 && g_results.count("summary") != 0)
    std::printf(
        "1 MiB sheet: Style tab update after a switch / element summary ratio %.2f (goal at most 1.5)\n",
        g_results["update"] / g_results["summary"]);
  if (g_results.count("switch") != 0 && g_results.count("package") != 0 && g_results.count("summary") != 0)
    std::printf(
        "1 MiB sheet: a click's switch until painted %.2f ms, of which the sheet's package %.2f ms; "
        "ratio to the summary %.1f\n",
        g_results["switch"] * 1000, g_results["package"] * 1000, g_results["switch"] / g_results["summary"]);
  if (g_tab != nullptr && g_tab->frame != nullptr) g_tab->frame->Destroy();
  qv_test::wx_pump_pending();
  return 0;
}
