/*
 * Builds a splitter with two views created by class and keeps its sash in proportion as the window
 * is resized. Create feeds the saved widths to m_split before any sizing, OnSize asks m_split for
 * each new left width, and the destructor writes the widths back.
 */
#include "app/controls/view_split_2h.h"

#include <wx/event.h>

#include "app/controls/control_ids.h"
#include "app/controls/profile_ints.h"

wxIMPLEMENT_DYNAMIC_CLASS(CViewSplit2H, CView);

CViewSplit2H::CViewSplit2H() = default;

CViewSplit2H::~CViewSplit2H() {
  // The splitter is still alive here: child windows go after this body.
  if (m_strSection.empty() || splitter_ == nullptr || !m_split.HasBeenSized()) return;
  if (!m_strWidthEntry.empty()) WriteProfileInt(m_strSection, m_strWidthEntry, m_split.GetLastTotalWidth());
  if (!m_strLeftWidthEntry.empty()) WriteProfileInt(m_strSection, m_strLeftWidthEntry, GetLeftWidth());
}

bool CViewSplit2H::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long,
                          const wxString& name) {
  if (!CView::Create(parent, id, pos, size, wxBORDER_NONE | wxCLIP_CHILDREN, name)) return false;
  if (!m_strSection.empty()) {
    // A missing or unnamed entry gives 0 for the total and -1 for the left width.
    const int total = m_strWidthEntry.empty() ? 0 : ReadProfileInt(m_strSection, m_strWidthEntry, 0);
    const int left = m_strLeftWidthEntry.empty() ? -1 : ReadProfileInt(m_strSection, m_strLeftWidthEntry, -1);
    m_split.Restore(total, left);
  }
  splitter_ = new CExSplitterWnd(this, AFX_IDW_PANE_FIRST, wxPoint(0, 0), wxSize(0, 0));
  CView* left = CView::CreateByClass(m_pLeftClass);
  if (!left->Create(splitter_, AFX_IDW_PANE_FIRST, wxPoint(0, 0), wxSize(0, 0))) {
    // Only the pane that failed is deleted here; the splitter is already a child of the view and
    // goes with it.
    delete left;
    return false;
  }
  left_ = left;
  CView* right = CView::CreateByClass(m_pRightClass);
  if (!right->Create(splitter_, AFX_IDW_PANE_FIRST + 1, wxPoint(0, 0), wxSize(0, 0))) {
    delete right;
    return false;
  }
  right_ = right;
  splitter_->SplitVertically(left_, right_, 0);
  // Bound last, so OnSize can rely on the splitter and both panes being there.
  Bind(wxEVT_SIZE, &CViewSplit2H::OnSize, this);
  return true;
}

int CViewSplit2H::GetLeftWidth() const {
  return splitter_ != nullptr ? splitter_->GetSashPosition() : 0;
}

void CViewSplit2H::OnSize(wxSizeEvent& event) {
  event.Skip();
  const wxSize client = GetClientSize();
  const int left = m_split.OnSize(client.x, GetLeftWidth());
  // A negative answer means no layout for this size, so splitter and sash stay as they are.
  if (left < 0) return;
  // The splitter is resized first, so the sash position is applied to the new width.
  splitter_->SetSize(0, 0, client.x, client.y);
  splitter_->SetSashPosition(left, true);
}
