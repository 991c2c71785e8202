#include "app/workspaces/workspace_actions.h"

#include "app/utl/url_helpers.h"
#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_pane.h"
#include "app/workspaces/workspace_host.h"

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

}  // namespace

void NavigateWorkspace(const CQVWorkspaceKey& key, const wxString& url, bool addToHistory, bool clearCss,
                       wxEvtHandler* sourceView) {
  if (url.empty()) return;
  CQVContext::Impl::Data* record = GetContextData(key);
  record->settings.SetUrl(url);
  if (clearCss) record->css.clear();
  if (key.mode == kWorkspaceModeDesign) {
    record->lists.browserViews.MarkHtmlElement(nullptr);
    ValidateAndLoadBackground(key, url);
  }
  record->lists.browserViews.PostLoadUrl(sourceView);
  record->lists.views.ResetScroll();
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
    ValidateAndLoadBackground(key, record->settings.GetUrl());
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
