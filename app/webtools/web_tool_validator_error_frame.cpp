#include "app/webtools/web_tool_validator_error_frame.h"

#include <wx/sizer.h>

#include "app/controls/control_ids.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/gui_helpers.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool_validator_error_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorErrorFrame, CQVWebToolChildFrame);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorErrorViewFrame, CViewFrameWnd);

CQVWebToolValidatorErrorFrame::CQVWebToolValidatorErrorFrame() {
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolValidatorErrorFrame::OnShowErrorListView, this,
       WM_QV_SHOWERRORLISTVIEW);
}

bool CQVWebToolValidatorErrorFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name) {
  if (!CQVWebToolChildFrame::Create(parent, id, pos, size, style, name)) return false;
  statusBar_ = new CExStatusBar(this, wxID_ANY, 0);
  const int widths[] = {-1};
  statusBar_->SetFieldsCount(1, widths);
  RecalcLayout(true);
  return true;
}

bool CQVWebToolValidatorErrorFrame::OnCreateClient() {
  auto* view = static_cast<CQVWebToolValidatorErrorView*>(
      CView::CreateByClass(wxCLASSINFO(CQVWebToolValidatorErrorView)));
  if (view->Create(this, AFX_IDW_PANE_FIRST)) {
    view->SetId(0);
    view->Hide();
    errorView_ = view;
  } else {
    delete view;
  }
  return CQVWebToolChildFrame::OnCreateClient();
}

void CQVWebToolValidatorErrorFrame::PlaceWindows() {
  CQVWebToolChildFrame::PlaceWindows();
  wxBoxSizer* sizer = GetFrameSizer();
  if (sizer != nullptr && statusBar_ != nullptr && sizer->GetItem(statusBar_) == nullptr)
    sizer->Add(statusBar_, 0, wxEXPAND);
}

void CQVWebToolValidatorErrorFrame::SetSummary(const wxString& text) {
  if (statusBar_ != nullptr) statusBar_->SetStatusText(text, 0);
}

wxString CQVWebToolValidatorErrorFrame::GetSummary() const {
  return statusBar_ != nullptr ? statusBar_->GetStatusText(0) : wxString();
}

void CQVWebToolValidatorErrorFrame::OnShowErrorListView(utl::PrivateMessageEvent& message) {
  SwitchView(GetActiveView(), errorView_, this);
  message.SetResult(0);
}
