/*
 * Fans each workspace-wide operation out to the registered browser views, in the order they were
 * added, while holding one recursive lock. Loading and stopping go out as posted messages to each
 * view's message target, whereas other engine work calls the view's facade directly, after a check
 * that the view is created and valid. Sizes, layout records and load states are read back from
 * what the views hold, so a request and the collection of its result are separate calls. The list
 * also remembers the marked node, so that the mark can be repeated after a new layout.
 */
#include "app/workspaces/browser_view_list.h"

#include <wx/utils.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "app/utl/private_message.h"
#include "app/workspaces/browser_view_interface.h"
#include "app/workspaces/context.h"
#include "app/workspaces/engine_viewport.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/browser.h"
#include "engine/css_package.h"
#include "engine/plugin_listener.h"
#include "engine/plugin_provider.h"
#include "plugin_api/plugin_types.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The function-local static is constructed on the first call, so a source can be set at any point
// of program start without depending on initialisation order.
CQVBrowserViewList::CursorSource& CursorSourceSlot() {
  static CQVBrowserViewList::CursorSource source;
  return source;
}

wxPoint CursorPosition() {
  const CQVBrowserViewList::CursorSource& source = CursorSourceSlot();
  return source ? source() : wxGetMousePosition();
}

// The created flag is tested first, so a view whose browser is not created never has its facade
// asked for validity.
bool CreatedAndValid(IQVBrowserView* view) {
  return view->IsBrowserCreated() && view->GetBrowser().IsValid();
}

// An engine whose host process has gone (crashed, killed, never started)
// loads nothing any more: its page counts as loaded and complete, so Stop
// and the load progress do not wait for it for ever.
bool HostGone(IQVBrowserView* view) {
  // A browser not yet created does not count as gone, so AllPagesLoaded keeps waiting for it. A
  // missing provider below is treated the same way.
  if (!view->IsBrowserCreated()) return false;
  const qvengine::PluginProvider* provider = view->GetBrowser().GetBrowserPlugin();
  return provider != nullptr && qvengine::process_status::is_process_gone(provider->process_status());
}

}  // namespace

void CQVBrowserViewList::SetCursorSource(CursorSource source) {
  CursorSourceSlot() = std::move(source);
}

void CQVBrowserViewList::Add(IQVBrowserView* view) {
  Guard guard(lock_);
  // A view held twice would get every broadcast twice, and Remove, which erases one occurrence,
  // would leave a pointer to it behind.
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CQVBrowserViewList::Remove(IQVBrowserView* view) {
  Guard guard(lock_);
  const auto found = std::find(views_.begin(), views_.end(), view);
  if (found != views_.end()) views_.erase(found);
}

std::size_t CQVBrowserViewList::GetCount() const {
  Guard guard(lock_);
  return views_.size();
}

bool CQVBrowserViewList::Contains(const IQVBrowserView* view) const {
  Guard guard(lock_);
  return std::find(views_.begin(), views_.end(), view) != views_.end();
}

void CQVBrowserViewList::PostLoadUrl(const wxEvtHandler* except) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    wxEvtHandler* target = views_[i]->GetMessageTarget();
    // The exception is matched by message target, not by view pointer, so a handler can leave
    // itself out without knowing its view.
    if (except != nullptr && target == except) continue;
    utl::PostPrivateMessage(target, WM_QV_LOADURL);
  }
  // The engines get the load at the main loop's next pass, not after its drawing.
  utl::HandlePostedSoon();
}

void CQVBrowserViewList::PostStop() {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i)
    utl::PostPrivateMessage(views_[i]->GetMessageTarget(), WM_QV_STOP);
  utl::HandlePostedSoon();
}

bool CQVBrowserViewList::AllPagesLoaded() const {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    // The host process is looked at only for a page that is not loaded; one dead engine therefore
    // cannot hold the answer at false.
    if (!views_[i]->IsPageLoaded() && !HostGone(views_[i])) return false;
  }
  return true;
}

bool CQVBrowserViewList::AllLoadsStarted() const {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (!views_[i]->IsLoadStarted()) return false;
  }
  return true;
}

void CQVBrowserViewList::UpdatePositionAndSize() {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    // The size is forgotten even for a view skipped below. Until the engines report again,
    // GetMaxPageSize finds no record and returns false.
    view->FreePageSizeRecord();
    if (!CreatedAndValid(view)) continue;
    const CQVContext::Impl::Data* record = GetContextData(view->GetWorkspaceKey());
    const wxPoint origin = view->GetScrollOrigin();
    // The width comes from the workspace setting and only the height from the pane: with
    // browserWidth 1024 and a pane of 800 by 600, the engine gets 1024 by 600.
    const plugin_api::browser_rect rect{origin.x, origin.y, record->settings->browserWidth,
                                        view->GetViewClientSize().y};
    view->GetBrowser().SetPositionAndSize(rect, true);
    ReportEngineViewport(view->GetWorkspaceKey(), wxSize(rect.width, rect.height), record->settings->zoom);
  }
}

void CQVBrowserViewList::RequestPageDimensions() {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (CreatedAndValid(views_[i])) views_[i]->GetBrowser().RequestPageDimensions();
  }
}

void CQVBrowserViewList::SetBrowserSize(const wxSize& size) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    view->SetBrowserSize(size);
    view->SetDocumentSize(size);
    view->UpdatePositionAndSize();
  }
  // Runs after the loop, when every view has its new size. It takes the lock a second time on this
  // thread, which is why the mutex must be recursive.
  MarkElementAgain();
}

// Two passes: the largest width and height are taken separately over the measured views, then the
// height is raised to the smallest pane. Pages of 800 by 300 and 1024 by 500 in panes 700 and 600
// high give 1024 by 600. A view that is not created and valid counts as unmeasured, which skips
// the raise and makes the result false, though size still holds the maximum of the others.
bool CQVBrowserViewList::GetMaxPageSize(wxSize& size) const {
  Guard guard(lock_);
  size = wxSize(0, 0);
  bool allMeasured = true;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    const wxSize* page = CreatedAndValid(view) ? view->GetPageSizeRecord() : nullptr;
    if (page == nullptr) {
      allMeasured = false;
      continue;
    }
    size.x = std::max(size.x, page->x);
    size.y = std::max(size.y, page->y);
  }
  if (allMeasured) {
    // A short page is stretched to fill the smallest pane.
    int smallest = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < views_.size(); ++i)
      smallest = std::min(smallest, views_[i]->GetViewClientSize().y);
    // With an empty list smallest keeps its starting maximum; the second test stops that value
    // from becoming the height, so size stays 0 by 0.
    if (smallest > size.y && smallest < std::numeric_limits<int>::max()) size.y = smallest;
  }
  if (!views_.empty() && size.y == 0) {
    size.x = GetContextData(views_[0]->GetWorkspaceKey())->settings->browserWidth;
    size.y = kUnmeasuredPageHeight;
  }
  return allMeasured;
}

void CQVBrowserViewList::GetTotalLoadProgress(int& total) const {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (!CreatedAndValid(views_[i])) continue;
    // A gone host adds the full 100, in step with AllPagesLoaded. Views at 40, gone and not
    // created add 40, 100 and 0, so total grows by 140.
    total += HostGone(views_[i]) ? 100 : views_[i]->GetBrowser().GetLoadProgress();
  }
}

void CQVBrowserViewList::MarkHtmlElement(const html::HtmlNode* node) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (CreatedAndValid(views_[i])) views_[i]->GetBrowser().MarkHtmlElement(node, false);
  }
  elementMarked_ = node != nullptr ? 1 : 0;
  // Kept as a bare pointer and handed to the engines again by MarkElementAgain, so a null node
  // must be passed here before the marked one is destroyed.
  markedNode_ = node;
}

void CQVBrowserViewList::MarkElementAgain() {
  Guard guard(lock_);
  if (markedNode_ == nullptr) return;
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (CreatedAndValid(views_[i])) views_[i]->GetBrowser().MarkHtmlElement(markedNode_, false);
  }
}

std::int32_t CQVBrowserViewList::IsElementMarked() const {
  Guard guard(lock_);
  return elementMarked_;
}

void CQVBrowserViewList::HideInspectorMarksAwayFromCursor() {
  Guard guard(lock_);
  const wxPoint cursor = CursorPosition();
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    if (!CreatedAndValid(view)) continue;
    const wxRect client(wxPoint(0, 0), view->GetViewClientSize());
    // The pointer position is read once in screen coordinates and converted for each view, since
    // each has its own client origin. The right and bottom edges are exclusive: in a pane 800
    // wide, x 799 is inside and 800 is outside.
    if (!client.Contains(view->ScreenToViewClient(cursor))) view->GetBrowser().HideInspectorMark();
  }
}

void CQVBrowserViewList::SetElementMarkingListening(std::int32_t start) {
  Guard guard(lock_);
  // Forgetting the node here keeps a later SetBrowserSize from bringing the old outline back
  // during picking. Stopping leaves the remembered mark as it is.
  if (start != 0) {
    elementMarked_ = 0;
    markedNode_ = nullptr;
  }
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    if (!CreatedAndValid(view)) continue;
    if (start != 0) {
      view->GetBrowser().StartElementMarkingListening();
    } else {
      view->GetBrowser().StopElementMarkingListening();
    }
  }
}

void CQVBrowserViewList::RunJavaScript(const wxString& script, const wxString& browserName,
                                       std::vector<CQVEngineAnswer>& results) {
  Guard guard(lock_);
  const auto keep = [&results](IQVBrowserView* view, const CQVScriptAnswer& answer) {
    // A failure always has something to say; an empty answer has not.
    if (answer.failed || !answer.text.empty())
      results.push_back({answer.text, view->GetBrowserName(), answer.failed});
  };
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    // A name no view carries, such as "All", falls through to the run in every view. If two views
    // share the name, only the first runs the script.
    if (view->GetBrowserName() == browserName) {
      keep(view, view->StartJavaScript(script)->Wait());
      return;
    }
  }
  // Every engine gets the script before the first answer is awaited: the
  // run lasts about as long as the slowest engine, and an engine that does
  // not answer costs its own limit once, not once per engine after it.
  // Each started script holds its engine's script lock until collected.
  std::vector<std::pair<IQVBrowserView*, std::unique_ptr<IQVScriptAnswer>>> started;
  for (std::size_t i = 0; i < views_.size(); ++i)
    started.emplace_back(views_[i], views_[i]->StartJavaScript(script));
  for (auto& [view, pending] : started) {
    const CQVScriptAnswer answer = pending->Wait();
    // Releases this engine's script lock before the next wait, rather than when the whole vector
    // goes. Answers needing 1, 3 and 2 seconds are waited for about 1, 2 and 0 seconds, 3 in
    // total.
    pending.reset();
    keep(view, answer);
  }
}

void CQVBrowserViewList::RequestLayoutInfo(const html::HtmlNode* node) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    // Dropping the old record before asking means CollectLayoutRecords cannot pair a view with the
    // box model of an earlier node. A null node only clears.
    view->FreeLayoutRecord();
    if (node != nullptr && CreatedAndValid(view)) view->GetBrowser().RequestLayoutInfo(node);
  }
}

void CQVBrowserViewList::CollectLayoutRecords(
    std::vector<std::pair<wxString, qvengine::box_model>>& records) const {
  Guard guard(lock_);
  for (IQVBrowserView* view : views_) {
    if (const qvengine::box_model* record = view->GetLayoutRecord())
      records.emplace_back(view->GetBrowserName(), *record);
  }
}

void CQVBrowserViewList::UpdateCss(const css::css_package& package) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    if (CreatedAndValid(views_[i])) views_[i]->GetBrowser().UpdateCss(package);
  }
}

void CQVBrowserViewList::UpdateCssOnLoaded(const css::css_package& package) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVBrowserView* view = views_[i];
    if (view->IsPageLoaded() && CreatedAndValid(view)) view->GetBrowser().UpdateCss(package);
  }
}

void CQVBrowserViewList::ResumeGuidePainting() {
  Guard guard(lock_);
  // No created-and-valid test here: the switch is set on the view itself, so views without a
  // browser receive it too.
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->EnableGuidePainting(true);
}

void CQVBrowserViewList::PauseGuidePainting() {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->EnableGuidePainting(false);
}
