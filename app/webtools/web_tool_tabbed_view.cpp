/*
 * Hosts the four web tools as tabs and connects them to the controller. Create adds the views in
 * the order of the tab constants, and AttachController later links the controller with the frames
 * inside them. From then on a tab change runs in two steps: the changing handler synchronises the
 * CSS and HTML tools according to the tab being left, and the changed handler moves the focus and
 * counts the visit. Both handlers do nothing while no controller is attached.
 */
#include "app/webtools/web_tool_tabbed_view.h"

#include "app/controls/view_frame_wnd.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/webtools/web_tool_html_split_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/webtools/web_tool_tabs.h"
#include "app/webtools/web_tool_validator_frame.h"
#include "engine/statistics/statistics_value.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolTabbedView, CTabbedView);

CQVWebToolTabbedView::CQVWebToolTabbedView() = default;

bool CQVWebToolTabbedView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                  long style, const wxString& name) {
  if (!CTabbedView::Create(parent, id, pos, size, style, name)) return false;
  // The order of these calls fixes the tab indexes, which must match kHtmlTab to kConsoleTab. With
  // CSS and Validator swapped, for example, GetCssFrame would find the wrong frame type at index 1
  // and return null.
  if (AddView(wxCLASSINFO(CQVWebToolHtmlSplitView), WebToolTabCaption(634)) < 0) return false;
  if (AddView(wxCLASSINFO(CQVWebToolCssViewFrame), WebToolTabCaption(635)) < 0) return false;
  if (AddView(wxCLASSINFO(CQVWebToolValidatorViewFrame), WebToolTabCaption(624)) < 0) return false;
  if (AddView(wxCLASSINFO(CQVWebToolConsoleViewFrame), WebToolTabCaption(636)) < 0) return false;
  SetUpWebToolTabs(GetTabControl());
  return true;
}

// The controller must not be null. A tool frame that can't be found is passed to the controller as
// null or skipped, so the remaining tools still get connected.
void CQVWebToolTabbedView::AttachController(CQVWebToolController* controller) {
  controller_ = controller;
  controller->SetTabbedView(this);
  controller->SetCssFrame(GetCssFrame());
  if (CQVWebToolCssFrame* css = GetCssFrame()) css->AttachController(controller);
  controller->SetConsoleFrame(GetConsoleFrame());
  if (CQVWebToolConsoleFrame* console = GetConsoleFrame()) console->AttachController(controller);
  if (CQVWebToolValidatorFrame* validator = GetValidatorFrame()) validator->AttachController(controller);
  if (auto* html = dynamic_cast<CQVWebToolHtmlSplitView*>(GetTabView(kHtmlTab))) {
    // The element tree's frame first, then the inspector's tabs.
    if (CQVWebToolHtmlMainFrame* frame = html->GetMainFrame()) frame->AttachController(controller);
    if (CQVWebToolHtmlTabbedView* tabs = html->GetTabbedView()) tabs->AttachController(controller);
  }
}

void CQVWebToolTabbedView::SetActiveTab(int index) {
  if (index < kHtmlTab || index > kConsoleTab || GetTabControl() == nullptr) return;
  GetTabControl()->SetSelection(static_cast<size_t>(index));
}

int CQVWebToolTabbedView::GetActiveTab() const {
  return GetTabControl() != nullptr ? GetTabControl()->GetSelection() : -1;
}

// Gives null when the tab's view is not a CViewFrameWnd or hosts another frame type, so callers
// test the result. The HTML tab holds a split view and is reached by its own cast instead.
template <class Frame>
Frame* CQVWebToolTabbedView::FrameOf(int tab) const {
  auto* host = dynamic_cast<CViewFrameWnd*>(GetTabView(tab));
  return host != nullptr ? dynamic_cast<Frame*>(host->GetFrame()) : nullptr;
}

CQVWebToolCssFrame* CQVWebToolTabbedView::GetCssFrame() const {
  return FrameOf<CQVWebToolCssFrame>(kCssTab);
}

CQVWebToolValidatorFrame* CQVWebToolTabbedView::GetValidatorFrame() const {
  return FrameOf<CQVWebToolValidatorFrame>(kValidatorTab);
}

CQVWebToolConsoleFrame* CQVWebToolTabbedView::GetConsoleFrame() const {
  return FrameOf<CQVWebToolConsoleFrame>(kConsoleTab);
}

void CQVWebToolTabbedView::OnActiveTabChanged(int tab) {
  // The tabs are added before the controller comes: the first one's
  // activation then is no user's.
  if (controller_ == nullptr) return;
  // Indexed by tab, so the order must follow the tab constants. The range check before the lookup
  // keeps other indexes out; tab 3 has no case in the switch but still counts
  // webtool_tab_console_n.
  static const char16_t* const kCounters[] = {u"webtool_tab_html_n", u"webtool_tab_css_n",
                                              u"webtool_tab_validator_n", u"webtool_tab_console_n"};
  switch (tab) {
    case kHtmlTab:
      if (CView* html = GetTabView(kHtmlTab)) html->SetFocus();
      break;
    case kCssTab:
      if (CQVWebToolCssFrame* css = GetCssFrame()) css->SetFocus();
      break;
    case kValidatorTab:
      // The editor is made the first time the tab is shown.
      if (CQVWebToolValidatorFrame* validator = GetValidatorFrame()) {
        validator->EnsureEditView();
        validator->SetFocus();
      }
      break;
    default:
      break;
  }
  if (tab >= kHtmlTab && tab <= kConsoleTab) qvengine::get_statistics_value(kCounters[tab])++;
}

void CQVWebToolTabbedView::OnActiveTabChanging(int) {
  if (controller_ == nullptr) return;
  // The tab that is still active is the one being left.
  CQVWebToolCssFrame* css = GetCssFrame();
  // Leaving HTML rebuilds the rule tree when the CSS tab is in tree mode; in text mode the text is
  // left as it is.
  if (GetActiveTab() == kHtmlTab) {
    // The Style tab may have changed the sheet the rule tree shows.
    if (css != nullptr && !css->IsTextMode()) css->RebuildTree();
    return;
  }
  if (GetActiveTab() != kCssTab) return;
  // Leaving CSS in text mode clears the inspector's views before the edited sheets are committed.
  // In tree mode nothing is committed here, and the inspector's selected tab is refreshed instead.
  if (css != nullptr && css->IsTextMode()) {
    controller_->GetHtmlInspector().ClearViews();
    css->CommitEditedStyleSheets(true);
  } else {
    controller_->GetHtmlInspector().RefreshSelectedTab();
  }
}
