/*
 * Shows a validation's messages as rows and leads from a row to its line in the editor.
 * FillMessages writes the line's text into the first column and OnItemClick parses it back from
 * there, so the rows keep no separate line numbers. Clicks do nothing until the controller is set.
 */
#include "app/webtools/web_tool_validator_error_view.h"

#include <wx/stc/stc.h>

#include <limits>

#include "app/controls/gui_helpers.h"
#include "app/utl/module_text.h"
#include "app/utl/string_table.h"
#include "app/webtools/validator_state.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_validator_edit_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorErrorView, CExListView);

namespace {

constexpr int kMessageLineColumnWidth = 70;
constexpr int kMessageProblemColumnWidth = 1000;

}  // namespace

// Adds up in 64 bits and checks the int limit after each digit, so the sum itself cannot overflow.
// "12abc" gives 12, "abc" gives 0 and "2147483648" gives 0.
int ParseMessageLine(const wxString& text) {
  long long line = 0;
  for (wxUniChar c : text) {
    if (c < '0' || c > '9') break;
    line = line * 10 + (c - '0');
    if (line > std::numeric_limits<int>::max()) return 0;
  }
  return static_cast<int>(line);
}

CQVWebToolValidatorErrorView::CQVWebToolValidatorErrorView() = default;

bool CQVWebToolValidatorErrorView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                          const wxSize& size, long style, const wxString& name) {
  if (!CExListView::Create(parent, id, pos, size, style, name)) return false;
  wxListCtrl* list = GetListCtrl();
  wxFont font;
  CreateMessageFaceFont(font, 90);
  if (font.IsOk()) list->SetFont(font);
  list->SetWindowStyleFlag(list->GetWindowStyleFlag() | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
  list->AppendColumn(utl::LoadString(646), wxLIST_FORMAT_LEFT, kMessageLineColumnWidth);
  list->AppendColumn(utl::LoadString(647), wxLIST_FORMAT_LEFT, kMessageProblemColumnWidth);
  list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
    event.Skip();
    OnItemClick(event.GetIndex());
  });
  // A row that is already selected sends no new selection event, so activating it (double-click or
  // Enter) is what brings the user back to its line.
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
    event.Skip();
    OnItemClick(event.GetIndex());
  });
  return true;
}

void CQVWebToolValidatorErrorView::FillMessages(const CQVValidatorResult& result) {
  wxListCtrl* list = GetListCtrl();
  // Holds back repainting while the rows are replaced; the Thaw at the end must match it.
  list->Freeze();
  list->DeleteAllItems();
  if (result.messages.empty()) {
    // The first column stays empty, which parses as 0, so a click on this row selects nothing.
    const long row = list->InsertItem(0, wxString());
    list->SetItem(row, 1, utl::LoadString(815));
  } else {
    long row = 0;
    for (const auto& [line, message] : result.messages) {
      list->InsertItem(row, utl::FromUtf8(std::string(line)));
      list->SetItem(row, 1, utl::FromUtf8(std::string(message)));
      ++row;
    }
  }
  list->Thaw();
}

void CQVWebToolValidatorErrorView::OnItemClick(long row) {
  wxListCtrl* list = GetListCtrl();
  if (row < 0 || row >= list->GetItemCount() || controller == nullptr) return;
  const int line = ParseMessageLine(list->GetItemText(row, 0));
  if (line <= 0) return;
  if (CQVWebToolValidatorEditView* editor = controller->GetValidatorState().GetEditView())
    editor->SelectLine(line);
}
