#include "app/webtools/web_tool_background_browser.h"

#include <wx/event.h>

#include <boost/make_shared.hpp>

#include "app/utl/free_memory.h"
#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool_controller.h"
#include "tools/module_string.h"

namespace {

// Posts the document's reports to the holder's handler and never waits: the
// handle's destructor on the user-interface thread may wait for a call of
// it to return. The handler outlives every call (the document goes first).
class CQVWebToolBackgroundBrowserListener : public halcyne::HalcyneEventListener {
 public:
  explicit CQVWebToolBackgroundBrowserListener(wxEvtHandler* handler) : handler_(handler) {}

  void on_load_started(const tools::module_wstring&) override { Post(WM_QV_BGDOC_LOADSTARTED); }
  void on_load_finished() override { Post(WM_QV_BGDOC_LOADED); }
  void on_load_failed(const tools::module_wstring& reason) override {
    utl::PostPrivateMessage(handler_, WM_QV_BGDOC_LOADFAILED, 0, utl::CopyOf(reason));
  }
  void on_css_changed() override { Post(WM_QV_BGDOC_CSSCHANGED); }

 private:
  void Post(unsigned int message) { utl::PostPrivateMessage(handler_, message); }

  wxEvtHandler* handler_;
};

}  // namespace

CQVWebToolBackgroundBrowser::CQVWebToolBackgroundBrowser(CQVWebToolController* controller)
    : controller_(controller), handler_(new wxEvtHandler) {
  handler_->Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolBackgroundBrowser::OnLoadStarted, this,
                 WM_QV_BGDOC_LOADSTARTED);
  handler_->Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolBackgroundBrowser::OnLoaded, this, WM_QV_BGDOC_LOADED);
  handler_->Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolBackgroundBrowser::OnCssChanged, this,
                 WM_QV_BGDOC_CSSCHANGED);
  handler_->Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWebToolBackgroundBrowser::OnLoadFailed, this,
                 WM_QV_BGDOC_LOADFAILED);
  document_.reset(new halcyne::HalcyneBrowser);
  document_->register_event_listener(boost::make_shared<CQVWebToolBackgroundBrowserListener>(handler_.get()));
}

CQVWebToolBackgroundBrowser::~CQVWebToolBackgroundBrowser() {
  // No listener call runs once the handle is gone; the messages still
  // queued for the handler are dropped with it.
  document_.reset();
  handler_.reset();
}

void CQVWebToolBackgroundBrowser::LoadUri(const wxString& url) {
  ++unstarted_;
  // The page shown so far is left from now on.
  loaded = 0;
  failed = 0;
  failure_.clear();
  document_->load_uri(utl::ToUtf16As<tools::module_wstring>(url));
}

const html::HtmlNode* CQVWebToolBackgroundBrowser::GetHtmlTree(const html::ConditionTarget& target) const {
  return document_->get_html_tree(target);
}

css::CssStyleSheetList CQVWebToolBackgroundBrowser::GetStyleSheets() const {
  return document_->get_css_manipulator()->get_style_sheets();
}

std::unique_ptr<css::CssModelGuard> CQVWebToolBackgroundBrowser::LockCssModel() const {
  return document_->get_css_manipulator()->lock_css_model();
}

void CQVWebToolBackgroundBrowser::OnLoadStarted(utl::PrivateMessageEvent& message) {
  if (unstarted_ > 0) --unstarted_;
  loaded = 0;
  failed = 0;
  message.SetResult(0);
}

void CQVWebToolBackgroundBrowser::OnLoaded(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  // The end of a page the tools have already left for a newer one.
  if (unstarted_ > 0) return;
  loaded = 1;
  failed = 0;
  if (controller_ != nullptr && controller_->IsPaneShown()) controller_->BuildTools();
  // The page before is let go by now (its trees, sheets and tree items):
  // its room goes back to the system instead of staying in the heap of the
  // thread that loaded it.
  utl::ReturnFreeMemory();
}

void CQVWebToolBackgroundBrowser::OnCssChanged(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  if (controller_ != nullptr && controller_->IsPaneShown()) controller_->OnDocumentCssChanged();
}

void CQVWebToolBackgroundBrowser::OnLoadFailed(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  // The end of a page the tools have already left for a newer one.
  if (unstarted_ > 0) return;
  loaded = 0;
  failed = 1;
  const auto* reason = message.LParamAs<tools::module_wstring>();
  failure_ = reason != nullptr ? utl::ToWxString(*reason) : wxString();
  if (controller_ != nullptr && controller_->IsPaneShown()) controller_->ShowLoadFailed();
  utl::ReturnFreeMemory();
}
