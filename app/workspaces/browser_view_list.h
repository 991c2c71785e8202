#pragma once

// The browser views of one workspace, and every broadcast that reaches the
// workspace's engines: loading and stopping, sizes and positions, page-size
// and load-progress queries, element marking, CSS updates, scripts and the
// switch of guide painting. Browser views join when they are attached and
// leave when their window is destroyed; the list never owns them and never
// touches them when it goes.
//
//   CQVBrowserViewList& browsers = GetViewLists(key)->browserViews;
//   browsers.PostLoadUrl(nullptr);          // every view loads the workspace's url
//   wxSize size;
//   if (browsers.GetMaxPageSize(size)) apply(size);
//   std::vector<CQVEngineAnswer> answers;   // answer, engine name, failed
//   browsers.RunJavaScript("return document.title;", "All", answers);
//
// Engine calls go through each view's facade (IQVBrowserView::GetBrowser)
// and only to views that are created and valid (the view's created flag and
// Browser::IsValid); the others are skipped silently where an operation says
// so. Browser::RequestLayoutInfo is called only with a node.
//
// Locking: every operation holds the list's recursive lock from entry to
// return, engine calls and synchronous script runs included, so a broadcast
// is atomic against Add and Remove; a view called from a broadcast may call
// back into the list on the same thread. Loops re-read the size on every
// step.
//
// Threads: the user-interface thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class IQVBrowserView;
class wxEvtHandler;
namespace qvengine {
struct box_model;
}

namespace css {
struct css_package;
}
namespace html {
class HtmlNode;
}

// One engine's answer to a script run through the list: the answer's text,
// or, with failed, the message of the error the script threw or did not
// parse with.
struct CQVEngineAnswer {
  wxString text;
  wxString browserName;
  bool failed = false;
};

class CQVBrowserViewList {
 public:
  // Where the mouse pointer is on the screen: wxGetMousePosition unless a
  // test set another source.
  using CursorSource = std::function<wxPoint()>;
  // The height GetMaxPageSize gives a workspace none of whose engines has
  // measured its page.
  static constexpr int kUnmeasuredPageHeight = 2000;

  CQVBrowserViewList() = default;
  CQVBrowserViewList(const CQVBrowserViewList&) = delete;
  CQVBrowserViewList& operator=(const CQVBrowserViewList&) = delete;

  // Appends the view unless it is present.
  void Add(IQVBrowserView* view);
  // Removes the first occurrence; nothing when absent.
  void Remove(IQVBrowserView* view);
  std::size_t GetCount() const;
  bool Contains(const IQVBrowserView* view) const;

  // Posts WM_QV_LOADURL to every view, created or not, but the one whose
  // message target is except (null: none).
  void PostLoadUrl(const wxEvtHandler* except);
  // Posts WM_QV_STOP to every view.
  void PostStop();
  // Every view's page-loaded / load-started flag is set (true when empty).
  bool AllPagesLoaded() const;
  bool AllLoadsStarted() const;

  // Every view forgets its page size; every created and valid one moves its
  // engine to {its drawing origin, the workspace's browserWidth, its client
  // height} (Browser::SetPositionAndSize with repaint), and reports that
  // size (engine_viewport.h).
  void UpdatePositionAndSize();
  // Browser::RequestPageDimensions on every created and valid view.
  void RequestPageDimensions();
  // Every view stores size as its browser size and document size, then
  // places itself (its own UpdatePositionAndSize); the pages are laid out
  // anew, so a marked element is marked again (MarkElementAgain).
  void SetBrowserSize(const wxSize& size);
  // The largest page size the views measured; when every view measured, a
  // height below the smallest client height is raised to it; with views but
  // a height of 0, (the workspace's browserWidth, kUnmeasuredPageHeight).
  // True when every created and valid view measured (also for an empty list).
  bool GetMaxPageSize(wxSize& size) const;
  // Adds every created and valid view's load progress (0-100) to total,
  // which is not reset first.
  void GetTotalLoadProgress(int& total) const;

  // Browser::MarkHtmlElement(node, false) on every created and valid view;
  // remembers whether an element is marked (node not null), and which.
  // The node must stay valid while it is marked: the Design workspace
  // removes the mark before its document replaces the page.
  void MarkHtmlElement(const html::HtmlNode* node);
  std::int32_t IsElementMarked() const;
  // After the engines laid their pages out anew (another browser size or
  // zoom): the marked element, when there is one, is marked again in every
  // created and valid view, so that each outline follows its element.
  void MarkElementAgain();
  // Browser::HideInspectorMark on every created and valid view whose client
  // rectangle does not hold the mouse pointer.
  void HideInspectorMarksAwayFromCursor();
  // Starts (start non-zero) or stops picking elements under the mouse in
  // every created and valid view. Picking starts with the marks removed in
  // the engines: no element counts as marked then.
  void SetElementMarkingListening(std::int32_t start);

  // Runs script in the first view whose GetBrowserName equals browserName
  // exactly (case-sensitive), or in every view when none does; appends
  // the answer and the engine's name for every non-empty answer and every
  // failure (its message marked failed, whatever its length), in list
  // order. In every view, the script is started in all views before the
  // first answer is awaited, so the call blocks about as long as the
  // slowest engine (each engine at most its own limit), not for the sum.
  void RunJavaScript(const wxString& script, const wxString& browserName,
                     std::vector<CQVEngineAnswer>& results);

  // Every view forgets its layout record; with a node, every created and
  // valid view asks its engine for the node's box model.
  void RequestLayoutInfo(const html::HtmlNode* node);
  // Appends (browser name, a copy of the record) for every view that holds
  // a layout record, in list order, all read under the lock.
  void CollectLayoutRecords(std::vector<std::pair<wxString, qvengine::box_model>>& records) const;
  // Browser::UpdateCss with a copy of the package on every created and
  // valid view / on those of them whose page has loaded.
  void UpdateCss(const css::css_package& package);
  void UpdateCssOnLoaded(const css::css_package& package);

  // Switches every view's guide painting on / off.
  void ResumeGuidePainting();
  void PauseGuidePainting();

  // The pointer source of HideInspectorMarksAwayFromCursor, process-wide;
  // an empty one restores wxGetMousePosition. User-interface thread only.
  static void SetCursorSource(CursorSource source);

  // For callers that read several values under one lock.
  std::recursive_mutex& GetLock() const { return lock_; }

 private:
  std::vector<IQVBrowserView*> views_;
  std::int32_t elementMarked_ = 0;
  const html::HtmlNode* markedNode_ = nullptr;
  mutable std::recursive_mutex lock_;
};
