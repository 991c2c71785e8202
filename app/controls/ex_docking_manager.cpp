#include "app/controls/ex_docking_manager.h"

wxRect CExDockingManager::GetPaneButtonRect(const wxWindow* paneWindow, int button) const {
  for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
    const wxAuiDockUIPart& part = m_uiParts.Item(i);
    if (part.type != wxAuiDockUIPart::typePaneButton || part.pane == nullptr) continue;
    if (part.pane->window == paneWindow && part.button == button) return part.rect;
  }
  return wxRect();
}
