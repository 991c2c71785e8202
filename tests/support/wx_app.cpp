/*
 * Runs wx inside a process that never enters wx's main loop: starting it picks a GUI or a console
 * application, and the caller then drives events by pumping. A pump round drains GLib sources
 * (with a display), then pending wx events, then idle work, and waits up to about a millisecond
 * between rounds. The state is file-wide, and pumping does nothing until the start has succeeded.
 */
#include "tests/support/wx_app.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <glib.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace qv_test {

namespace {

bool g_started = false;
bool g_display = false;

// Woken whenever wx queues an event (wxQueueEvent, CallAfter from any
// thread), so a waiting pump delivers it at once.
std::mutex g_wake_mutex;
std::condition_variable g_wake;
// Guarded by g_wake_mutex and kept until a console wait consumes it, so a wake-up that comes
// between two waits ends the next one at once.
bool g_woken = false;

void NoteWakeUp() {
  std::lock_guard<std::mutex> lock(g_wake_mutex);
  g_woken = true;
  g_wake.notify_all();
}

class TestConsoleApp : public wxAppConsole {
 public:
  void WakeUpIdle() override {
    wxAppConsole::WakeUpIdle();
    NoteWakeUp();
  }
};

class TestGuiApp : public wxApp {
 public:
  void WakeUpIdle() override {
    wxApp::WakeUpIdle();
    NoteWakeUp();
  }
};

gboolean EndWait(gpointer) {
  return G_SOURCE_REMOVE;
}

// Waits at most about a millisecond for something to deliver: a queued wx
// event, or (with a display) any GTK source.
void WaitBriefly() {
  if (g_display) {
    const guint timeout = g_timeout_add(1, EndWait, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // The iteration may have run the timeout, which removes itself; looking it up first avoids
    // removing a source that is gone.
    GSource* source = g_main_context_find_source_by_id(nullptr, timeout);
    if (source != nullptr) g_source_destroy(source);
    return;
  }
  std::unique_lock<std::mutex> lock(g_wake_mutex);
  g_wake.wait_for(lock, std::chrono::milliseconds(1), [] { return g_woken; });
  g_woken = false;
}

wxEventLoopBase* g_loop = nullptr;

void stop_wx_app() {
  if (!g_started) return;
  if (g_loop != nullptr) {
    // wx must not keep a pointer to the loop deleted next, and the loop goes before wx itself is
    // cleaned up.
    wxEventLoopBase::SetActive(nullptr);
    delete g_loop;
    g_loop = nullptr;
  }
  wxEntryCleanup();
  g_started = false;
}

bool start_with(wxAppConsole* app) {
  wxApp::SetInstance(app);
  static char name[] = "qv_test";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  if (!wxEntryStart(argc, argv)) {
    return false;
  }
  if (!wxTheApp->CallOnInit()) {
    // wxEntryStart succeeded, so it is undone here before start_wx_app tries the console
    // application.
    wxEntryCleanup();
    return false;
  }
  return true;
}

}  // namespace

bool start_wx_app() {
  if (g_started) return true;
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0' && start_with(new TestGuiApp)) {
    g_display = true;
  } else if (start_with(new TestConsoleApp)) {
    g_display = false;
  } else {
    return false;
  }
  // Some wx calls look for an active loop; this one is run by the pump.
  g_loop = wxTheApp->GetTraits()->CreateEventLoop();
  wxEventLoopBase::SetActive(g_loop);
  g_started = true;
  std::atexit(stop_wx_app);
  return true;
}

bool wx_has_display() {
  return g_started && g_display;
}

void wx_pump_pending() {
  if (!g_started) return;
  // The cap ends the call even when idle handlers ask for more each time.
  for (int round = 0; round < 10; ++round) {
    bool more = false;
    if (g_display) {
      while (g_main_context_iteration(nullptr, FALSE)) more = true;
    }
    if (wxTheApp->HasPendingEvents()) {
      wxTheApp->ProcessPendingEvents();
      more = true;
    }
    if (wxTheApp->ProcessIdle()) more = true;
    if (!more) break;
  }
}

bool wx_pump_until(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    // Checked only between rounds: a bound of 0 tests the condition once and pumps nothing, and a
    // slow handler can overrun the bound.
    if (std::chrono::steady_clock::now() >= until) return false;
    wx_pump_pending();
    if (condition()) return true;
    WaitBriefly();
  }
  return true;
}

}  // namespace qv_test
