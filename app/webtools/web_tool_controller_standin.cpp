#include "app/webtools/web_tool_controller_standin.h"

#include "app/utl/module_text.h"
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
