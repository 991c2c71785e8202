/*
 * Carries each choice of an element through to the element tree, the tabs and the engines, and
 * holds the media and target filters it is seen under. An engine's selection is first checked
 * against the page the document shows and mapped into the current target's tree, while a caller
 * with a tree row can enter at ChooseElement directly. ChooseElement takes its effects from
 * DecideElementChoice and stores the inspected node before it refreshes a tab, because the layout
 * request and the style query read that shared node.
 */
#include "app/webtools/html_inspector.h"

#include "app/controls/message_boxes.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_computed_view.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/browser_listener.h"
#include "app/workspaces/browser_view_list.h"
#include "app/workspaces/workspace_host.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/css/css_element_style.h"
#include "halcyne/css/css_manipulator.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "halcyne/settings.h"

namespace {

constexpr const char* kSection = "Settings\\WebTool";
constexpr const char* kMediaEntry = "WtMediaFilter";
constexpr const char* kTargetEntry = "WtTargetFilter";

// A stored empty text counts as absent, so the fallback covers both a missing host and an empty
// entry.
wxString ReadProfile(const char* entry, const wxString& fallback) {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  const wxString value = host != nullptr ? host->GetProfileString(kSection, entry) : wxString();
  return value.empty() ? fallback : value;
}

}  // namespace

CQVHtmlInspector::CQVHtmlInspector(CQVWebToolController* controller)
    : m_pController(controller), m_pTarget(&html::UniversalConditionTarget) {
  LoadFilters();
}

CQVHtmlInspector::~CQVHtmlInspector() = default;

// Only records the choice: no tab is refreshed here, so the caller has to do that. Without a host
// the filter still changes but is not stored.
void CQVHtmlInspector::ChooseMedia(const wxString& media) {
  m_strMediaFilter = media;
  if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->WriteProfileString(kSection, kMediaEntry, media);
}

void CQVHtmlInspector::LoadFilters() {
  m_strMediaFilter = ReadProfile(kMediaEntry, "screen");
  m_strTargetFilter =
      ReadProfile(kTargetEntry, utl::ToWxString(html::UniversalConditionTarget.description()));
  // When no description matches, m_strTargetFilter keeps the stored text although m_pTarget stays
  // as it was; MatchStoredTarget relies on that text to find a target registered later.
  for (auto range = settings::get_registered_css_targets(); range->has_current(); range->advance()) {
    const html::ConditionTarget& target = range->current();
    const tools::module_wstring description = target.description();
    if (description.empty()) {
      // The engine describes every valid target; one without a text is
      // reported once and the universal target kept.
      QVMessageBox(nullptr, "A condition target of the document engine has no description.",
                   wxOK | wxICON_ERROR);
      return;
    }
    if (utl::ToWxString(description) == m_strTargetFilter) {
      // The address is kept, not a copy, so the registered target has to outlive its use here.
      m_pTarget = &target;
      return;
    }
  }
}

// Does nothing once the user has chosen, so a late match cannot replace that choice. The first
// target with the stored description ends the search.
bool CQVHtmlInspector::MatchStoredTarget() {
  if (targetChosen_) return false;
  for (auto range = settings::get_registered_css_targets(); range->has_current(); range->advance()) {
    const html::ConditionTarget& target = range->current();
    if (utl::ToWxString(target.description()) != m_strTargetFilter) continue;
    // Compared by value: an equal target at another address still replaces the pointer below, but
    // is not reported as a change.
    const bool changed = m_pTarget == nullptr || *m_pTarget != target;
    m_pTarget = &target;
    return changed;
  }
  return false;
}

void CQVHtmlInspector::ChooseTarget(const html::ConditionTarget* target, const wxString& text) {
  targetChosen_ = true;
  m_pTarget = target;
  m_strTargetFilter = text;
  if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->WriteProfileString(kSection, kTargetEntry, text);
}

// Node and tree change together. Setting m_pInspectedNode alone would leave a pointer whose tree
// is not held here, and assigning the new tree gives up this object's hold on the previous one.
void CQVHtmlInspector::SetInspectedNode(const html::HtmlNode* node) {
  m_pInspectedNode = node;
  inspectedTree_ = node != nullptr ? node->meta_tree() : html::MetaTree();
}

const html::HtmlNode* CQVHtmlInspector::MapToTargetTree(const CQVElementSelection& selection,
                                                        html::ConditionTarget target) const {
  if (selection.node == nullptr) return nullptr;
  return selection.node->counterpart(target);
}

bool CQVHtmlInspector::IsInspectMode() const {
  return m_pMainFrame != nullptr && m_pMainFrame->m_bInspectMode != 0;
}

void CQVHtmlInspector::EndInspectMode() {
  if (m_pMainFrame != nullptr) m_pMainFrame->m_bInspectMode = 0;
  if (CQVBrowserViewList* list = m_pController->GetBrowserViewList()) list->SetElementMarkingListening(0);
}

void CQVHtmlInspector::OnElementSelected(const CQVElementSelection& selection) {
  ElementChoiceWay way;
  switch (selection.source) {
    case kSourcePicked:
      way = ElementChoiceWay::kPagePick;
      break;
    case kSourceHovered:
      way = ElementChoiceWay::kPageHover;
      break;
    case kSourceInspectElement:
      way = ElementChoiceWay::kInspectElement;
      break;
    case kSourceUnresolved:
      way = ElementChoiceWay::kUnresolvedPick;
      break;
    default:
      return;
  }
  // A node of a page the document no longer shows (the selection was sent
  // before a navigation) may be freed soon: it is never inspected.
  bool current = selection.node != nullptr;
  if (current) {
    // The universal target's tree serves only to identify the page; the selection's own tree may
    // belong to another target.
    const html::MetaTree page =
        m_pController->GetBackgroundDocument().get_meta_tree(html::UniversalConditionTarget);
    current = selection.tree.same_page(page);
  }
  const html::ConditionTarget target = m_pTarget != nullptr ? *m_pTarget : html::UniversalConditionTarget;
  // A selection from an earlier page gives a null node and currentPage false: a hover then changes
  // nothing, and a pick only ends inspect mode. A current node without a counterpart gives null
  // with currentPage true, so a pick empties the tabs.
  const html::HtmlNode* node = current ? MapToTargetTree(selection, target) : nullptr;
  // A selection without a node names no page: for Inspect Element that is
  // nothing found, which the table reads from the missing element.
  ChooseElement(way, node, current || selection.node == nullptr);
}

void CQVHtmlInspector::ChooseElement(ElementChoiceWay way, const html::HtmlNode* node, bool currentPage) {
  const html::HtmlNode* element = IsTreeWay(way) ? ElementOfRow(node) : node;
  ElementChoiceInputs in;
  in.element = element != nullptr;
  in.currentPage = currentPage;
  CQVWebTool* pane = m_pController->GetPane();
  // A missing pane counts as not shown, so the table may ask to show it; the null test at TurnOn
  // covers that case.
  in.paneShown = pane != nullptr && pane->IsPaneShown();
  const ElementChoiceEffects effects = DecideElementChoice(way, in);
  CQVBrowserViewList* engines = m_pController->GetBrowserViewList();

  if (effects.endInspectMode) EndInspectMode();
  if (effects.showPane && pane != nullptr) pane->TurnOn();
  if (effects.activateHtmlTab) {
    if (CQVWebToolTabbedView* tools = m_pController->GetTabbedView())
      tools->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  }
  // The tree pointer is read after the pane and tab steps, so a tree that attached itself during
  // them is used.
  if (effects.revealRow && m_pElementTree != nullptr) {
    if (element != nullptr) {
      m_pElementTree->SelectNode(element);
    } else if (CExTreeCtrl* tree = m_pElementTree->GetTreeCtrl()) {
      // The highlighted row is the control's drop target, so clearing that leaves no row
      // highlighted.
      tree->SelectDropTarget(nullptr);
    }
  }
  // Must come before the refresh, which works on the inspected node. For a right-click on the
  // doctype row, element is null: the inspected node becomes null, the tabs are emptied and the
  // engines are handed null. The table never sets clearTabs and refreshTab together.
  if (effects.inspect) SetInspectedNode(element);
  if (effects.clearTabs) ClearViews();
  if (effects.refreshTab) RefreshSelectedTab();
  if (effects.markInEngines && engines != nullptr) engines->MarkHtmlElement(element);
  if (effects.countInspectElement) qvengine::get_statistics_value(u"webtool_html_inspect_element_n")++;
}

void CQVHtmlInspector::RefreshSelectedTab() {
  if (m_pTabbedView == nullptr) return;
  switch (m_pTabbedView->GetActiveTab()) {
    case CQVWebToolHtmlTabbedView::kStyleTab:
      if (m_pStyleView != nullptr) m_pStyleView->RefreshStyle();
      break;
    case CQVWebToolHtmlTabbedView::kComputedTab:
      if (m_pComputedView != nullptr) m_pComputedView->RefreshComputed();
      break;
    case CQVWebToolHtmlTabbedView::kLayoutTab:
      // Unlike the other two tabs, this one is not redrawn here: the call only sends a request to
      // the engines, and without an inspected node it leaves the tab as it is.
      if (m_pInspectedNode != nullptr) {
        if (CQVBrowserViewList* list = m_pController->GetBrowserViewList())
          list->RequestLayoutInfo(m_pInspectedNode);
      }
      break;
    default:
      break;
  }
}

// The inspected node stays set, so a later refresh would fill the active tab again unless
// SetInspectedNode(nullptr) came first, as it does in ChooseElement.
void CQVHtmlInspector::ClearViews() {
  if (m_pStyleView != nullptr) m_pStyleView->ClearTree();
  if (m_pComputedView != nullptr) m_pComputedView->DeleteAllRows();
  if (m_pLayoutView != nullptr) m_pLayoutView->ClearEntries();
}

// Both outputs are reset first, so each early return reports nothing found, and found is true only
// together with a summary.
void CQVHtmlInspector::QueryInspectedStyle(bool& found, std::shared_ptr<const css::CssStyleSummary>& summary,
                                           const std::vector<css::CssEntity*>* added) const {
  found = false;
  summary.reset();
  if (m_pInspectedNode == nullptr) return;
  // inspectedTree_ keeps the node alive after its page is gone, so a non-null pointer does not
  // show that it is current; the page comparison decides that before the node reaches the style
  // engine.
  halcyne::HalcyneBrowser& document = m_pController->GetBackgroundDocument();
  // A node of a page the document replaced is no element of it any more.
  if (!inspectedTree_.same_page(document.get_meta_tree(html::UniversalConditionTarget))) return;
  std::shared_ptr<css::CssManipulator> css = document.get_css_manipulator();
  if (!css) return;
  // A node the document replaced has no style and no summary any more.
  std::shared_ptr<css::CssElementStyle> style =
      css->get_element_style(m_pInspectedNode, utl::ToUtf16As<tools::module_wstring>(m_strMediaFilter));
  if (!style) return;
  summary = style->get_summary(added);
  found = summary != nullptr;
}

// Passes the inspected node as it is now, null included, so a newly chosen element must be set
// before this call.
void CQVHtmlInspector::ShowStyleAttributes() {
  if (m_pElementTree != nullptr) m_pElementTree->ShowStyleAttributes(m_pInspectedNode);
}

// This call and the ones below are dropped, not queued, while no tree is attached; a state wanted
// then has to be asked for again after the tree attaches.
void CQVHtmlInspector::BuildTree() {
  if (m_pElementTree != nullptr) m_pElementTree->BuildTree();
}

void CQVHtmlInspector::SelectBody() {
  if (m_pElementTree != nullptr) m_pElementTree->SelectBody();
}

void CQVHtmlInspector::ShowLoading() {
  if (m_pElementTree != nullptr) m_pElementTree->ShowLoading();
}

void CQVHtmlInspector::ClearTree() {
  if (m_pElementTree != nullptr) m_pElementTree->Clear();
}

void CQVHtmlInspector::ResetTreeForText() {
  if (m_pElementTree != nullptr) m_pElementTree->ResetForText();
}

void CQVHtmlInspector::ShowTreeText(const wxString& text) {
  if (m_pElementTree != nullptr) m_pElementTree->ShowText(text);
}
