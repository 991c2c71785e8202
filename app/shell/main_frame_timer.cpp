// The main frame's 200 ms timer (id 1): each tick sizes the current
// workspace's browsers to their pages once every page has loaded, shows the
// current workspace's load progress in the status bar, keeps the inspection
// outline only in the engine under the pointer while the HTML inspector is
// in inspect mode, and turns any number of folder changes since the last
// tick into one reload of the current workspace without the cache.
//
// Every step works on the current workspace (the registry's current tab in
// its current mode), looked up afresh on each tick; a tab without a
// workspace reads an empty record and nothing happens. The engines' page
// sizes and load progress reach the views by messages and are read here as
// stored values; nothing waits.
//
// Threads: the user-interface thread (wxEVT_TIMER).

#include <wx/timer.h>

#include "app/controls/ex_ribbon_progress_bar.h"
#include "app/shell/main_frame.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/ribbon_ids.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_messages.h"

namespace {

// The ticks spent waiting for the engines' page sizes, shared by every
// workspace: a switch in the middle of a wait goes on counting.
int g_pageSizeWaitTicks = 0;
// The wait ends on the sixth unanswered tick, counting the tick that asked.
constexpr int kPageSizeWaitTicks = 5;

std::size_t CountBrowserViews(const CQVBrowserViewList& browsers) {
  std::lock_guard<std::recursive_mutex> hold(browsers.GetLock());
  return browsers.GetCount();
}

CQVWebToolController* CurrentWebToolController() {
  auto* pane = dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetCurrentTab()->webToolPane);
  return pane != nullptr ? pane->GetController() : nullptr;
}

}  // namespace

void CMainFrame::BindTimerCommands() {
  Bind(wxEVT_TIMER, &CMainFrame::OnTimer, this);
}

int& CMainFrame::PageSizeWaitTicks() {
  return g_pageSizeWaitTicks;
}

void CMainFrame::OnTimer(wxTimerEvent& event) {
  // Another timer's tick (the window placement's own) goes on to its
  // handler.
  if (event.GetId() != kMainFrameTimerId) {
    event.Skip();
    return;
  }
  // The current workspace and the tab's web tool, looked up once per tick.
  CQVContext& context = CQVContext::Instance();
  const std::shared_ptr<CQVContext::Impl>& tab = context.GetCurrentTab();
  CQVContext::Impl::Data* workspace = tab->GetData(tab->mode);
  auto* pane = dynamic_cast<CQVWebTool*>(tab->webToolPane);
  CQVWebToolController* controller = pane != nullptr ? pane->GetController() : nullptr;
  UpdateAutoBrowserSize(*workspace, tab->mode);
  UpdateLoadProgress(*workspace, tab->mode, controller);
  UpdateInspectorMarks(*workspace, controller);
  ReloadChangedFolder();
}

void CMainFrame::UpdateAutoBrowserSize(CQVContext::Impl::Data& workspace, std::int32_t mode) {
  CQVContextData::Impl& settings = *workspace.settings;
  CQVBrowserViewList& browsers = workspace.lists.browserViews;
  // The flags first: once the size is applied a tick costs two flag tests.
  if (settings.automaticSize != 1 || settings.pageSizeApplied != 0 || CountBrowserViews(browsers) == 0 ||
      !browsers.AllPagesLoaded()) {
    return;
  }
  if (settings.pageSizeRequested == 0) {
    browsers.UpdatePositionAndSize();
    browsers.RequestPageDimensions();
    settings.pageSizeRequested = 1;
    g_pageSizeWaitTicks = 0;
  }
  wxSize size(0, 0);
  if (!browsers.GetMaxPageSize(size)) {
    // Not every engine answered yet: wait, at most until the sixth tick,
    // then go on with the answers that did arrive.
    if (++g_pageSizeWaitTicks <= kPageSizeWaitTicks) return;
  }
  // Automatic size changes the height only.
  size.x = settings.browserWidth;
  g_pageSizeWaitTicks = 0;
  browsers.SetBrowserSize(size);
  if (mode == kWorkspaceModeDesign) workspace.lists.views.EqualizeDocumentSizes();
  settings.pageSizeApplied = 1;
  workspace.lists.views.RescaleScroll();
}

int CMainFrame::LoadProgress(const CQVContext::Impl::Data& workspace, std::int32_t mode,
                             CQVWebToolController* controller) {
  const CQVBrowserViewList& browsers = workspace.lists.browserViews;
  const std::size_t views = CountBrowserViews(browsers);
  if (views == 0) return 100;
  int total = 0;
  browsers.GetTotalLoadProgress(total);
  double count = static_cast<double>(views);
  if (mode == kWorkspaceModeDesign) {
    // The web tool's background document counts as one more page; without
    // a valid one (or without a pane) it counts as loaded.
    if (controller != nullptr && controller->GetBackgroundDocument().is_valid()) {
      total += controller->GetBackgroundDocument().load_progress();
    } else {
      total += 100;
    }
    count += 1;
  }
  return static_cast<int>(total / count);
}

int CMainFrame::CurrentLoadProgress() const {
  CQVContext& context = CQVContext::Instance();
  const std::shared_ptr<CQVContext::Impl>& tab = context.GetCurrentTab();
  return LoadProgress(*tab->GetData(tab->mode), tab->mode, CurrentWebToolController());
}

void CMainFrame::UpdateLoadProgress(const CQVContext::Impl::Data& workspace, std::int32_t mode,
                                    CQVWebToolController* controller) {
  if (status_ == nullptr || status_->GetProgressBar() == nullptr) return;
  CExMFCRibbonProgressBar* bar = status_->GetProgressBar();
  const int progress = LoadProgress(workspace, mode, controller);
  if (progress >= 100) {
    if (bar->GetShown()) {
      bar->SetShown(false);
      bar->Refresh();
    }
    return;
  }
  bar->SetValue(progress);
  bar->SetShown(true);
  bar->Refresh();
}

void CMainFrame::UpdateInspectorMarks(CQVContext::Impl::Data& workspace, CQVWebToolController* controller) {
  if (controller == nullptr || !controller->GetHtmlInspector().IsInspectMode()) return;
  workspace.lists.browserViews.HideInspectorMarksAwayFromCursor();
}

void CMainFrame::ReloadChangedFolder() {
  if (folderChanged_ == 0) return;
  folderChanged_ = 0;
  RefreshCurrentWorkspace(kReloadBypassingCache);
}
