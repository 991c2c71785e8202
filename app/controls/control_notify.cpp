#include "app/controls/control_notify.h"

wxDEFINE_EVENT(EVT_CONTROL_NOTIFY, ControlNotifyEvent);

ControlNotifyEvent::ControlNotifyEvent(wxWindow* sender, int senderId, int code, long extra)
    : wxEvent(senderId, EVT_CONTROL_NOTIFY),
      sender_(sender),
      senderId_(senderId),
      code_(code),
      extra_(extra) {
  SetEventObject(sender);
}

long SendControlNotify(wxWindow* sender, int code, long extra) {
  return SendControlNotify(sender, sender ? sender->GetId() : 0, code, extra);
}

long SendControlNotify(wxWindow* sender, int senderId, int code, long extra) {
  if (sender == nullptr) return 0;
  wxWindow* parent = sender->GetParent();
  if (parent == nullptr) return 0;
  ControlNotifyEvent note(sender, senderId, code, extra);
  // A plain event (not a command event): wx hands it to the parent's
  // handlers and does not pass it on to the parent's parents.
  parent->GetEventHandler()->ProcessEvent(note);
  return note.GetResult();
}
