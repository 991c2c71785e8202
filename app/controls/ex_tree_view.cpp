/*
 * Creates a tree that fills the view and turns its events into calls to virtual handlers, which
 * are empty here for derived views to override. Mouse presses are sorted by hit test, label edits
 * and selection moves arrive as control notifications, and keys pass through a hook first. The
 * handlers share the tree pointer, which stays null until Create has succeeded.
 */
#include "app/controls/ex_tree_view.h"

#include <wx/event.h>

#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/gdi_helpers.h"

wxIMPLEMENT_DYNAMIC_CLASS(CExTreeView, CView);

CExTreeView::CExTreeView() = default;

long CExTreeView::PreCreateWindow(long) {
  return TVS_HASBUTTONS | TVS_LINESATROOT;
}

bool CExTreeView::PreTranslateKey(wxKeyEvent&) {
  return false;
}

void CExTreeView::OnItemLabelEdited(NMTVDISPINFO*) {}
void CExTreeView::OnItemLabelClick(HTREEITEM) {}
void CExTreeView::OnItemIconClick(HTREEITEM) {}
void CExTreeView::OnItemLinkClick(HTREEITEM) {}
void CExTreeView::OnItemKeySelected(HTREEITEM) {}

bool CExTreeView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name) {
  // Runs before any window exists, so an override must not use the view's window or tree. The
  // result goes to the tree alone; the view's own style is fixed below.
  const long options = PreCreateWindow(style);
  if (!CView::Create(parent, id, pos, size, wxBORDER_NONE | wxCLIP_CHILDREN, name)) return false;
  auto* tree = new CExTreeCtrl();
  if (!tree->Create(this, kTreeId, wxPoint(0, 0), GetClientSize(), options)) {
    delete tree;
    return false;
  }
  // Set only once the tree's window exists: after a failed Create, GetTreeCtrl still returns null.
  tree_ = tree;
  tree_->SetFont(MakePointFont(kFontTenths, "Courier New"));
  Bind(wxEVT_SIZE, &CExTreeView::OnSize, this);
  // The tree hands every left-button press on to this view.
  Bind(wxEVT_LEFT_DOWN, &CExTreeView::OnTreeLeftDown, this);
  Bind(EVT_CONTROL_NOTIFY, &CExTreeView::OnTreeNotify, this);
  Bind(wxEVT_CHAR_HOOK, &CExTreeView::OnCharHook, this);
  return true;
}

void CExTreeView::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (tree_ != nullptr) tree_->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
}

void CExTreeView::OnTreeLeftDown(wxMouseEvent& event) {
  event.Skip();
  if (tree_ == nullptr) return;
  // The tree covers the view from (0, 0): the point is the same in both.
  const wxPoint point = event.GetPosition();
  unsigned int flags = 0;
  HTREEITEM item = tree_->HitTest(point, &flags);
  if (item == nullptr) return;
  if (tree_->IsPointOnItemLink(item, point)) {
    OnItemLinkClick(item);
  } else if (flags & TVHT_ONITEMBUTTON) {
    // The tree expands or collapses the item itself.
  } else if (flags & TVHT_ONITEMICON) {
    OnItemIconClick(item);
  } else if (flags & TVHT_ONITEMLABEL) {
    OnItemLabelClick(item);
  }
}

void CExTreeView::OnTreeNotify(ControlNotifyEvent& event) {
  // Notifications from other controls travel on unhandled.
  if (tree_ == nullptr || event.GetSender() != tree_) {
    event.Skip();
    return;
  }
  if (event.GetCode() == TVN_ENDLABELEDIT) {
    auto* info = reinterpret_cast<NMTVDISPINFO*>(event.GetExtra());
    // Stored before the handler runs, so an override already reads the new label from the tree.
    // Null or empty text leaves the old label.
    if (info->pszText != nullptr && !info->pszText->empty()) tree_->SetItemText(info->item, *info->pszText);
    OnItemLabelEdited(info);
  } else if (event.GetCode() == TVN_SELCHANGED) {
    OnItemKeySelected(reinterpret_cast<HTREEITEM>(event.GetExtra()));
  }
  event.SetResult(0);
}

void CExTreeView::OnCharHook(wxKeyEvent& event) {
  // Without Skip the key goes no further, so the focused control never sees it.
  if (!PreTranslateKey(event)) event.Skip();
}
