#include "app/workspaces/workspace_actions.h"

#include "app/utl/url_helpers.h"
#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_pane.h"
#include "app/workspaces/workspace_host.h"

#include <wx/app.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace {

// The current tab key with that tab's mode.
CQVWorkspaceKey CurrentKey() {
  CQVContext& context = CQVContext::Instance();
  return {context.GetCurrentTabKey(), context.GetCurrentTab()->mode};
}

// The web tools follow the Design workspace's page: validation and the
// background document.
void ValidateAndLoadBackground(const CQVWorkspaceKey& key, const wxString& url) {
  if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->StartPageValidation(key, url);
  if (IQVWebToolPane* pane = CQVContext::Instance().GetTab(key.tab)->webToolPane) pane->Navigate(url);
}

// ValidateAndLoadBackground once the engines have their loads or reloads
// (posted before): clearing the web tools and starting the validation and the
// background document ahead of them held every page back by as long. It
// goes with the web tool pane: a pane closed with its tab, or its frame
// on its way out, starts nothing.
void ValidateAndLoadBackgroundAfterTheLoads(const CQVWorkspaceKey& key, const wxString& url) {
  IQVWebToolPane* pane = CQVContext::Instance().GetTab(key.tab)->webToolPane;
  wxWindow* window = pane != nullptr ? pane->GetPaneWindow() : nullptr;
  if (window == nullptr || wxTheApp == nullptr) {
    ValidateAndLoadBackground(key, url);
    return;
  }
  // On the app's own queue, behind the loads.
  wxTheApp->CallAfter([pane = wxWeakRef<wxWindow>(window), key, url] {
    if (!pane) return;
    // A floating pane's frame is not the main window's child.
    CQVWorkspaceHost* host = GetWorkspaceHost();
    for (wxWindow* top : {wxGetTopLevelParent(pane.get()), host != nullptr ? host->GetMainWindow() : nullptr})
      if (top != nullptr && (top->IsBeingDeleted() || wxTheApp->IsScheduledForDestruction(top))) return;
    CQVContext& context = CQVContext::Instance();
    if (pane->IsBeingDeleted() || !context.HasTab(key.tab)) return;
    IQVWebToolPane* now = context.GetTab(key.tab)->webToolPane;
    if (now != nullptr && now->GetPaneWindow() == pane.get()) ValidateAndLoadBackground(key, url);
  });
}

}  // namespace

void NavigateWorkspace(const CQVWorkspaceKey& key, const wxString& url, bool addToHistory, bool clearCss,
                       wxEvtHandler* sourceView) {
  if (url.empty()) return;
  CQVContext::Impl::Data* record = GetContextData(key);
  record->settings.SetUrl(url);
  if (clearCss) record->css.clear();
  if (key.mode == kWorkspaceModeDesign) record->lists.browserViews.MarkHtmlElement(nullptr);
  record->lists.browserViews.PostLoadUrl(sourceView);
  record->lists.views.ResetScroll();
  if (key.mode == kWorkspaceModeDesign) ValidateAndLoadBackgroundAfterTheLoads(key, url);
  if (addToHistory) record->history.Add(url);
}

void NavigateCurrentWorkspace(const wxString& url, bool addToHistory, bool clearCss) {
  NavigateWorkspace(CurrentKey(), url, addToHistory, clearCss, nullptr);
}

void RefreshCurrentWorkspace(int useCache) {
  const CQVWorkspaceKey key = CurrentKey();
  CQVContext::Impl::Data* record = GetContextData(key);
  record->css.clear();
  record->lists.browserViews.MarkHtmlElement(nullptr);
  record->lists.views.PostReload(useCache);
  if (key.mode == kWorkspaceModeDesign && record->lists.browserViews.GetCount() > 0) {
    ValidateAndLoadBackgroundAfterTheLoads(key, record->settings.GetUrl());
  }
}

void SetWorkspaceZoom(float zoom) {
  const CQVWorkspaceKey key = CurrentKey();
  CQVContext::Impl::Data* record = GetContextData(key);
  record->settings->zoom = zoom;
  record->lists.views.SendApplyZoom();
  // The engines laid their pages out at the new zoom.
  record->lists.browserViews.MarkElementAgain();
  if (key.mode == kWorkspaceModeDesign) RelayoutCurrentWorkspace();
}

void NotifyAddressBarUrl(const wxString& url) {
  if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->ShowAddressText(url);
}

void RelayoutCurrentWorkspace() {
  CQVContext::Impl::Data* record = CQVContext::Instance().GetCurrentData();
  CQVContextData::Impl& settings = *record->settings;
  if (settings.automaticSize != 0) {
    settings.pageSizeRequested = 0;
    settings.pageSizeApplied = 0;
    return;
  }
  record->lists.views.EqualizeDocumentSizes();
  if (settings.synchronizedScrolling != 0) record->lists.views.RescaleScroll();
}

void ApplyBrowserSize() {
  CQVContext::Impl::Data* record = CQVContext::Instance().GetCurrentData();
  record->lists.browserViews.SetBrowserSize(
      wxSize(record->settings->browserWidth, record->settings->browserHeight));
  RelayoutCurrentWorkspace();
}

void SyncWorkspaceUrl() {
  const CQVWorkspaceKey key = CurrentKey();
  if (key.mode == kWorkspaceModeDesign) return;
  CQVContext::Impl::Data* design = GetContextData({key.tab, kWorkspaceModeDesign});
  CQVContext::Impl::Data* current = GetContextData(key);
  current->css = design->css;
  const wxString designUrl = design->settings.GetUrl();
  if (utl::StripUrlScheme(designUrl) != utl::StripUrlScheme(current->settings.GetUrl())) {
    NavigateCurrentWorkspace(designUrl, true, false);
  } else {
    current->lists.browserViews.UpdateCssOnLoaded(current->css);
  }
}
