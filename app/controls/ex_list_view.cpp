#include "app/controls/ex_list_view.h"

#include <wx/sizer.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CExListView, CView);

CExListView::CExListView() = default;

bool CExListView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style, name)) return false;
  list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_SIMPLE);
  // The list draws rows and background into one buffer: nothing is erased
  // under the rows before they are drawn again.
  list_->SetDoubleBuffered(true);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list_, 1, wxEXPAND);
  SetSizer(sizer);
  return true;
}

void CExListView::RefuseRowChoice() {
  if (list_ == nullptr) return;
  list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CExListView::OnRowChosen, this);
  list_->Bind(wxEVT_LIST_ITEM_FOCUSED, &CExListView::OnRowChosen, this);
  // The list hands each mouse event of its rows' window to itself first,
  // and the news that the window took the keyboard: taken here, its own
  // code never sees a press, nor makes its first row current when it gets
  // the keyboard. The keys that would move a current row scroll the rows
  // instead, before the list sees them.
  for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_DCLICK,
                           wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK})
    list_->Bind(type, &CExListView::OnButton, this);
  list_->Bind(wxEVT_SET_FOCUS, [](wxFocusEvent&) {});
  list_->Bind(wxEVT_KEY_DOWN, &CExListView::OnScrollKey, this);
}

void CExListView::OnScrollKey(wxKeyEvent& event) {
  const long count = list_->GetItemCount();
  if (count == 0 || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  // The row brought into view, which scrolls the rows as far as it needs.
  const long top = std::max(0L, list_->GetTopItem());
  const long page = std::max(1, list_->GetCountPerPage());
  long row = -1;
  switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      row = top - 1;
      break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      row = top + page;
      break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      row = top - page;
      break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      row = top + 2 * page - 1;
      break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      row = 0;
      break;
    case WXK_END:
    case WXK_NUMPAD_END:
      row = count - 1;
      break;
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
      // Nothing moves sideways (as with a current row, the keyboard stays).
      return;
    default:
      event.Skip();
      return;
  }
  list_->EnsureVisible(std::clamp(row, 0L, count - 1));
}

void CExListView::OnButton(wxMouseEvent&) {
  list_->SetFocus();
}

void CExListView::OnRowChosen(wxListEvent& event) {
  event.Skip();
  if (takeBackPending_) return;
  takeBackPending_ = true;
  CallAfter([this] {
    takeBackPending_ = false;
    TakeBackRows();
  });
}

void CExListView::TakeBackRows() {
  for (long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
       row = list_->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    list_->SetItemState(row, 0, wxLIST_STATE_SELECTED);
  const long current = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  if (current >= 0) list_->SetItemState(current, 0, wxLIST_STATE_FOCUSED);
}
