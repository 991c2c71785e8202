/*
 * Logs the control calls so that their order can be read back, while Navigate also starts a real
 * load in the document that IsDocumentLoaded asks about.
 */
#include "app/webtools/web_tool_controller_standin.h"

#include "app/utl/module_text.h"
#include "engine/browser.h"
#include "tools/module_string.h"

CQVWebToolController::CQVWebToolController(CQVWebTool* pane, CQVContext::Impl::Data* designRecord,
                                           CQVBrowserViewList* list)
    : pane_(pane), designRecord_(designRecord), list_(list) {}

void CQVWebToolController::TurnOn() {
  calls.Add("TurnOn");
  reopen = 0;
}

void CQVWebToolController::Navigate(const wxString& url) {
  calls.Add("Navigate " + url);
  url_ = url;
  document_.load_uri(utl::ToUtf16As<tools::module_wstring>(url));
}

bool CQVWebToolController::IsDocumentLoaded() const {
  // Both conditions must hold: a valid document at progress 99 still counts as not loaded.
  return document_.is_valid() && document_.load_progress() >= 100;
}

void CQVWebToolController::AttachDocumentToBrowser(qvengine::Browser& browser) {
  calls.Add("AttachDocumentToBrowser");
  if (browser.IsValid()) browser.SetHalcyneBrowser(document_);
}
