#include "app/webtools/web_tool_validator_error_frame.h"

#include <wx/arrstr.h>
#include <wx/dc.h>
#include <wx/sizer.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/gui_helpers.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool_validator_error_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorErrorFrame, CQVWebToolChildFrame);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorErrorViewFrame, CViewFrameWnd);

std::vector<wxString> WrapSummary(const wxString& text, int width,
                                  const std::function<int(const wxString&)>& measure) {
  std::vector<wxString> lines;
  for (wxString rest : wxSplit(text, '\n', '\0')) {
    // The longest start of the rest that ends before a space and fits; the
    // spaces inside a line stay as they are.
    while (measure(rest) > width) {
      size_t cut = wxString::npos;
      for (size_t space = rest.find(' '); space != wxString::npos; space = rest.find(' ', space + 1)) {
        if (space > 0 && measure(rest.substr(0, space)) <= width)
          cut = space;
        else if (space > 0)
          break;
      }
      if (cut == wxString::npos) {
        // A first word wider than the line: on a line of its own.
        cut = rest.find(' ', rest.find_first_not_of(' '));
        if (cut == wxString::npos) break;
      }
      wxString piece = rest.substr(0, cut);
      piece.Trim(true);
      lines.push_back(piece);
      const size_t next = rest.find_first_not_of(' ', cut);
      rest = next == wxString::npos ? wxString() : rest.substr(next);
    }
    lines.push_back(rest);
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

namespace {

// Room between the field's edge and its text, on either side.
constexpr int kSummaryMargin = 2;

// The summary's bar: one line of text high for each line the summary takes
// at the bar's width (a failure's reason goes under the failure text, and a
// long one on as many lines as it needs), the lines drawn one under the
// other, centred together. When the bar's width changes the number of
// lines, relayout runs after the size event.
class ValidatorSummaryBar : public CExStatusBar {
 public:
  ValidatorSummaryBar(wxWindow* parent, std::function<void()> relayout)
      : CExStatusBar(parent, wxID_ANY, 0), relayout_(std::move(relayout)) {
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      event.Skip();
      if (Measure()) CallAfter([this] { relayout_(); });
    });
  }

  // The summary's text; true when the number of its lines changed (the
  // frame must lay out again).
  bool SetSummary(const wxString& text) {
    SetStatusText(text, 0);
    Refresh();
    return Measure();
  }

 protected:
  wxSize DoGetBestSize() const override {
    wxSize size = CExStatusBar::DoGetBestSize();
    size.y += (static_cast<int>(lines_.size()) - 1) * GetCharHeight();
    return size;
  }

  void DrawFieldText(wxDC& dc, const wxRect& rect, int field, int textHeight) override {
    (void)field;
    (void)textHeight;
    if (lines_.empty() || rect.width <= 0 || rect.height <= 0) return;
    const int height = dc.GetCharHeight();
    int y = rect.y + (rect.height - static_cast<int>(lines_.size()) * height) / 2;
    wxDCClipper clip(dc, rect);
    for (const wxString& line : lines_) {
      dc.DrawText(line, rect.x + GetBorderX() + kSummaryMargin, y);
      y += height;
    }
  }

 private:
  // Wraps the text at the field's width; true when its number of lines
  // changed.
  bool Measure() {
    wxRect field;
    int width = GetFieldRect(0, field) ? field.width - GetBorderX() - 2 * kSummaryMargin : 0;
    // Not laid out yet: no width to wrap at.
    if (width <= 0) width = std::numeric_limits<int>::max();
    const std::size_t before = lines_.size();
    lines_ =
        WrapSummary(GetStatusText(0), width, [this](const wxString& text) { return GetTextExtent(text).x; });
    if (lines_.size() == before) return false;
    InvalidateBestSize();
    return true;
  }

  std::function<void()> relayout_;
  std::vector<wxString> lines_{wxString()};
};

}  // namespace

CQVWebToolValidatorErrorFrame::CQVWebToolValidatorErrorFrame() {
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolValidatorErrorFrame::OnShowErrorListView, this,
       WM_QV_SHOWERRORLISTVIEW);
}

bool CQVWebToolValidatorErrorFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                           const wxSize& size, long style, const wxString& name) {
  if (!CQVWebToolChildFrame::Create(parent, id, pos, size, style, name)) return false;
  statusBar_ = new ValidatorSummaryBar(this, [this] { RecalcLayout(true); });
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
  if (statusBar_ != nullptr && static_cast<ValidatorSummaryBar*>(statusBar_)->SetSummary(text))
    RecalcLayout(true);
}

wxString CQVWebToolValidatorErrorFrame::GetSummary() const {
  return statusBar_ != nullptr ? statusBar_->GetStatusText(0) : wxString();
}

void CQVWebToolValidatorErrorFrame::OnShowErrorListView(utl::PrivateMessageEvent& message) {
  SwitchView(GetActiveView(), errorView_, this);
  message.SetResult(0);
}
