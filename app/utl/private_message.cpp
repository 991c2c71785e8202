#include "app/utl/private_message.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/thread.h>
#include <wx/window.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace utl {

wxDEFINE_EVENT(EVT_PRIVATE_MESSAGE, PrivateMessageEvent);

PrivateMessageEvent::PrivateMessageEvent(unsigned int message, const MessageArg& wParam,
                                         const MessageArg& lParam)
    : wxEvent(static_cast<int>(message), EVT_PRIVATE_MESSAGE),
      message_(message),
      wParam_(wParam),
      lParam_(lParam) {}

namespace {

// Runs the target's handlers for the message on the calling thread.
LResult Dispatch(wxEvtHandler* target, PrivateMessageEvent& event) {
  event.SetEventObject(target);
  if (wxWindow* window = wxDynamicCast(target, wxWindow)) {
    window->ProcessWindowEvent(event);
  } else {
    target->ProcessEvent(event);
  }
  return event.GetResult();
}

// The meeting point of a waiting sender and the user-interface thread.
struct SendState {
  std::mutex mutex;
  std::condition_variable finished_changed;
  bool finished = false;
  bool handled = false;
  LResult result = 0;

  void Finish(bool was_handled, LResult value) {
    std::lock_guard<std::mutex> lock(mutex);
    if (finished) return;
    finished = true;
    handled = was_handled;
    result = value;
    finished_changed.notify_all();
  }
};

// Ends the sender's wait when the queued call goes without having run (its
// target was destroyed with the call still queued): the last copy of the
// queued functor releases it.
struct DropNotice {
  explicit DropNotice(std::shared_ptr<SendState> state) : state(std::move(state)) {}
  ~DropNotice() { state->Finish(false, 0); }
  std::shared_ptr<SendState> state;
};

}  // namespace

std::optional<LResult> SendPrivateMessage(wxEvtHandler* target, unsigned int message, MessageArg wParam,
                                          MessageArg lParam, std::chrono::milliseconds bound) {
  if (target == nullptr) return std::nullopt;
  if (wxIsMainThread()) {
    PrivateMessageEvent event(message, wParam, lParam);
    return Dispatch(target, event);
  }

  auto state = std::make_shared<SendState>();
  auto notice = std::make_shared<DropNotice>(state);
  auto event = std::make_shared<PrivateMessageEvent>(message, wParam, lParam);
  target->CallAfter([target, event, notice] {
    const LResult result = Dispatch(target, *event);
    notice->state->Finish(true, result);
  });
  notice.reset();

  std::unique_lock<std::mutex> lock(state->mutex);
  state->finished_changed.wait_for(lock, bound, [&] { return state->finished; });
  if (state->finished && state->handled) return state->result;
  return std::nullopt;
}

namespace {

// Set from the moment a request is made until the main loop takes it up.
std::atomic<bool> handleSoonRequested{false};

gboolean HandlePostedNow(gpointer) {
  // Cleared first: a message queued while these run asks for a pass of its own.
  handleSoonRequested = false;
  // What wx's idle time starts with; it keeps the order of the queue, holds
  // back what a running yield does not allow, and skips handlers destroyed
  // since their messages were queued.
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  return G_SOURCE_REMOVE;
}

}  // namespace

void HandlePostedSoon() {
  if (handleSoonRequested.exchange(true)) return;
  // The default main context is the one wx's loop runs; input events come
  // at the default priority after it, drawing and wx's idle time later.
  g_idle_add_full(G_PRIORITY_HIGH, &HandlePostedNow, nullptr, nullptr);
}

bool PostPrivateMessage(wxEvtHandler* target, unsigned int message, MessageArg wParam, MessageArg lParam) {
  if (target == nullptr) return false;
  auto* event = new PrivateMessageEvent(message, wParam, lParam);
  event->SetEventObject(target);
  wxQueueEvent(target, event);
  return true;
}

}  // namespace utl
