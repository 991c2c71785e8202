#include "app/webtools/web_tool_validator_error_frame.h"

#include <wx/arrstr.h>
#include <wx/dc.h>
#include <wx/sizer.h>

#include "app/controls/control_ids.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/gui_helpers.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool_validator_error_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorErrorFrame, CQVWebToolChildFrame);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorErrorViewFrame, CViewFrameWnd);

namespace {

// The summary's bar: one line of text high for each line the summary holds
// (a failure's reason goes under the failure text), the lines drawn one
// under the other, centred together.
class ValidatorSummaryBar : public CExStatusBar {
 public:
  explicit ValidatorSummaryBar(wxWindow* parent) : CExStatusBar(parent, wxID_ANY, 0) {}

  // The number of text lines; true when it changed (the frame must lay out
  // again).
  bool SetLines(int lines) {
    if (lines == lines_) return false;
    lines_ = lines;
    InvalidateBestSize();
    return true;
  }

 protected:
  wxSize DoGetBestSize() const override {
    wxSize size = CExStatusBar::DoGetBestSize();
    size.y += (lines_ - 1) * LineHeight();
    return size;
  }

  void DrawFieldText(wxDC& dc, const wxRect& rect, int field, int textHeight) override {
    const wxString text = GetStatusText(field);
    if (text.empty() || rect.width <= 0 || rect.height <= 0) return;
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    const int height = dc.GetCharHeight();
    const int total = static_cast<int>(lines.size()) * height;
    int y = rect.y + (rect.height - total) / 2;
    (void)textHeight;
    wxDCClipper clip(dc, rect);
    for (const wxString& line : lines) {
      dc.DrawText(line, rect.x + GetBorderX() + 2, y);
      y += height;
    }
  }

 private:
  int LineHeight() const { return GetCharHeight(); }

  int lines_ = 1;
};

}  // namespace

CQVWebToolValidatorErrorFrame::CQVWebToolValidatorErrorFrame() {
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolValidatorErrorFrame::OnShowErrorListView, this,
       WM_QV_SHOWERRORLISTVIEW);
}

bool CQVWebToolValidatorErrorFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name) {
  if (!CQVWebToolChildFrame::Create(parent, id, pos, size, style, name)) return false;
  statusBar_ = new ValidatorSummaryBar(this);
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
  if (statusBar_ == nullptr) return;
  statusBar_->SetStatusText(text, 0);
  const int lines = 1 + static_cast<int>(text.Freq('\n'));
  if (static_cast<ValidatorSummaryBar*>(statusBar_)->SetLines(lines)) RecalcLayout(true);
  statusBar_->Refresh();
}

wxString CQVWebToolValidatorErrorFrame::GetSummary() const {
  return statusBar_ != nullptr ? statusBar_->GetStatusText(0) : wxString();
}

void CQVWebToolValidatorErrorFrame::OnShowErrorListView(utl::PrivateMessageEvent& message) {
  SwitchView(GetActiveView(), errorView_, this);
  message.SetResult(0);
}
