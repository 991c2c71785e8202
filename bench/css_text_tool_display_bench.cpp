// The CSS tab's edit mode over a style sheet of 1 MiB, in one run on a
// display (scripts/with-display.sh):
//
//   - tick with a change: CQVWebToolCssFrame::ApplyEditedText after the
//     text changed (the editor's text read, compared, kept and sent),
//     against UpdateWorkspaceStyleSheet of the same text (the editor's
//     UTF-8 bytes, as the tick sends them) alone, the two timed in turn
//     (goal: at most 1.2);
//   - tick without one: ApplyEditedText with the text as last applied,
//     against reading the editor's text alone (goal: at most 1.5).
// No workspace is current: both sides build the package and send it to
// none. Times are the user-interface thread's processor time.
#include <wx/frame.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/controls/tb_combo_box.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool_css_edit_view.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/workspaces/workspace_css.h"
#include "bench/display_bench.h"
#include "halcyne/css/css_style_sheet.h"
#include "tests/support/wx_app.h"

namespace {

constexpr std::size_t kSheetBytes = 1 << 20;
constexpr int kTicks = 20;

std::string MakeSheet() {
  std::string text;
  for (int n = 0; text.size() < kSheetBytes; ++n) {
    text += ".c" + std::to_string(n) + " > a:hover { color: #" + std::to_string(100000 + n % 800000) +
            "; margin: 1px 2px; padding: " + std::to_string(n % 30) + "px; display: block }\n";
  }
  return text;
}

std::map<std::string, double> g_results;

bool Ready(benchmark::State& state) {
  return qv_bench::start_display(state) && qv_bench::start_statistics(state);
}

// A CSS frame in edit mode over the sheet (listed in its box by hand: no
// background document).
struct EditMode {
  explicit EditMode(const std::string& text)
      : sheet(css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://127.0.0.1/big.css"),
                                         utl::ToUtf16As<tools::module_wstring>(wxString::FromUTF8(text)))) {
    frame = new wxFrame(nullptr, wxID_ANY, "css text bench", wxPoint(0, 0), wxSize(600, 600));
    css = new CQVWebToolCssFrame;
    css->Create(frame, wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
    frame->Show();
    const int index = css->GetStyleSheetBox()->Append("big.css");
    css->GetStyleSheetBox()->SetClientData(static_cast<unsigned int>(index), sheet.get());
    css->SelectStyleSheet(sheet.get());
    css->OnEditMode();
  }
  ~EditMode() {
    frame->Destroy();
    qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
  std::shared_ptr<css::CssStyleSheet> sheet;
  wxFrame* frame = nullptr;
  CQVWebToolCssFrame* css = nullptr;
};

// The changed tick and the update alone timed in turn, change by change,
// so that both meet the same state of a shared machine: a character typed,
// then either the tick, or the editor's text taken (not timed) and the
// update alone.
void TickWithChangeAndUpdateAlone(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string text = MakeSheet();
  double ticking = 0, updating = 0;
  for (auto _ : state) {
    EditMode edit(text);
    wxStyledTextCtrl* editor = edit.css->GetEditView()->GetRichEditCtrl();
    for (int i = 0; i < 2 * kTicks; ++i) {
      editor->InsertText(0, i % 4 < 2 ? "a" : "b");
      if (i % 2 == 0) {
        const double start = qv_bench::thread_seconds();
        edit.css->ApplyEditedText();
        ticking += qv_bench::thread_seconds() - start;
      } else {
        const std::string typed(edit.css->GetEditView()->GetTextBytes());
        const double start = qv_bench::thread_seconds();
        UpdateWorkspaceStyleSheet(edit.sheet->address(), typed);
        updating += qv_bench::thread_seconds() - start;
      }
    }
  }
  g_results["tick change"] = ticking / static_cast<double>(state.iterations() * kTicks);
  g_results["update alone"] = updating / static_cast<double>(state.iterations() * kTicks);
  state.counters["tick_ms"] = g_results["tick change"] * 1000;
  state.counters["update_ms"] = g_results["update alone"] * 1000;
}

void TickWithoutChange(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string text = MakeSheet();
  double seconds = 0;
  for (auto _ : state) {
    EditMode edit(text);
    const double start = qv_bench::thread_seconds();
    for (int i = 0; i < kTicks; ++i) edit.css->ApplyEditedText();
    seconds += qv_bench::thread_seconds() - start;
  }
  g_results["tick same"] = seconds / static_cast<double>(state.iterations() * kTicks);
  state.counters["tick_ms"] = g_results["tick same"] * 1000;
}

void ReadAlone(benchmark::State& state) {
  if (!Ready(state)) return;
  const std::string text = MakeSheet();
  double seconds = 0;
  std::size_t length = 0;
  for (auto _ : state) {
    EditMode edit(text);
    wxStyledTextCtrl* editor = edit.css->GetEditView()->GetRichEditCtrl();
    const double start = qv_bench::thread_seconds();
    for (int i = 0; i < kTicks; ++i) length += editor->GetText().length();
    seconds += qv_bench::thread_seconds() - start;
  }
  benchmark::DoNotOptimize(length);
  g_results["read alone"] = seconds / static_cast<double>(state.iterations() * kTicks);
  state.counters["read_ms"] = g_results["read alone"] * 1000;
}

BENCHMARK(TickWithChangeAndUpdateAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TickWithoutChange)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadAlone)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_results.count("tick change") != 0 && g_results.count("update alone") != 0)
    std::printf("1 MiB sheet: changed tick / update alone ratio %.2f (goal at most 1.2)\n",
                g_results["tick change"] / g_results["update alone"]);
  if (g_results.count("tick same") != 0 && g_results.count("read alone") != 0)
    std::printf("1 MiB sheet: unchanged tick / text read alone ratio %.2f (goal at most 1.5)\n",
                g_results["tick same"] / g_results["read alone"]);
  return 0;
}
