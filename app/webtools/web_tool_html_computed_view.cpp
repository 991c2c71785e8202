/*
 * Shows the inspected element's computed properties as a two-column list, with a coloured heading
 * row above each group. RefreshComputed asks the controller's inspector for the style and hands it
 * to Fill, which writes the rows, records which are headings and measures the names. FitColumns
 * turns that measure, the user's dragged widths and the client width into column widths.
 * InsertColumns has to run before Fill, which writes into the second column. The heading rows also
 * decide the tool tip shown under the pointer.
 */
#include "app/webtools/web_tool_html_computed_view.h"

#include <wx/listctrl.h>

#include <algorithm>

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
  RefuseRowChoice();
  Bind(wxEVT_SIZE, &CQVWebToolHtmlComputedView::OnSize, this);
  Bind(wxEVT_IDLE, &CQVWebToolHtmlComputedView::OnIdle, this);
  list->Bind(wxEVT_LIST_COL_END_DRAG, &CQVWebToolHtmlComputedView::OnColumnDragged, this);
  // Which child holds the rows is known once the list is laid out: each
  // child's pointer moves are looked at, those of the rows' window used.
  for (wxWindow* child : list->GetChildren()) {
    child->Bind(wxEVT_MOTION, &CQVWebToolHtmlComputedView::OnRowsMotion, this);
    // Forgetting the tip on leaving matters as much as removing it: OnRowsMotion skips a tip equal
    // to the remembered one, so coming back to the same row would otherwise show none.
    child->Bind(wxEVT_LEAVE_WINDOW, [this, child](wxMouseEvent& event) {
      event.Skip();
      if (toolTip_.empty()) return;
      toolTip_.clear();
      child->UnsetToolTip();
    });
  }
  return true;
}

wxWindow* CQVWebToolHtmlComputedView::RowsWindow() const {
  // The list's children are its header, at its top, and the rows' window
  // below it.
  wxListCtrl* list = GetListCtrl();
  if (list == nullptr) return nullptr;
  wxWindow* rows = nullptr;
  for (wxWindow* child : list->GetChildren()) {
    // The lowest child wins: with the header at y 0 and another child at y 24, the second is
    // returned. Null when the list has no children.
    if (rows == nullptr || child->GetPosition().y > rows->GetPosition().y) rows = child;
  }
  return rows;
}

void CQVWebToolHtmlComputedView::OnColumnDragged(wxListEvent& event) {
  event.Skip();
  const int column = event.GetColumn();
  // The width is the list's once its handling of the drag is over.
  CallAfter([this, column] {
    wxListCtrl* list = GetListCtrl();
    // This runs later from the event queue, so the list and the column are checked again at that
    // time.
    if (list == nullptr || column < 0 || column >= list->GetColumnCount()) return;
    columns_.UserSized(column, list->GetColumnWidth(column));
    FitColumns();
  });
}

void CQVWebToolHtmlComputedView::OnRowsMotion(wxMouseEvent& event) {
  event.Skip();
  wxListCtrl* list = GetListCtrl();
  wxWindow* rows = RowsWindow();
  // The handler is bound to each child, and positions are relative to the child that sent the
  // event; those from the header would hit the wrong row.
  if (list == nullptr || rows == nullptr || event.GetEventObject() != rows) return;
  int flags = 0;
  const long row = list->HitTest(event.GetPosition(), flags);
  wxString tip;
  if (row >= 0 && (flags & wxLIST_HITTEST_ONITEM) != 0) {
    // The binary search relies on ascending row numbers, which Fill ensures by adding headings
    // from the top down.
    const bool heading =
        std::binary_search(m_headingRows.begin(), m_headingRows.end(), static_cast<int>(row));
    tip = ComputedColumns::RowToolTip(list->GetItemText(row, 0), list->GetItemText(row, 1), heading);
  }
  // The pointer moves many times within one row; the tip is touched only when its text changes.
  if (tip == toolTip_) return;
  toolTip_ = tip;
  if (tip.empty()) {
    rows->UnsetToolTip();
  } else {
    rows->SetToolTip(tip);
  }
}

void CQVWebToolHtmlComputedView::InsertColumns() {
  wxListCtrl* list = GetListCtrl();
  // Calling this again is harmless: columns already present are left as they are.
  if (list == nullptr || list->GetColumnCount() != 0) return;
  list->InsertColumn(0, "Property", wxLIST_FORMAT_LEFT);
  list->InsertColumn(1, "Value", wxLIST_FORMAT_LEFT);
  FitColumns();
}

void CQVWebToolHtmlComputedView::FitColumns() {
  wxListCtrl* list = GetListCtrl();
  if (list == nullptr || list->GetColumnCount() < 2) return;
  const int client = list->GetClientSize().x;
  if (client <= 0) return;
  const auto [name, value] = columns_.Widths(client);
  // Widths are set only when they differ, because this also runs on every idle event and would
  // otherwise keep resizing the columns.
  if (list->GetColumnWidth(0) != name) list->SetColumnWidth(0, name);
  if (list->GetColumnWidth(1) != value) list->SetColumnWidth(1, value);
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
  // When no style is found the rows already shown stay.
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
  int longestName = 0;
  const tools::module_wstring* title = nullptr;
  for (const auto& [group, property] : properties) {
    // A heading is added whenever the group differs from the one before. Two properties of one
    // group followed by one of another give headings at rows 0 and 3 and properties at rows 1, 2
    // and 4. A group that came back later would get a second heading.
    if (title == nullptr || *title != group) {
      title = &group;
      m_headingRows.push_back(static_cast<int>(row));
      list->InsertItem(row, utl::ToWxString(group));
      list->SetItem(row, 1, wxString());
      list->SetItemBackgroundColour(row, heading);
      ++row;
    }
    const wxString name = utl::ToWxString(property.name());
    // Only property names are measured, not group titles, so a long title does not widen the first
    // column.
    longestName = std::max(longestName, list->GetTextExtent(name).x);
    list->InsertItem(row, name);
    list->SetItem(row, 1, utl::ToWxString(property.value()));
    ++row;
  }
  // The new measure must be in place before FitColumns, which computes the widths from it.
  columns_.SetLongestName(longestName);
  FitColumns();
  list->Thaw();
  list->Refresh();
}

void CQVWebToolHtmlComputedView::DeleteAllRows() {
  wxListCtrl* list = GetListCtrl();
  if (list == nullptr) return;
  list->Freeze();
  // Only the rows go; the columns and their widths stay for the next Fill.
  list->DeleteAllItems();
  list->Thaw();
}
