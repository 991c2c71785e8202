#pragma once

// Stand-in for the controller of a tab's web tool pane, until the web tools
// are built. What is real: the reopen flag, and the tab's background
// document, a real halcyne::HalcyneBrowser that Navigate loads. What is
// not: no tool is built, loading, reset or cleared for the page, the
// document's events are not listened to. AttachDocumentToBrowser gives an
// engine browser the real background document, so that elements the engine
// picks are found in it. TurnOn, Navigate and AttachDocumentToBrowser record
// their calls ("TurnOn", "Navigate <url>", "AttachDocumentToBrowser").
//
//   controller.Navigate("http://a.test/");
//   controller.GetBackgroundDocument().uri();   // u"http://a.test/"
//
// Owned by its pane (CQVWebTool). Threads: the user-interface thread.

#include <wx/string.h>

#include <cstdint>

#include "app/utl/call_record.h"
#include "app/webtools/html_inspector_standin.h"
#include "app/webtools/web_tool_html_layout_view_standin.h"
#include "app/workspaces/context.h"
#include "halcyne/halcyne_browser.h"

class CQVBrowserViewList;
namespace qvengine {
class Browser;
}
class CQVWebTool;
class CQVWebToolTabbedView;

class CQVWebToolController {
 public:
  CQVWebToolController(CQVWebTool* pane, CQVContext::Impl::Data* designRecord, CQVBrowserViewList* list);
  CQVWebToolController(const CQVWebToolController&) = delete;
  CQVWebToolController& operator=(const CQVWebToolController&) = delete;

  // Records "TurnOn" and clears the reopen flag.
  void TurnOn();
  // Records "Navigate <url>", keeps the address and loads it into the
  // background document.
  void Navigate(const wxString& url);

  CQVWebTool* GetPane() const { return pane_; }
  CQVWebToolTabbedView* GetTabbedView() const { return tabbedView_; }
  void SetTabbedView(CQVWebToolTabbedView* view) { tabbedView_ = view; }
  CQVContext::Impl::Data* GetDesignRecord() const { return designRecord_; }
  CQVBrowserViewList* GetBrowserViewList() const { return list_; }

  halcyne::HalcyneBrowser& GetBackgroundDocument() { return document_; }
  // The background document has loaded its page (a load was started and
  // has ended).
  bool IsDocumentLoaded() const;
  // Gives the engine browser the background document (valid facade only).
  void AttachDocumentToBrowser(qvengine::Browser& browser);
  // The address last given to Navigate; empty at first.
  const wxString& GetUrl() const { return url_; }
  CQVHtmlInspector& GetHtmlInspector() { return inspector_; }
  CQVWebToolHtmlLayoutView& GetHtmlLayoutView() { return layoutView_; }

  // 1 while a workspace switch hid the pane and it is to be shown again
  // when the tab's Design workspace returns; 0 otherwise.
  std::int32_t reopen = 0;

  utl::CallRecord calls;

 private:
  CQVWebTool* pane_;
  CQVWebToolTabbedView* tabbedView_ = nullptr;
  CQVContext::Impl::Data* designRecord_;
  CQVBrowserViewList* list_;
  CQVHtmlInspector inspector_;
  CQVWebToolHtmlLayoutView layoutView_;
  halcyne::HalcyneBrowser document_;
  wxString url_;
};
