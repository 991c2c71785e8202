#pragma once

// Private window messages of the program: one wx event type that carries a
// message number, wParam and lParam, and the one road by which any thread
// reaches the user-interface thread.
//
//   // Where a window is built: its handler of one message number.
//   Bind(utl::EVT_PRIVATE_MESSAGE, &CMainFrame::OnDirectoryChanged, this, utl::WM_QV_DIRECTORYCHANGED);
//   void CMainFrame::OnDirectoryChanged(utl::PrivateMessageEvent& message) {
//     folderChanged_ = 1;
//     message.SetResult(0);
//   }
//
//   // On the user-interface thread: the handler runs before the call returns.
//   utl::SendPrivateMessage(frame, utl::WM_QV_DIRECTORYCHANGED);
//   // From any thread: queued, handled later on the user-interface thread.
//   utl::PostPrivateMessage(frame, utl::WM_QV_DIRECTORYCHANGED);
//   // From a worker, with a record on its stack: the message carries a copy,
//   // the handler reads it with message.LParamAs<CQVValidationState>().
//   CQVValidationState state{0, 1, 0, 3};
//   if (!utl::SendPrivateMessage(frame, utl::WM_QV_VALIDATIONSTATE, utl::CopyOf(key), utl::CopyOf(state)))
//     ;  // not handled within the bound; it is still handled once, later
//
// Contract:
// - The event's id is the message number, so Bind with that id picks one
//   message; the event does not travel to parent windows.
// - SendPrivateMessage on the user-interface thread (wxIsMainThread) runs the
//   target's handlers at once (ProcessWindowEvent for a window, ProcessEvent
//   for another handler) and returns the result the handler set (0 when it
//   set none, or when nothing handled it). An exception of a handler reaches
//   the caller.
// - SendPrivateMessage on any other thread queues the message for the
//   target on the user-interface thread and waits for it, at most `bound`.
//   It returns the result once the handler ran, or nothing when the bound
//   passed first or the target was destroyed with the message still queued.
//   A message that missed its bound stays queued and is handled once, later.
//   Nothing waits on the user-interface thread for the sender, so the sender
//   must not hold a lock that a handler takes.
// - PostPrivateMessage queues the message (wxQueueEvent) from any thread and
//   returns at once; false only for a null target.
// - wParam and lParam are plain numbers, or records given with CopyOf: the
//   message then carries a copy of the record, which lives until the last
//   handler has run (or the queued message is dropped), and the handler sees
//   its address as the parameter. A raw pointer does not convert to a
//   parameter: a record on a sender's stack could be gone before a queued
//   message is handled.
// - The target must outlive a send on the user-interface thread; a queued
//   message to a target that is destroyed first is dropped by wx.
// - wx handles queued messages when the main loop has nothing else to do:
//   after input, layout and drawing. HandlePostedSoon moves that forward for
//   messages on a road the user waits on (a load sent to the engines, an
//   engine's report on its way to its view): the queued messages are handled
//   at the main loop's next pass, ahead of input events, drawing and idle
//   time. Nothing changes in their order, and each is still
//   handled once, after the handler that queued it has returned.

#include <wx/event.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace utl {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// The bound of a send from a thread other than the user-interface thread.
constexpr std::chrono::milliseconds kCrossThreadSendBound{5000};

// One parameter of a message: a number, or the copy of a record (CopyOf).
class MessageArg {
 public:
  MessageArg(std::intptr_t value) : value_(value) {}  // NOLINT: numbers convert implicitly

  std::intptr_t value() const { return value_; }
  const std::shared_ptr<const void>& keeper() const { return keeper_; }

  template <class Record>
  static MessageArg Copy(const Record& record) {
    auto copy = std::make_shared<const Record>(record);
    MessageArg arg(reinterpret_cast<std::intptr_t>(copy.get()));
    arg.keeper_ = std::move(copy);
    return arg;
  }

 private:
  std::intptr_t value_;
  std::shared_ptr<const void> keeper_;
};

// A parameter that carries a copy of the record.
template <class Record>
MessageArg CopyOf(const Record& record) {
  return MessageArg::Copy(record);
}

class PrivateMessageEvent : public wxEvent {
 public:
  PrivateMessageEvent(unsigned int message, const MessageArg& wParam, const MessageArg& lParam);

  unsigned int GetMessage() const { return message_; }
  WParam GetWParam() const { return static_cast<WParam>(wParam_.value()); }
  LParam GetLParam() const { return static_cast<LParam>(lParam_.value()); }
  // The records given with CopyOf, typed by the handler that knows them.
  template <class Record>
  const Record* WParamAs() const {
    return reinterpret_cast<const Record*>(wParam_.value());
  }
  template <class Record>
  const Record* LParamAs() const {
    return reinterpret_cast<const Record*>(lParam_.value());
  }

  void SetResult(LResult result) { result_ = result; }
  LResult GetResult() const { return result_; }

  wxEvent* Clone() const override { return new PrivateMessageEvent(*this); }

 private:
  unsigned int message_;
  MessageArg wParam_;
  MessageArg lParam_;
  LResult result_ = 0;
};

wxDECLARE_EVENT(EVT_PRIVATE_MESSAGE, PrivateMessageEvent);

// See the header comment. Target null: nothing happens (no result, false).
std::optional<LResult> SendPrivateMessage(wxEvtHandler* target, unsigned int message, MessageArg wParam = 0,
                                          MessageArg lParam = 0,
                                          std::chrono::milliseconds bound = kCrossThreadSendBound);
bool PostPrivateMessage(wxEvtHandler* target, unsigned int message, MessageArg wParam = 0,
                        MessageArg lParam = 0);

// See the header comment. From any thread; while one request is waiting for
// the main loop, further ones join it.
void HandlePostedSoon();

}  // namespace utl
