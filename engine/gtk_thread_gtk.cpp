#include <gtk/gtk.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/gtk_thread.h"

// GLib hands a posted piece of work to the GTK thread under its own locks,
// which ThreadSanitizer does not see (GLib is not instrumented): the hand-over
// is marked on the work's address, so what the posting thread wrote before
// posting counts as seen by the GTK thread that runs and deletes it.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define QV_HAND_OVER(address) __tsan_release(address)
#define QV_TAKE_OVER(address) __tsan_acquire(address)
#else
#define QV_HAND_OVER(address) static_cast<void>(address)
#define QV_TAKE_OVER(address) static_cast<void>(address)
#endif

namespace qvengine {
namespace gtk_thread {
namespace {

struct adopted_state {
  std::once_flag once;
  std::thread::id thread;
  std::atomic<bool> adopted{false};
  std::atomic<bool> display{false};
};

adopted_state& state() {
  static adopted_state* s = new adopted_state();
  return *s;
}

// Posted pieces whose source has not been destroyed yet.
std::atomic<int> g_waiting{0};

gboolean run_posted(gpointer data) {
  QV_TAKE_OVER(data);
  auto* work = static_cast<std::function<void()>*>(data);
  try {
    (*work)();
  } catch (...) {
    // Window work reports nothing: a failed piece leaves its window as it was.
  }
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) {
  QV_TAKE_OVER(data);
  delete static_cast<std::function<void()>*>(data);
  --g_waiting;
}

}  // namespace

void adopt_current_thread() {
  adopted_state& s = state();
  std::call_once(s.once, [&s] {
    s.thread = std::this_thread::get_id();
    const char* display = std::getenv("DISPLAY");
    s.display = display != nullptr && *display != '\0' && gdk_display_get_default() != nullptr;
    s.adopted = true;
  });
}

bool windows_available() {
  return state().display;
}

bool on_gtk_thread() {
  return state().adopted && std::this_thread::get_id() == state().thread;
}

void post(std::function<void()> work) {
  if (!windows_available() || !work) return;
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  auto* posted = new std::function<void()>(std::move(work));
  ++g_waiting;
  QV_HAND_OVER(posted);
  g_source_set_callback(source, run_posted, posted, delete_posted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

int pieces_waiting() {
  return g_waiting.load();
}

void run_or_post(std::function<void()> work) {
  if (!windows_available() || !work) return;
  if (on_gtk_thread()) {
    run_posted(&work);
  } else {
    post(std::move(work));
  }
}

}  // namespace gtk_thread
}  // namespace qvengine
