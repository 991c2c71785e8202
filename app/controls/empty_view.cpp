/*
 * Registers the view for creation by class name, which needs its default constructor, and ignores
 * the style passed to Create.
 */
#include "app/controls/empty_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CEmptyView, CView);

CEmptyView::CEmptyView() = default;

bool CEmptyView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long,
                        const wxString& name) {
  return CView::Create(parent, id, pos, size, wxBORDER_NONE, name);
}
