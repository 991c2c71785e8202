/*
 * Places two buttons in a child view and turns their clicks into the end of the enclosing
 * top-level window. Create makes the buttons; the list view and the targets are handed in
 * separately, and OK copes when they are missing. OK updates the project list before it notifies
 * the main window, while Cancel goes straight to closing.
 */
#include "app/shell/qv_project_manager_buttons_view.h"

#include <wx/app.h>

#include "app/controls/chrome_colors.h"
#include "app/controls/frame_wnd.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/screen_dpi.h"
#include "app/shell/project_list.h"
#include "app/shell/qv_project_manager_layout.h"
#include "app/shell/qv_project_manager_view.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/string_table.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVProjectManagerButtonsView, CView);

CQVProjectManagerButtonsView::CQVProjectManagerButtonsView() = default;

bool CQVProjectManagerButtonsView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                          const wxSize& size, long style, const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style, name)) return false;
  SetBackgroundColour(GetChromeColors().GetBarFace());
  const wxFont font = MakePointFont(80, "Tahoma");
  ok_ = new wxButton(this, wxID_OK, utl::LoadString(650));
  cancel_ = new wxButton(this, wxID_CANCEL, utl::LoadString(651));
  ok_->SetFont(font);
  cancel_->SetFont(font);
  ok_->SetDefault();
  ok_->Bind(wxEVT_BUTTON, &CQVProjectManagerButtonsView::OnOk, this);
  cancel_->Bind(wxEVT_BUTTON, &CQVProjectManagerButtonsView::OnCancel, this);
  // Bound after both buttons exist, because OnSize uses them without a null check.
  Bind(wxEVT_SIZE, &CQVProjectManagerButtonsView::OnSize, this);
  return true;
}

void CQVProjectManagerButtonsView::SetTargets(ProjectList* projects, wxWindow* mainWindow) {
  projects_ = projects;
  mainWindow_ = mainWindow;
}

void CQVProjectManagerButtonsView::OnSize(wxSizeEvent& event) {
  event.Skip();
  const ProjectManagerLayout layout = ProjectManagerLayoutFor(ScreenDpiX(), ScreenDpiY());
  const int cx = GetClientSize().x;
  // Left edges are measured back from the right border: if cx is 600 and okFromRight were 170, OK
  // would start at 430.
  ok_->SetSize(cx - layout.okFromRight, layout.buttonTop, layout.buttonWidth, layout.buttonHeight);
  cancel_->SetSize(cx - layout.cancelFromRight, layout.buttonTop, layout.buttonWidth, layout.buttonHeight);
}

void CQVProjectManagerButtonsView::OnOk(wxCommandEvent& /*event*/) {
  // The rows are taken before the message goes out, so its receiver finds the new list. Without a
  // list or a view this step is skipped, but the message and the closing still follow.
  if (projects_ != nullptr && listView_ != nullptr) projects_->TakeFromListView(listView_->GetListCtrl());
  wxWindow* main =
      mainWindow_ != nullptr ? mainWindow_ : (wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr);
  if (main != nullptr) utl::PostPrivateMessage(main, utl::WM_QV_PROJECTSCHANGED);
  if (wxWindow* frame = wxGetTopLevelParent(this)) frame->Close();
}

void CQVProjectManagerButtonsView::OnCancel(wxCommandEvent& /*event*/) {
  if (wxWindow* frame = wxGetTopLevelParent(this)) frame->Close();
}
