/*
 * Builds the three inspector tabs, hooks them to the controller and reacts when one is activated.
 * Create adds the views in the order of the tab constants; the getters find them again by that
 * index and a dynamic_cast, so a missing view or one of another class gives null. AttachController
 * has to come after Create, since it reaches the views through these lookups. Until it has run,
 * OnActiveTabChanged does nothing.
 */
#include "app/webtools/web_tool_html_tabbed_view.h"

#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_computed_view.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "app/webtools/web_tool_tabs.h"
#include "engine/statistics/statistics_value.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlTabbedView, CTabbedView);

CQVWebToolHtmlTabbedView::CQVWebToolHtmlTabbedView() = default;

bool CQVWebToolHtmlTabbedView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                      long style, const wxString& name) {
  if (!CTabbedView::Create(parent, id, pos, size, style, name)) return false;
  // The order fixes the indices: the first view added is looked up as kStyleTab (0), the next as
  // kComputedTab (1), the last as kLayoutTab (2). A failure ends Create with false and does not
  // remove the views already added.
  if (AddView(wxCLASSINFO(CQVWebToolHtmlStyleViewFrame), WebToolTabCaption(643)) < 0) return false;
  if (AddView(wxCLASSINFO(CQVWebToolHtmlComputedView), WebToolTabCaption(644)) < 0) return false;
  if (AddView(wxCLASSINFO(CQVWebToolHtmlLayoutView), WebToolTabCaption(645)) < 0) return false;
  if (CQVWebToolHtmlComputedView* computed = GetComputedView()) computed->OnInitialUpdate();
  SetUpWebToolTabs(GetTabControl());
  return true;
}

void CQVWebToolHtmlTabbedView::AttachController(CQVWebToolController* controller) {
  m_pController = controller;
  CQVHtmlInspector& inspector = controller->GetHtmlInspector();
  inspector.m_pTabbedView = this;
  if (auto* style = dynamic_cast<CQVWebToolHtmlStyleViewFrame*>(GetTabView(kStyleTab))) {
    // The style view sits deeper, inside a frame, so that frame takes the controller; the other
    // two views get the pointer directly.
    if (CQVWebToolHtmlStyleFrame* frame = style->GetStyleFrame()) frame->AttachController(controller);
  }
  if (CQVWebToolHtmlComputedView* computed = GetComputedView()) {
    computed->m_pController = controller;
    inspector.m_pComputedView = computed;
    computed->InsertColumns();
  }
  if (CQVWebToolHtmlLayoutView* layout = GetLayoutView()) {
    layout->m_pController = controller;
    inspector.m_pLayoutView = layout;
  }
}

int CQVWebToolHtmlTabbedView::GetActiveTab() const {
  return GetTabControl() != nullptr ? GetTabControl()->GetSelection() : -1;
}

void CQVWebToolHtmlTabbedView::SetActiveTab(int index) {
  // An index outside 0 to 2, such as -1 or 3, leaves the selection as it is.
  if (index < kStyleTab || index > kLayoutTab || GetTabControl() == nullptr) return;
  GetTabControl()->SetSelection(static_cast<size_t>(index));
}

CQVWebToolHtmlStyleView* CQVWebToolHtmlTabbedView::GetStyleView() const {
  auto* style = dynamic_cast<CQVWebToolHtmlStyleViewFrame*>(GetTabView(kStyleTab));
  CQVWebToolHtmlStyleFrame* frame = style != nullptr ? style->GetStyleFrame() : nullptr;
  return frame != nullptr ? frame->GetStyleView() : nullptr;
}

CQVWebToolHtmlComputedView* CQVWebToolHtmlTabbedView::GetComputedView() const {
  return dynamic_cast<CQVWebToolHtmlComputedView*>(GetTabView(kComputedTab));
}

CQVWebToolHtmlLayoutView* CQVWebToolHtmlTabbedView::GetLayoutView() const {
  return dynamic_cast<CQVWebToolHtmlLayoutView*>(GetTabView(kLayoutTab));
}

void CQVWebToolHtmlTabbedView::OnActiveTabChanged(int tab) {
  // The tabs are added before the controller comes: the first one's
  // activation then is no user's.
  if (m_pController == nullptr) return;
  m_pController->GetHtmlInspector().RefreshSelectedTab();
  if (tab == kStyleTab) {
    if (CQVWebToolHtmlStyleView* style = GetStyleView()) style->SetFocus();
  }
  static const char16_t* const kCounters[] = {u"webtool_tab_html_style_n", u"webtool_tab_html_computed_n",
                                              u"webtool_tab_html_layout_n"};
  // kCounters follows the tab constants, so tab 1 raises the computed counter; the range test
  // keeps other indices out of the array.
  if (tab >= kStyleTab && tab <= kLayoutTab) qvengine::get_statistics_value(kCounters[tab])++;
}
