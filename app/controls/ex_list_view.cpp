#include "app/controls/ex_list_view.h"

#include <wx/sizer.h>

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
