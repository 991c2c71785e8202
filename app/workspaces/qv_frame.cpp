/*
 * Keeps up to two bar panes above a child frame's main view and owns them from the moment they are
 * set until they are replaced or the frame goes. Setting a pane only stores the pointer;
 * PlaceWindows puts its window into the frame's sizer at a later layout. A pane that goes is taken
 * out of the sizer before it is deleted, so the sizer holds no item for a dead window.
 */
#include "app/workspaces/qv_frame.h"

#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CQVFrame, CChildFrameWnd);

CQVFrame::CQVFrame() = default;

CQVFrame::~CQVFrame() {
  // Before the window's own children go: a pane with a window leaves the
  // frame's child list (and its sizer) as it is deleted.
  if (wxSizer* sizer = GetFrameSizer()) {
    for (wxWindow* pane : {m_pToolBar, m_pTitleBar}) {
      if (pane != nullptr && sizer->GetItem(pane) != nullptr) sizer->Detach(pane);
    }
  }
  delete m_pToolBar;
  m_pToolBar = nullptr;
  delete m_pTitleBar;
  m_pTitleBar = nullptr;
}

bool CQVFrame::IsPaneWindow(wxWindow* pane) const {
  return pane != nullptr && pane->GetHandle() != nullptr && pane->GetParent() == this;
}

void CQVFrame::ShowTitleBar(int show) {
  if (m_pTitleBar == nullptr || m_pTitleBar->GetHandle() == nullptr) return;
  m_pTitleBar->Show(show != 0);
  RecalcLayout(true);
}

void CQVFrame::ShowToolBar(int show) {
  if (m_pToolBar == nullptr || m_pToolBar->GetHandle() == nullptr) return;
  m_pToolBar->Show(show != 0);
  RecalcLayout(true);
}

void CQVFrame::SetToolBarText1(const wxString&) {}

void CQVFrame::SetToolBarText2(const wxString&) {}

void CQVFrame::ClosePane() {}

void CQVFrame::SetTitleBarPane(wxWindow* pane) {
  // Setting the pane already held must stop here, since the code below would delete it while the
  // member still points at it.
  if (pane == m_pTitleBar) return;
  wxWindow* old = m_pTitleBar;
  // The member takes the new pane before the old one is deleted, so nothing that runs during the
  // deletion finds a dangling pointer here.
  m_pTitleBar = pane;
  if (old != nullptr && GetFrameSizer() != nullptr && GetFrameSizer()->GetItem(old) != nullptr) {
    GetFrameSizer()->Detach(old);
  }
  delete old;
}

void CQVFrame::SetToolBarPane(wxWindow* pane) {
  if (pane == m_pToolBar) return;
  wxWindow* old = m_pToolBar;
  m_pToolBar = pane;
  if (old != nullptr && GetFrameSizer() != nullptr && GetFrameSizer()->GetItem(old) != nullptr) {
    GetFrameSizer()->Detach(old);
  }
  delete old;
}

void CQVFrame::PlaceWindows() {
  if (wxSizer* sizer = GetFrameSizer()) {
    // This row advances only past bars that are windows of this frame, so without a title bar
    // window the tool bar takes row 0.
    size_t at = 0;
    for (wxWindow* pane : {m_pTitleBar, m_pToolBar}) {
      if (!IsPaneWindow(pane)) continue;
      wxSizerItem* item = sizer->GetItem(pane);
      // Each bar at its own row from the top, the title bar first.
      if (item == nullptr || sizer->GetItemCount() <= at || sizer->GetItem(at) != item) {
        // A window may be in a sizer only once, so a misplaced bar has to come out before it is
        // inserted again.
        if (item != nullptr) sizer->Detach(pane);
        sizer->Insert(at, pane, 0, wxEXPAND);
      }
      ++at;
    }
  }
  CChildFrameWnd::PlaceWindows();
}
