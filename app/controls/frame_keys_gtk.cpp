/*
 * Fills the flags that FrameHasKey and EscapeClosesFrame judge, from the window that sent the
 * event and the grab GTK holds at that moment.
 */
#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "app/controls/frame_keys.h"

FrameKeyPlace FrameKeyPlaceOf(const wxWindow& frame, const wxKeyEvent& event) {
  FrameKeyPlace place;
  auto* source = wxDynamicCast(event.GetEventObject(), wxWindow);
  // An event whose source is no window counts as the frame's own key, and the casts below then
  // give null.
  place.inFrame = source == nullptr || wxGetTopLevelParent(source) == &frame;
  place.throughMenuBar = wxDynamicCast(source, wxMenuBar) != nullptr;
  // A grab inside the frame (a scroll bar's drag) leaves the keys the
  // frame's.
  GtkWidget* grab = gtk_grab_get_current();
  GtkWidget* own = frame.GetHandle();
  place.grabbedOutside = grab != nullptr && own != nullptr && gtk_widget_get_toplevel(grab) != own;
  const auto* text = wxDynamicCast(source, wxTextCtrl);
  place.fieldHasKey =
      (text != nullptr && !text->IsMultiLine()) || wxDynamicCast(source, wxComboBox) != nullptr;
  return place;
}
