#include "app/webtools/web_tool_html_computed_view.h"

#include <wx/listctrl.h>

#include "app/utl/module_text.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool_controller.h"
#include "halcyne/css/css_element_style.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlComputedView, CExListView);

CQVWebToolHtmlComputedView::CQVWebToolHtmlComputedView() = default;

bool CQVWebToolHtmlComputedView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                        const wxSize& size, long style, const wxString& name) {
  if (!CExListView::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, name)) return false;
  wxListCtrl* list = GetListCtrl();
  list->SetWindowStyleFlag(list->GetWindowStyleFlag() | wxLC_NO_HEADER);
  RefuseRowChoice();
  Bind(wxEVT_SIZE, &CQVWebToolHtmlComputedView::OnSize, this);
  Bind(wxEVT_IDLE, &CQVWebToolHtmlComputedView::OnIdle, this);
  return true;
}

void CQVWebToolHtmlComputedView::InsertColumns() {
  wxListCtrl* list = GetListCtrl();
  if (list == nullptr || list->GetColumnCount() != 0) return;
  list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT);
  list->InsertColumn(1, wxString(), wxLIST_FORMAT_LEFT);
  FitColumns();
}

void CQVWebToolHtmlComputedView::FitColumns() {
  wxListCtrl* list = GetListCtrl();
  if (list == nullptr || list->GetColumnCount() < 2) return;
  const int half = list->GetClientSize().x / 2;
  if (half <= 0) return;
  for (int column : {0, 1}) {
    if (list->GetColumnWidth(column) != half) list->SetColumnWidth(column, half);
  }
}

void CQVWebToolHtmlComputedView::OnSize(wxSizeEvent& event) {
  event.Skip();
  Layout();
  FitColumns();
}

void CQVWebToolHtmlComputedView::OnIdle(wxIdleEvent& event) {
  event.Skip();
  FitColumns();
}

void CQVWebToolHtmlComputedView::RefreshComputed() {
  if (m_pController == nullptr) return;
  bool found = false;
  std::shared_ptr<const css::CssStyleSummary> summary;
  m_pController->GetHtmlInspector().QueryInspectedStyle(found, summary, nullptr);
  if (found && summary) Fill(*summary);
}

void CQVWebToolHtmlComputedView::Fill(const css::CssStyleSummary& summary) {
  wxListCtrl* list = GetListCtrl();
  list->Freeze();
  list->DeleteAllItems();
  m_headingRows.clear();
  const css::CssComputedProperties properties = summary.computed_properties();
  const wxColour heading(kHeadingRed, kHeadingGreen, kHeadingBlue);
  long row = 0;
  const tools::module_wstring* title = nullptr;
  for (const auto& [group, property] : properties) {
    if (title == nullptr || *title != group) {
      title = &group;
      m_headingRows.push_back(static_cast<int>(row));
      list->InsertItem(row, utl::ToWxString(group));
      list->SetItem(row, 1, wxString());
      list->SetItemBackgroundColour(row, heading);
      ++row;
    }
    list->InsertItem(row, utl::ToWxString(property.name()));
    list->SetItem(row, 1, utl::ToWxString(property.value()));
    ++row;
  }
  list->Thaw();
  list->Refresh();
}

void CQVWebToolHtmlComputedView::DeleteAllRows() {
  wxListCtrl* list = GetListCtrl();
  if (list == nullptr) return;
  list->Freeze();
  list->DeleteAllItems();
  list->Thaw();
}
