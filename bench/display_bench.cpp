/*
 * Waits for shows and paints by running the event loop on the calling thread, so a benchmark can
 * time work up to a finished frame. The clock counts that thread's processor time, which sleeping
 * does not advance. A failed start marks the benchmark skipped and returns false.
 */
#include "bench/display_bench.h"

#include <gtk/gtk.h>
#include <time.h>
#include <wx/frame.h>

#include <chrono>

#include "app/controls/resource_images.h"
#include "tests/app/workspaces/engine_library_fixture.h"
#include "tests/support/wx_app.h"

namespace qv_bench {

namespace {

void OnAfterPaint(GdkFrameClock*, gpointer painted) {
  *static_cast<bool*>(painted) = true;
}

}  // namespace

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // 2 s and 500,000,000 ns give 2.5.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void paint_frame(wxWindow* window) {
  GtkWidget* top = gtk_widget_get_toplevel(window->GetHandle());
  GdkWindow* gdkWindow = top != nullptr ? gtk_widget_get_window(top) : nullptr;
  GdkFrameClock* clock = gdkWindow != nullptr ? gdk_window_get_frame_clock(gdkWindow) : nullptr;
  // An unrealized widget has no GdkWindow, hence no clock: the call returns without painting.
  if (clock == nullptr) return;
  bool painted = false;
  // The handler writes to this call's local, so it must be disconnected before returning, even
  // after a timeout.
  const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &painted);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  qv_test::wx_pump_until([&] { return painted; }, std::chrono::seconds(10));
  g_signal_handler_disconnect(clock, handler);
}

wxFrame* shown_frame(const char* title, int width, int height) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(0, 0), wxSize(width, height));
  frame->Show();
  qv_test::wx_pump_until([&] { return frame->IsShownOnScreen(); }, std::chrono::seconds(10));
  // This condition never holds, so events are handled for the whole 100 ms.
  qv_test::wx_pump_until([] { return false; }, std::chrono::milliseconds(100));
  return frame;
}

bool start_display(benchmark::State& state) {
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display()) {
    state.SkipWithError("no display");
    return false;
  }
  SetResourceFolder(QV_OUTPUT_DIR "/data");
  return true;
}

bool start_statistics(benchmark::State& state) {
  // Started once for the process, as the workspace tests start it.
  static const bool statistics = qv_test::start_engine_library();
  // The static keeps the first outcome: after a failure, later callers are skipped too.
  if (!statistics) state.SkipWithError("no statistics");
  return statistics;
}

}  // namespace qv_bench
