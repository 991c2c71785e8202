/*
 * Places labels, edits and combo boxes in the slots of a tool bar. Each placing function checks
 * the index against the tool count before it creates a window, so a bad index leaves nothing
 * behind, and then hands the new child to MakeControlSlot with its width. An edit sits inside a
 * one-pixel frame panel, which relays the edit's notifications to the bar and the bar's result
 * back.
 */
#include "app/controls/qv_tool_bar.h"

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "app/controls/chrome_colors.h"
#include "app/controls/control_notify.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/screen_dpi.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_edit.h"
#include "app/controls/tb_static.h"

namespace {

constexpr int kEditSlotWidth = 40;

// The slot of a tool-bar edit: one pixel of the edit-frame colour around
// the edit. What the edit tells it goes on to the bar.
class EditSlot : public wxPanel {
 public:
  EditSlot(wxWindow* bar, int id) : wxPanel(bar, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE) {
    SetBackgroundColour(ColorRefToColour(GetChromeColors().GetEditFrame()));
    edit = new CTBEdit(this, id);
    auto* box = new wxBoxSizer(wxVERTICAL);
    // The border of 1 leaves the panel's background showing as the frame; a slot 40 pixels wide
    // leaves 38 for the edit.
    box->Add(edit, 1, wxEXPAND | wxALL, 1);
    SetSizer(box);
    Bind(EVT_CONTROL_NOTIFY, [this](ControlNotifyEvent& note) {
      ControlNotifyEvent onward(note.GetSender(), note.GetSenderId(), note.GetCode(), note.GetExtra());
      onward.SetEventObject(note.GetSender());
      // Handled by the bar alone: this call does not propagate the event to the bar's parents.
      if (GetParent() != nullptr) GetParent()->ProcessWindowEventLocally(onward);
      // The bar answered the copy, so its result has to be carried back to the event the edit
      // sent.
      note.SetResult(onward.GetResult());
    });
  }

  CTBEdit* edit;
};

}  // namespace

wxColour CQVToolBar::GetFaceColour() const {
  return GetChromeColors().GetBarFace();
}

CTBStatic* InsertToolBarLabel(CQVToolBar& bar, const wxString& text, long style, int index, int id) {
  if (index < 0 || index >= static_cast<int>(bar.GetToolCount())) return nullptr;
  wxClientDC dc(&bar);
  dc.SetFont(bar.GetFont());
  const int width = text.empty() ? 0 : dc.GetTextExtent(text).x;
  auto* label = new CTBStatic(&bar, id, text, style);
  bar.MakeControlSlot(index, id, label, width);
  return label;
}

CTBEdit* InsertToolBarEdit(CQVToolBar& bar, int index, int id) {
  if (index < 0 || index >= static_cast<int>(bar.GetToolCount())) return nullptr;
  auto* slot = new EditSlot(&bar, id);
  bar.MakeControlSlot(index, id, slot, kEditSlotWidth);
  // The bar's slot holds the panel, but callers get the edit inside it.
  return slot->edit;
}

// Swaps the 21 pixels allowed for button and frame for the measured amount: if the probe needs 35,
// a width of 60 becomes 60 - 21 + 35 = 74. At 21 or less the width is returned unchanged. The
// probe never gets a slot and is destroyed after measuring.
int ToolBarComboBoxWidthForText(CQVToolBar& bar, int width) {
  // What the toolkit's box needs beyond its text: a box holding one short
  // choice, measured, less that choice's width in the box's font.
  constexpr int kButtonAndFrame = 21;
  auto* probe = new CTBComboBox(&bar, wxID_ANY, wxCB_READONLY, -1);
  probe->Append("M");
  const int chrome = probe->GetBestSize().x - probe->GetTextExtent("M").x;
  probe->Destroy();
  return chrome > kButtonAndFrame ? width - kButtonAndFrame + chrome : width;
}

CTBComboBox* InsertToolBarComboBox(CQVToolBar& bar, int id, long style, int index, int width) {
  if (index < 0 || index >= static_cast<int>(bar.GetToolCount())) return nullptr;
  auto* combo = new CTBComboBox(&bar, id, style, width);
  combo->SetMinSize(wxSize(width, MulDiv(13, ScreenDpiY(), 96)));
  bar.MakeControlSlot(index, id, combo, width);
  return combo;
}
