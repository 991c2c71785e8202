// The web tool console's output (CQVWebToolConsoleOutputView::AppendEntry)
// against a bare read-only multi-line wxTextCtrl, in one run on a display
// (scripts/with-display.sh).
//
// Both take the same entries, "<engine>:\n<line>", one at a time, each
// followed by a scroll to the end, as a page that logs in a loop sends
// them. Times are the user-interface thread's processor time for 10,000
// and for 100,000 entries, one run each.
//
// Reports the ratio console / bare at 100,000 entries (goal: at most 1.2)
// and the console's cost per entry at 100,000 against that at 10,000
// (goal: at most 1.2: the cost per entry does not grow with the output).
#include <time.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "app/controls/control_ids.h"
#include "app/webtools/web_tool_console_output_view.h"
#include "tests/support/wx_app.h"

namespace {

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

wxString Line(int i) {
  return wxString::Format("console line %d of the page's loop", i);
}

// Seconds for count entries into the console's output view.
double Console(int count) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "console", wxDefaultPosition, wxSize(800, 300));
  auto* view = new CQVWebToolConsoleOutputView;
  view->Create(frame, AFX_IDW_PANE_FIRST);
  frame->Show();
  qv_test::wx_pump_pending();
  const double start = ThreadSeconds();
  for (int i = 0; i < count; ++i) view->AppendEntry("WebKit", Line(i));
  qv_test::wx_pump_pending();
  const double seconds = ThreadSeconds() - start;
  frame->Destroy();
  qv_test::wx_pump_pending();
  return seconds;
}

// Seconds for the same entries appended to a bare read-only text control.
double Bare(int count) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(800, 300));
  auto* text = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY);
  frame->Show();
  qv_test::wx_pump_pending();
  const double start = ThreadSeconds();
  for (int i = 0; i < count; ++i) {
    wxString entry = text->IsEmpty() ? wxString() : wxString("\n");
    entry << "WebKit:\n" << Line(i);
    text->AppendText(entry);
    text->ShowPosition(text->GetLastPosition());
  }
  qv_test::wx_pump_pending();
  const double seconds = ThreadSeconds() - start;
  frame->Destroy();
  qv_test::wx_pump_pending();
  return seconds;
}

double g_console10k = 0, g_console100k = 0, g_bare100k = 0;

void BM_ConsoleAppend(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double seconds = Console(count);
    state.SetIterationTime(seconds);
    (count == 10000 ? g_console10k : g_console100k) = seconds;
  }
}
BENCHMARK(BM_ConsoleAppend)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_BareTextAppend(benchmark::State& state) {
  for (auto _ : state) {
    g_bare100k = Bare(static_cast<int>(state.range(0)));
    state.SetIterationTime(g_bare100k);
  }
}
BENCHMARK(BM_BareTextAppend)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) {
    std::fprintf(stderr, "needs a display\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_console10k > 0 && g_console100k > 0 && g_bare100k > 0) {
    std::printf("console against a bare text control at 100,000 entries: ratio %.3f (goal at most 1.2)\n",
                g_console100k / g_bare100k);
    std::printf("console per entry at 100,000 against 10,000: ratio %.3f (goal at most 1.2)\n",
                (g_console100k / 100000) / (g_console10k / 10000));
  }
  return 0;
}
