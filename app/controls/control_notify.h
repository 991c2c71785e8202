#pragma once

// The one notification by which a control reports to its parent window: the
// sender, its id, a code (control_ids.h) and, for some codes, a number that
// follows (the tab index of EXTCN_CLOSETAB).
//
//   // In the parent, where it is built:
//   Bind(EVT_CONTROL_NOTIFY, [this](ControlNotifyEvent& note) {
//     if (note.GetSender() == edit_ && note.GetCode() == EXEN_RETURN) Apply();
//     note.SetResult(1);
//   });
//   // In a control:
//   long answer = SendControlNotify(this, EXTCN_CLOSETAB, activeTab);
//
// Contract: the event goes to the sender's parent only (its own handlers,
// never further up, never to the sender); it is handled before
// SendControlNotify returns, on the user-interface thread. The answer is the
// result the parent's handler set (0 when none, or without a parent).

#include <wx/event.h>
#include <wx/window.h>

class ControlNotifyEvent : public wxEvent {
 public:
  ControlNotifyEvent(wxWindow* sender, int senderId, int code, long extra);

  wxWindow* GetSender() const { return sender_; }
  int GetSenderId() const { return senderId_; }
  int GetCode() const { return code_; }
  long GetExtra() const { return extra_; }

  void SetResult(long result) { result_ = result; }
  long GetResult() const { return result_; }

  wxEvent* Clone() const override { return new ControlNotifyEvent(*this); }

 private:
  wxWindow* sender_;
  int senderId_;
  int code_;
  long extra_;
  long result_ = 0;
};

wxDECLARE_EVENT(EVT_CONTROL_NOTIFY, ControlNotifyEvent);

// Sends the notification with the sender's own id. See the header comment.
long SendControlNotify(wxWindow* sender, int code, long extra = 0);
// The same with a given sender id (a control that reports as id 0).
long SendControlNotify(wxWindow* sender, int senderId, int code, long extra);
