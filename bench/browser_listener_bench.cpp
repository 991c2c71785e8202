// An engine event from the listener's call on an engine thread to its
// handler on the user-interface thread, against a bare wxQueueEvent of the
// same payload to the same window (baseline, the same run).
//
// One engine thread stands for the engine library's notification thread;
// the user-interface thread runs its main loop (blocking until woken) and
// the window's handler notes when it ran. One iteration is one event: from
// just before the call on the engine thread to the handler's entry.
//
// BM_ListenerPost: OnNavigate, posted as 0x700 with its navigation record.
// BM_ListenerSend: OnPan, sent as 0x820 (the engine thread waits for the
// handler). BM_BareQueueEvent: a private message 0x700 with a copy of the
// same navigation record, queued straight to the window.
//
// Printed at the end: each listener path's ratio and added microseconds
// against the bare queue. Goal: within 1.5. On a display (the wx
// application on GTK, as in the program): run through
// scripts/with-display.sh.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <wx/app.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/workspaces/browser_listener.h"
#include "tests/support/wx_app.h"

namespace {

using Clock = std::chrono::steady_clock;

// The receiving window: notes when a message's handler ran.
class Receiver : public wxEvtHandler {
 public:
  Receiver() { Bind(utl::EVT_PRIVATE_MESSAGE, &Receiver::OnMessage, this); }
  std::atomic<Clock::rep> handledAt{0};
  std::atomic<int> handled{0};

 private:
  void OnMessage(utl::PrivateMessageEvent& message) {
    handledAt = Clock::now().time_since_epoch().count();
    // The record is read, as a view reads it.
    if (const auto* record = message.LParamAs<CQVNavigateRecord>())
      benchmark::DoNotOptimize(record->url.length());
    ++handled;
    message.SetResult(0);
  }
};

// One thread that runs a call each time it is told to, noting when it
// started.
class EngineThread {
 public:
  EngineThread() : thread_([this] { Run(); }) {}
  ~EngineThread() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void Start(std::function<void()> call) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      call_ = std::move(call);
    }
    changed_.notify_all();
  }
  std::atomic<Clock::rep> startedAt{0};
  std::atomic<bool> idle{true};

 private:
  void Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      changed_.wait(guard, [this] { return stop_ || call_; });
      if (stop_) return;
      std::function<void()> call = std::move(call_);
      call_ = nullptr;
      idle = false;
      guard.unlock();
      startedAt = Clock::now().time_since_epoch().count();
      call();
      guard.lock();
      idle = true;
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::function<void()> call_;
  bool stop_ = false;
  std::thread thread_;
};

// Runs the user-interface thread's loop until the receiver has handled one
// more message and the engine thread is done with its call.
bool RunUntilHandled(Receiver& receiver, EngineThread& engine, int before) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    wxTheApp->ProcessPendingEvents();
    if (receiver.handled > before && engine.idle) return true;
    if (Clock::now() >= until) return false;
    g_main_context_iteration(nullptr, receiver.handled > before ? FALSE : TRUE);
  }
}

void Measure(benchmark::State& state, const std::function<void(Receiver&, CQVBrowserListener&)>& call) {
  // Without a display the loop below would block in GLib for ever: wx's
  // console application wakes its own loop, not GLib's.
  if (!qv_test::start_wx_app() || !qv_test::wx_has_display())
    return state.SkipWithError("no display (run it through scripts/with-display.sh)");
  Receiver receiver;
  CQVEngineEventTarget target(&receiver);
  auto listener = std::make_shared<CQVBrowserListener>(target.id());
  EngineThread engine;
  for (auto _ : state) {
    const int before = receiver.handled;
    engine.Start([&] { call(receiver, *listener); });
    if (!RunUntilHandled(receiver, engine, before)) return state.SkipWithError("the event was not handled");
    const Clock::duration taken = Clock::duration(receiver.handledAt - engine.startedAt);
    state.SetIterationTime(std::chrono::duration<double>(taken).count());
  }
}

const char16_t kUrl[] = u"http://127.0.0.1:8080/a/page/of/some/length.html";

void BM_BareQueueEvent(benchmark::State& state) {
  Measure(state, [](Receiver& receiver, CQVBrowserListener& listener) {
    CQVNavigateRecord record;
    record.urlChanged = 1;
    record.url = utl::ToWxString(std::u16string(kUrl));
    utl::PostPrivateMessage(&receiver, WM_QV_ENGINE_NAVIGATE, reinterpret_cast<utl::WParam>(&listener),
                            utl::CopyOf(record));
  });
}

void BM_ListenerPost(benchmark::State& state) {
  Measure(state, [](Receiver&, CQVBrowserListener& listener) { listener.OnNavigate(kUrl, false); });
}

void BM_ListenerSend(benchmark::State& state) {
  Measure(state, [](Receiver&, CQVBrowserListener& listener) { listener.OnPan(3, 4); });
}

BENCHMARK(BM_BareQueueEvent)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ListenerPost)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ListenerSend)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Adds each listener path's ratio against the bare queue.
class RelativeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double seconds = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
      const std::string name = run.benchmark_name();
      if (name.rfind("BM_BareQueueEvent", 0) == 0) bare_ = seconds;
      if (name.rfind("BM_Listener", 0) == 0) paths_.emplace_back(name, seconds);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (bare_ <= 0) return;
    for (const auto& [name, seconds] : paths_)
      std::printf("%s against the bare queue: ratio %.3f, added %.2f us\n", name.c_str(), seconds / bare_,
                  (seconds - bare_) * 1e6);
  }

 private:
  double bare_ = 0;
  std::vector<std::pair<std::string, double>> paths_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RelativeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
