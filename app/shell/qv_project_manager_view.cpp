/*
 * Shows projects as rows of a two-column report list and lets the user change them there. Fill
 * copies names and paths out of the project list; after that the add, edit and remove handlers
 * work on the row texts alone and never touch the project list. Keys and double clicks end in the
 * same public handlers that other code can call, and a cancelled dialog or a refused question
 * leaves the rows as they were.
 */
#include "app/shell/qv_project_manager_view.h"

#include "app/controls/gui_helpers.h"
#include "app/controls/message_boxes.h"
#include "app/shell/project_list.h"
#include "app/shell/qv_add_project_dialog.h"
#include "app/shell/qv_project_manager_layout.h"
#include "app/utl/string_table.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVProjectManagerView, CView);

CQVProjectManagerView::CQVProjectManagerView() = default;

bool CQVProjectManagerView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style, name)) return false;
  list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_NONE);
  wxFont font;
  CreateMessageFaceFont(font, 90);
  list_->SetFont(font);
  list_->InsertColumn(0, utl::LoadString(618), wxLIST_FORMAT_LEFT);
  list_->InsertColumn(1, utl::LoadString(628), wxLIST_FORMAT_LEFT);
  // The header is fixed: no click does anything, no column is resized.
  list_->Bind(wxEVT_LIST_COL_BEGIN_DRAG, [](wxListEvent& event) { event.Veto(); });
  list_->Bind(wxEVT_LIST_COL_CLICK, [](wxListEvent&) {});
  list_->Bind(wxEVT_LIST_COL_RIGHT_CLICK, [](wxListEvent&) {});
  list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
    // A double click on a row edits it; Enter comes through the key hook.
    if (event.GetIndex() >= 0) OnEditProject();
  });
  // A key the hook does not skip goes no further, so Enter cannot also activate the row and open
  // the dialog a second time.
  list_->Bind(wxEVT_CHAR_HOOK, &CQVProjectManagerView::OnCharHook, this);
  Bind(wxEVT_SIZE, &CQVProjectManagerView::OnSize, this);
  // The view passes focus on to the list, since the key hook is bound there.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { list_->SetFocus(); });
  return true;
}

void CQVProjectManagerView::Fill(const ProjectList& list) {
  // Clearing first makes a repeated Fill replace the rows instead of adding to them.
  list_->DeleteAllItems();
  for (long row = 0; row < static_cast<long>(list.projects.size()); ++row) {
    list_->InsertItem(row, list.GetName(static_cast<int>(row)));
    list_->SetItem(row, 1, list.GetPath(static_cast<int>(row)));
  }
}

void CQVProjectManagerView::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  list_->SetSize(client);
  int name = 0;
  int path = 0;
  // A client 600 pixels wide gives columns of 150 and 450.
  ProjectManagerColumns(client.x, &name, &path);
  list_->Freeze();
  list_->SetColumnWidth(0, name);
  list_->SetColumnWidth(1, path);
  list_->Thaw();
}

void CQVProjectManagerView::OnCharHook(wxKeyEvent& event) {
  // HasModifiers covers Ctrl and Alt but not Shift, so Shift+Delete still removes a project while
  // Ctrl+Delete is passed on.
  if (event.HasModifiers()) {
    event.Skip();
    return;
  }
  switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      OnEditProject();
      return;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
      OnAddProject();
      return;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      OnRemoveProject();
      return;
    default:
      event.Skip();
  }
}

void CQVProjectManagerView::OnAddProject() {
  CQVAddProjectDialog dialog(utl::LoadString(630), list_, this);
  if (dialog.ShowModal() != wxID_OK) return;
  // Inserting at the item count appends: with three rows the new one gets index 3.
  const long row = list_->InsertItem(list_->GetItemCount(), dialog.m_name);
  list_->SetItem(row, 1, dialog.m_path);
}

void CQVProjectManagerView::OnEditProject() {
  if (!HasSelection()) return;
  const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return;
  CQVAddProjectDialog dialog(utl::LoadString(629), list_, this);
  dialog.m_name = list_->GetItemText(row, 0);
  dialog.m_path = list_->GetItemText(row, 1);
  dialog.SetEditedRow(row);
  if (dialog.ShowModal() != wxID_OK) return;
  list_->SetItem(row, 0, dialog.m_name);
  list_->SetItem(row, 1, dialog.m_path);
}

void CQVProjectManagerView::OnRemoveProject() {
  if (!HasSelection()) return;
  const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (row < 0) return;
  if (AskRemoveProject(this) != IDYES) return;
  list_->DeleteItem(row);
  // Clears selection and focus from the rows that remain, so pressing Delete again does nothing
  // until the user selects a row, rather than taking the neighbour that moved up.
  for (long other = 0; other < list_->GetItemCount(); ++other) {
    list_->SetItemState(other, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
}
