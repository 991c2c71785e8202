// One scroll step of the guide lines over a page: the lines of ten guides
// (five vertical, five horizontal, one of them selected with its label)
// computed at the new scroll position and the overlays updated to them,
// against the same step with no guide (baseline, the same run). Each
// iteration ends when the X server has done the work (a round trip), as a
// scroll step is done when the screen shows it.
//
// The host is a GtkFixed in a wxNativeWindow of a shown frame, holding a
// native child that stands for the engine's socket, as in a browser view.
//
// Printed at the end: the ratio and the added microseconds of the step with
// ten guides against the step without.

#include <benchmark/benchmark.h>

#include <wx/frame.h>
#include <wx/nativewin.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/workspaces/guide_lines.h"
#include "app/workspaces/guide_overlays.h"
#include "tests/support/wx_app.h"

#include <gtk/gtk.h>

namespace {

// The frame with its host, made once.
struct Host {
  wxFrame* frame = nullptr;
  GtkWidget* fixed = nullptr;

  static Host& Get() {
    static Host host;
    if (host.frame == nullptr && qv_test::start_wx_app() && qv_test::wx_has_display()) {
      host.frame = new wxFrame(nullptr, wxID_ANY, "guide overlays", wxPoint(0, 0), wxSize(800, 600));
      host.fixed = gtk_fixed_new();
      gtk_widget_show(host.fixed);
      auto* native = new wxNativeWindow(host.frame, wxID_ANY, host.fixed);
      native->SetSize(host.frame->GetClientSize());
      // The socket's stand-in: a native window of its own over the area.
      GtkWidget* page = gtk_drawing_area_new();
      gtk_widget_set_size_request(page, 780, 560);
      gtk_fixed_put(GTK_FIXED(host.fixed), page, 0, 0);
      gtk_widget_show(page);
      host.frame->Show();
      qv_test::wx_pump_until([&] { return gtk_widget_get_mapped(page); });
      gdk_window_ensure_native(gtk_widget_get_window(page));
      qv_test::wx_pump_pending();
    }
    return host;
  }
};

CQVGuidesContainer MakeGuides(int count) {
  CQVGuidesContainer guides;
  for (int i = 0; i < count; ++i) {
    CQVGuidesContainer::Impl& list = i % 2 == 0 ? guides.GetXList() : guides.GetYList();
    guides.SelectOrInsert(list, 60 + 70 * (i / 2));
    // The last guide stays selected, with its label.
    if (i + 1 < count) list.EndDrag();
  }
  return guides;
}

void ScrollStep(benchmark::State& state, int guideCount) {
  Host& host = Host::Get();
  if (host.frame == nullptr) return state.SkipWithError("no display");
  const CQVGuidesContainer guides = MakeGuides(guideCount);
  const wxSize client(780, 560);
  CQVGuideOverlays overlays;
  overlays.Attach(host.fixed);
  GdkDisplay* display = gdk_display_get_default();
  int step = 0;
  for (auto _ : state) {
    // One wheel notch: 30 pixels down, back to the top now and then.
    step = (step + 1) % 8;
    overlays.Update(CalculateGuideLines(guides, 1.0f, wxPoint(0, -30 * step), client), client);
    gdk_display_sync(display);
  }
  state.counters["windows"] = static_cast<double>(overlays.GetWindowIds().size());
}

void BM_ScrollStepNoGuides(benchmark::State& state) {
  ScrollStep(state, 0);
}
void BM_ScrollStepTenGuides(benchmark::State& state) {
  ScrollStep(state, 10);
}

BENCHMARK(BM_ScrollStepNoGuides)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ScrollStepTenGuides)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Adds the ratio of the step with ten guides against the step without.
class RelativeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double seconds = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_ScrollStepNoGuides", 0) == 0) none_ = seconds;
      if (name.rfind("BM_ScrollStepTenGuides", 0) == 0) ten_ = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (none_ <= 0 || ten_ <= 0) return;
    std::printf("ten guides against none: ratio %.3f, added %.2f us per scroll step\n", ten_ / none_,
                (ten_ - none_) * 1e6);
  }

 private:
  double none_ = 0;
  double ten_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RelativeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
