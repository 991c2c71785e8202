/*
 * Makes a page's window hidden, has the derived page fill it, and afterwards passes the page's
 * changes to the Apply button.
 */
#include "app/shell/qv_options_page.h"

bool CQVOptionsPage::CreatePage(wxWindow* dialog, const wxSize& size) {
  if (!Create(dialog, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxBORDER_NONE)) return false;
  Hide();
  InitPage();
  initialised = 1;
  return true;
}

void CQVOptionsPage::NotifyChanged() {
  // This also covers a page without a window, whose GetParent() is still null.
  if (initialised == 0) return;
  if (wxWindow* apply = GetParent()->FindWindow(IDC_OPTIONS_APPLY)) apply->Enable();
}
