/*
 * Fills a notebook with an empty HTML page and three tool frames, then hands the CSS and console
 * frames to the controller when it is attached.
 */
#include "app/webtools/web_tool_tabbed_view_standin.h"

#include <wx/panel.h>

#include "app/utl/string_table.h"
#include "app/webtools/web_tool_console_frame_standin.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame_standin.h"
#include "app/webtools/web_tool_validator_frame_standin.h"

CQVWebToolTabbedView::CQVWebToolTabbedView(wxWindow* parent) : wxNotebook(parent, wxID_ANY) {
  css_ = new CQVWebToolCssFrame(this);
  validator_ = new CQVWebToolValidatorFrame(this);
  console_ = new CQVWebToolConsoleFrame(this);
  // Pages are added in the order of the tab constants, because SetActiveTab passes its index
  // straight to the notebook. Index 3, for instance, must be the console page.
  AddPage(new wxPanel(this, wxID_ANY), utl::LoadString(634));
  AddPage(css_, utl::LoadString(635));
  AddPage(validator_, utl::LoadString(624));
  AddPage(console_, utl::LoadString(636));
  SetSelection(kHtmlTab);
}

void CQVWebToolTabbedView::SetActiveTab(int index) {
  if (index < kHtmlTab || index > kConsoleTab) return;
  SetSelection(static_cast<size_t>(index));
}

void CQVWebToolTabbedView::AttachController(CQVWebToolController* controller) {
  controller_ = controller;
  controller->SetTabbedView(this);
  controller->SetCssFrame(css_);
  controller->SetConsoleFrame(console_);
}
