#pragma once

// What the benchmarks on a display share: the user-interface thread's
// processor time, a paint waited for, and the program's start (the wx
// application on the display, the resources, the usage statistics).
//
//   if (!qv_bench::start_display(state) || !qv_bench::start_statistics(state)) return;
//   const double start = qv_bench::thread_seconds();
//   view->ShowStyleSheet(sheet);
//   qv_bench::paint_frame(view->GetTreeCtrl());
//   seconds += qv_bench::thread_seconds() - start;
//
// User-interface thread only.

#include <benchmark/benchmark.h>

class wxFrame;
class wxWindow;

namespace qv_bench {

// This thread's processor time in seconds: the waits for the display's
// frames, equal for both sides of a ratio, do not hide the work.
double thread_seconds();

// Has the window's next frame painted and waits until it is (at most ten
// seconds).
void paint_frame(wxWindow* window);

// A frame of that size at the screen's corner, shown and settled.
wxFrame* shown_frame(const char* title, int width, int height);

// The wx application on a display, the program's resources found; the
// benchmark skipped with a reason otherwise.
bool start_display(benchmark::State& state);

// The usage statistics started once, as in the program (each change
// counts); the benchmark skipped otherwise. Not with a document engine
// started by the tests' suite helper, which starts them itself.
bool start_statistics(benchmark::State& state);

}  // namespace qv_bench
