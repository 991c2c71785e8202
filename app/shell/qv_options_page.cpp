#include "app/shell/qv_options_page.h"

bool CQVOptionsPage::CreatePage(wxWindow* dialog) {
  if (!Create(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE))
    return false;
  Hide();
  InitPage();
  initialised = 1;
  return true;
}

void CQVOptionsPage::NotifyChanged() {
  if (initialised == 0) return;
  if (wxWindow* apply = GetParent()->FindWindow(IDC_OPTIONS_APPLY)) apply->Enable();
}
