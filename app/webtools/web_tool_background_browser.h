#pragma once

// The background document of a tab's web tool pane: an off-screen copy of
// the Design workspace's page in the document engine, from which the tools
// read the element tree and the style sheets, and a handle of which every
// Design engine browser receives.
//
//   CQVWebToolBackgroundBrowser background(&controller);
//   background.LoadUri("http://a.test/");   // loaded 0, failed 0 ...
//   ... the document reports; on the user-interface thread: loaded 1
//   background.GetHtmlTree(html::UniversalConditionTarget);
//
// The document reports on its own event thread; the listener only posts
// the four messages below to the holder's event handler and never waits,
// so the flags and every tool are touched on the user-interface thread
// alone. On a load's end while the pane is shown the controller's tools are
// built (finished) or reset (failed); hidden, only the flags change and the
// controller's next TurnOn does the rest.
//
// The end of the load last asked for (finished or failed) gives the heap's
// free memory back to the system (utl::ReturnFreeMemory): the pages left
// before have been let go by then (the document keeps a replaced page's
// trees for a second, and the sheets of the page before the current one
// until the next page's are read).
//
// A load that a newer LoadUri ends reports its failure ("Superseded by a
// newer load") before the newer load starts: that failure belongs to a page
// the tools no longer show, so it changes nothing. A failure of the load
// last asked for (stopped, or the address could not be read) resets.
//
// Owned by the controller; destroyed before it. The document goes first: its
// handle's destructor returns only once no listener call runs any more,
// then the handler goes, and wx drops the messages still queued for it.
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstdint>
#include <memory>

#include "halcyne/css/css_manipulator.h"
#include "halcyne/halcyne_browser.h"

class CQVWebToolController;
class wxEvtHandler;

namespace utl {
class PrivateMessageEvent;
}

// The messages of the document's listener to its holder's handler; the
// numbers are private to that handler.
constexpr unsigned int WM_QV_BGDOC_LOADSTARTED = 0x700;
constexpr unsigned int WM_QV_BGDOC_LOADED = 0x710;
constexpr unsigned int WM_QV_BGDOC_CSSCHANGED = 0x900;
constexpr unsigned int WM_QV_BGDOC_LOADFAILED = 0x910;

class CQVWebToolBackgroundBrowser {
 public:
  explicit CQVWebToolBackgroundBrowser(CQVWebToolController* controller);
  ~CQVWebToolBackgroundBrowser();
  CQVWebToolBackgroundBrowser(const CQVWebToolBackgroundBrowser&) = delete;
  CQVWebToolBackgroundBrowser& operator=(const CQVWebToolBackgroundBrowser&) = delete;

  // Starts loading url in the document, whatever the address; the document
  // reports success or failure through its listener.
  void LoadUri(const wxString& url);

  // A copy of the document handle that shares the document.
  halcyne::HalcyneBrowser GetDocument() const { return *document_; }
  // The document itself, for its load progress, validity and Stop.
  halcyne::HalcyneBrowser& Document() { return *document_; }
  // The document's element tree for target (owned by the document); null
  // before a load's trees are ready and after a failed load.
  const html::HtmlNode* GetHtmlTree(const html::ConditionTarget& target) const;
  // The document's style sheets in document order.
  css::CssStyleSheetList GetStyleSheets() const;
  // The guard of the document's CSS model, held while sheets are rebuilt.
  std::unique_ptr<css::CssModelGuard> LockCssModel() const;

  // The handler the listener posts to (tests post to it as the listener
  // does).
  wxEvtHandler* GetHandler() const { return handler_.get(); }

  // Whether the start of the load last asked for has been reported (the
  // reports of every earlier load came before it).
  bool IsLoadStarted() const { return unstarted_ == 0; }

  // 1 after the document reported the load last asked for finished, 0 from
  // the next LoadUri, start or failure.
  std::int32_t loaded = 0;
  // 1 after the document reported a failure of the load last asked for, 0
  // from the next LoadUri, start or success.
  std::int32_t failed = 0;
  // The document's reason for that failure (empty when it gave none);
  // emptied by the next LoadUri.
  const wxString& GetFailure() const { return failure_; }

 private:
  void OnLoadStarted(utl::PrivateMessageEvent& message);
  void OnLoaded(utl::PrivateMessageEvent& message);
  void OnCssChanged(utl::PrivateMessageEvent& message);
  void OnLoadFailed(utl::PrivateMessageEvent& message);

  CQVWebToolController* controller_;
  std::unique_ptr<wxEvtHandler> handler_;
  std::unique_ptr<halcyne::HalcyneBrowser> document_;
  wxString failure_;
  // Loads asked for by LoadUri whose start the handler has not seen yet: an
  // end seen while one is pending belongs to a load that a newer one
  // replaced.
  std::uint64_t unstarted_ = 0;
};
