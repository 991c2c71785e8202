#include "app/shell/main_frame.h"

#include <wx/accel.h>
#include <wx/textentry.h>

#include <gtk/gtk.h>

#include "app/controls/control_ids.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/utl/instance_checker.h"
#include "app/utl/window_activation.h"

namespace {

const wxAcceleratorEntry kAccelerators[] = {
    {wxACCEL_CTRL, 'C', ID_EDIT_COPY},      {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
    {wxACCEL_CTRL, 'X', ID_EDIT_CUT},       {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
    {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},     {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
    {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},      {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
    {wxACCEL_CTRL, 'N', ID_FILE_NEW},       {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
    {wxACCEL_CTRL, 'P', ID_FILE_PRINT},     {wxACCEL_CTRL, 'S', ID_FILE_SAVE},
    {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE}, {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
};

}  // namespace

CMainFrame::CMainFrame(CQuenvarDocManager* manager) : manager_(manager) {}

CMainFrame::~CMainFrame() {
  if (published_ != nullptr) published_->ClearReadyFlag();
}

bool CMainFrame::Create() {
  if (!wxDocParentFrame::Create(manager_, nullptr, wxID_ANY, CQuenvarDocManager::GetWindowTitle(),
                                wxDefaultPosition, wxSize(1024, 768))) {
    return false;
  }
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(WXSIZEOF(kAccelerators)), kAccelerators));
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_COPY);
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_CUT);
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_PASTE);
  Bind(wxEVT_MENU, &CMainFrame::OnEditCommand, this, ID_EDIT_UNDO);
  for (int command : {ID_FILE_PRINT, ID_FILE_SAVE, ID_NEXT_PANE, ID_PREV_PANE}) {
    Bind(wxEVT_MENU, &CMainFrame::OnNothing, this, command);
  }
  return true;
}

void CMainFrame::ActivateFrame(int showCommand) {
  ++activations_;
  if (showCommand == 0) {
    Hide();
    return;
  }
  if (IsIconized()) Iconize(false);
  if (!IsShown()) Show();
  Raise();
}

void CMainFrame::PublishInstance(utl::InstanceChecker& checker) {
  // The record carries the X window of the frame: realised by now when it
  // was shown, otherwise here.
  if (utl::NativeWindowId(this) == 0 && GetHandle() != nullptr) gtk_widget_realize(GetHandle());
  checker.PublishMainWindow(this);
  published_ = &checker;
}

void CMainFrame::OnEditCommand(wxCommandEvent& event) {
  auto* entry = dynamic_cast<wxTextEntryBase*>(wxWindow::FindFocus());
  if (entry == nullptr) {
    // Not a text field: the key goes on to the focused widget.
    event.Skip();
    return;
  }
  switch (event.GetId()) {
    case ID_EDIT_COPY:
      entry->Copy();
      break;
    case ID_EDIT_CUT:
      entry->Cut();
      break;
    case ID_EDIT_PASTE:
      entry->Paste();
      break;
    default:
      if (entry->CanUndo()) entry->Undo();
      break;
  }
}

void CMainFrame::OnNothing(wxCommandEvent&) {}
