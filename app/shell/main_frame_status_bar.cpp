// The Options page's Status Bar command: it shows or hides the frame's
// status bar, and the tabs take over or give back the bar's rows. Its check
// mark (the command state table) follows whether the bar is shown. The
// choice lasts for the run: like the ribbon's folding it is not stored.
//
// Threads: the user-interface thread.

#include "app/shell/main_frame.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/ribbon_ids.h"

void CMainFrame::BindStatusBarCommand() {
  Bind(wxEVT_MENU, &CMainFrame::OnViewStatusBar, this, ID_VIEW_STATUS_BAR);
}

void CMainFrame::OnViewStatusBar(wxCommandEvent&) {
  // Without a bar (a frame being torn down) there is nothing to show.
  if (status_ == nullptr) return;
  status_->Show(!status_->IsShown());
  // The frame is laid out again at once: the client area grows or shrinks
  // by the bar and the tabs, with the views inside them, follow it.
  SendSizeEvent();
  Refresh();
}
