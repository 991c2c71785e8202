#pragma once

// The central object of a tab's web tool pane: ties the tools to each
// other, to the Design workspace's browser views and to the tab's
// background document, and decides what the tools show for the current
// page: nothing (no page, or "about:blank"), the loading state (after
// Navigate), the built trees (once the document loaded and the pane is
// shown; or at the next TurnOn) or the reset state (the load failed).
//
//   controller.Navigate("http://a.test/");   // the tools show loading at once
//   ... the document loads; pane shown: the trees are built
//   controller.TurnOn();                     // hidden meanwhile: built now, once
//
// Owned by its pane (CQVWebTool), which it outlives not. Threads: the
// user-interface thread.

#include <wx/string.h>

#include <cstdint>
#include <memory>

#include "app/webtools/html_inspector.h"
#include "app/webtools/inspector_resize.h"
#include "app/webtools/validator_state.h"
#include "app/workspaces/context.h"
#include "halcyne/halcyne_browser.h"

class CQVBrowserViewList;
namespace qvengine {
class Browser;
}
class CQVWebTool;
class CQVWebToolBackgroundBrowser;
class CQVWebToolConsoleFrame;
class CQVWebToolCssFrame;
class CQVWebToolHtmlLayoutView;
class CQVWebToolTabbedView;

class CQVWebToolController {
 public:
  CQVWebToolController(CQVWebTool* pane, CQVContext::Impl::Data* designRecord, CQVBrowserViewList* list);
  ~CQVWebToolController();
  CQVWebToolController(const CQVWebToolController&) = delete;
  CQVWebToolController& operator=(const CQVWebToolController&) = delete;

  // The pane was shown: clears the reopen flag, refills the console's
  // "Send to" list, then brings the tools up to the page: cleared without
  // a page ("" or "about:blank"), built once the document has loaded
  // (not again for the same page: the inspector's shown tab is refreshed
  // when the engines took another size meanwhile), loading while it loads,
  // cleared after a failed load.
  void TurnOn();
  // The Design workspace goes to url: inspection ends, the tools show the
  // loading state at once (shown or hidden) and the document loads url.
  void Navigate(const wxString& url);
  // Gives the engine browser a handle of the background document (valid
  // browser only).
  void AttachDocumentToBrowser(qvengine::Browser& browser);

  // The four tool states. All but BuildTools first end inspection.
  void BuildTools();
  void ShowToolsLoading();
  void ClearTools();
  // A failed load: the tree says why (LoadFailureText), the other tools
  // are emptied.
  void ShowLoadFailed();
  // The document's style sheets changed while the pane is shown: the CSS
  // tool refills its sheet list keeping its choice, the inspector refreshes
  // its selected tab.
  void OnDocumentCssChanged();
  // The Design engines lay the page out at another size (CSS pixels): the
  // background document takes the latest size of a burst once, at idle,
  // for this page and the next, and the inspector's shown tab answers for
  // it (InspectorResize: at once, after an open in-place edit ends, or at
  // the next TurnOn), so that Style, Computed and Layout answer for that
  // size. The CSS tool shows the sheets as they are whatever the size: it
  // is left alone. The same size again changes nothing.
  void SetLayoutViewport(const css::CssViewport& viewport);
  // An in-place edit of the inspector's Style tab ended (committed or
  // cancelled): a refresh it held back follows, at idle.
  void OnInspectorEditEnded();

  // The pane exists and is shown (or folded).
  bool IsPaneShown() const;

  CQVWebTool* GetPane() const { return pane_; }
  CQVWebToolTabbedView* GetTabbedView() const { return tabbedView_; }
  void SetTabbedView(CQVWebToolTabbedView* view) { tabbedView_ = view; }
  CQVWebToolCssFrame* GetCssFrame() const { return cssFrame_; }
  void SetCssFrame(CQVWebToolCssFrame* frame) { cssFrame_ = frame; }
  CQVWebToolConsoleFrame* GetConsoleFrame() const { return consoleFrame_; }
  void SetConsoleFrame(CQVWebToolConsoleFrame* frame) { consoleFrame_ = frame; }
  CQVContext::Impl::Data* GetDesignRecord() const { return designRecord_; }
  CQVBrowserViewList* GetBrowserViewList() const { return list_; }

  CQVWebToolBackgroundBrowser& GetBackgroundBrowser() { return *background_; }
  // The document of the background browser (its progress, validity, Stop).
  halcyne::HalcyneBrowser& GetBackgroundDocument();
  // The background document reported its last load finished.
  bool IsDocumentLoaded() const;
  // The address last given to Navigate; empty at first.
  const wxString& GetUrl() const { return url_; }
  CQVHtmlInspector& GetHtmlInspector() { return inspector_; }
  // The inspector's Layout tab; null until the HTML tab attached it.
  CQVWebToolHtmlLayoutView* GetHtmlLayoutView() const { return inspector_.m_pLayoutView; }

  // The inspector's condition target changed (or was chosen again): the
  // element tree is rebuilt for it and the inspected element mapped into
  // it, selected and shown, or else the body element is selected.
  void OnTargetChanged();

  // What the Validator tab shows and whether it is busy.
  CQVValidatorState& GetValidatorState() { return validator_; }

  // 1 once the trees were built for the current page.
  std::int32_t treeBuilt = 0;
  // 1 while a workspace switch hid the pane and it is to be shown again
  // when the tab's Design workspace returns; 0 otherwise.
  std::int32_t reopen = 0;

 private:
  void EndInspection();
  // The idle pass of SetLayoutViewport.
  void ApplyLayoutViewport();
  // An in-place edit is open in the inspector's shown tab.
  bool InspectorEditOpen() const;

  CQVWebTool* pane_;
  CQVWebToolTabbedView* tabbedView_ = nullptr;
  CQVHtmlInspector inspector_;
  CQVValidatorState validator_;
  CQVWebToolCssFrame* cssFrame_ = nullptr;
  CQVWebToolConsoleFrame* consoleFrame_ = nullptr;
  std::unique_ptr<CQVWebToolBackgroundBrowser> background_;
  CQVContext::Impl::Data* designRecord_;
  CQVBrowserViewList* list_;
  wxString url_;
  InspectorResize resize_;
};
