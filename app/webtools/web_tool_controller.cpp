/*
 * Keeps the inspector, CSS and console tools in step with one background document. Navigate
 * empties the tools and starts the load; TurnOn then picks a state from the address and the
 * background browser's loaded and failed flags, with treeBuilt keeping a page's trees from being
 * built twice. Layout sizes take another path: resize_ collects them, a deferred pass hands the
 * latest to the document, and the inspector's refresh may wait for an edit to end or for the next
 * TurnOn.
 */
#include "app/webtools/web_tool_controller.h"

#include "app/webtools/document_size_limit.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/workspaces/browser_view_list.h"
#include "engine/browser.h"
#include "halcyne/html/html_node.h"

CQVWebToolController::CQVWebToolController(CQVWebTool* pane, CQVContext::Impl::Data* designRecord,
                                           CQVBrowserViewList* list)
    : pane_(pane),
      inspector_(this),
      background_(new CQVWebToolBackgroundBrowser(this)),
      designRecord_(designRecord),
      list_(list) {}

CQVWebToolController::~CQVWebToolController() {
  // The document and its handler go before the tools they reach.
  background_.reset();
}

bool CQVWebToolController::IsPaneShown() const {
  return pane_ != nullptr && pane_->IsPaneShown();
}

void CQVWebToolController::TurnOn() {
  reopen = 0;
  if (consoleFrame_ != nullptr) consoleFrame_->FillBrowserCombo();
  if (url_.empty() || url_ == "about:blank") {
    ClearTools();
    return;
  }
  // A size the engines took while the pane was hidden: the tab shown
  // answers for it now.
  const bool resized = resize_.TurnedOn();
  if (background_->loaded != 0) {
    // Building fills the tools from the document anyway, so the refresh for a new size is needed
    // only when the trees already stand.
    if (treeBuilt == 0) {
      BuildTools();
    } else if (resized) {
      inspector_.RefreshSelectedTab();
    }
  } else if (background_->failed == 0) {
    ShowToolsLoading();
  } else {
    ShowLoadFailed();
  }
}

void CQVWebToolController::Navigate(const wxString& url) {
  // The engines' mark names a node of the page the document replaces: it
  // goes first (the Design workspace's own navigations removed it already).
  if (list_ != nullptr && list_->IsElementMarked() != 0) list_->MarkHtmlElement(nullptr);
  // Reset before the load starts, so that the next TurnOn builds for the new page instead of
  // taking the old trees as current.
  treeBuilt = 0;
  EndInspection();
  inspector_.ShowLoading();
  inspector_.ClearViews();
  if (cssFrame_ != nullptr) cssFrame_->Clear();
  if (consoleFrame_ != nullptr) consoleFrame_->ClearOutput();
  background_->LoadUri(url);
  url_ = url;
}

void CQVWebToolController::AttachDocumentToBrowser(qvengine::Browser& browser) {
  if (browser.IsValid()) browser.SetHalcyneBrowser(background_->GetDocument());
}

void CQVWebToolController::EndInspection() {
  inspector_.SetInspectedNode(nullptr);
  inspector_.EndInspectMode();
}

void CQVWebToolController::BuildTools() {
  // A load may have described the targets anew, or registered new ones.
  if (inspector_.m_pMainFrame != nullptr) inspector_.m_pMainFrame->FillTargetBox();
  // The tree has to stand before SelectBody can find the body element in it.
  inspector_.BuildTree();
  inspector_.SelectBody();
  if (cssFrame_ != nullptr) cssFrame_->FillStyleSheets();
  treeBuilt = 1;
}

void CQVWebToolController::ShowToolsLoading() {
  EndInspection();
  inspector_.ShowLoading();
  inspector_.ClearViews();
  if (cssFrame_ != nullptr) cssFrame_->Clear();
  if (consoleFrame_ != nullptr) consoleFrame_->ClearOutput();
}

void CQVWebToolController::ClearTools() {
  EndInspection();
  inspector_.ClearTree();
  inspector_.ClearViews();
  if (cssFrame_ != nullptr) cssFrame_->Clear();
}

void CQVWebToolController::ShowLoadFailed() {
  EndInspection();
  const wxString text = LoadFailureText(background_->GetFailure(), DocumentSizeLimitText());
  if (text.empty()) {
    inspector_.ResetTreeForText();
  } else {
    inspector_.ShowTreeText(text);
  }
  inspector_.ClearViews();
  if (cssFrame_ != nullptr) cssFrame_->ResetForText();
}

void CQVWebToolController::OnDocumentCssChanged() {
  if (cssFrame_ != nullptr) cssFrame_->RefillStyleSheets();
  inspector_.RefreshSelectedTab();
}

void CQVWebToolController::SetLayoutViewport(const css::CssViewport& viewport) {
  // The size is reported even without a pane; only the deferred pass needs one, since CallAfter
  // queues it on the pane's window.
  if (resize_.Report(viewport) && pane_ != nullptr) pane_->CallAfter([this] { ApplyLayoutViewport(); });
}

void CQVWebToolController::ApplyLayoutViewport() {
  halcyne::HalcyneBrowser& document = background_->Document();
  // No value means there is nothing to apply, and the document and the tabs stay as they are.
  const std::optional<css::CssViewport> size = resize_.TakePending(document.viewport());
  if (!size) return;
  document.set_viewport(*size);
  if (resize_.Resized(IsPaneShown(), InspectorEditOpen())) inspector_.RefreshSelectedTab();
}

bool CQVWebToolController::InspectorEditOpen() const {
  const CQVWebToolHtmlStyleView* style = inspector_.m_pStyleView;
  const CQVWebToolHtmlTabbedView* tabs = inspector_.m_pTabbedView;
  return style != nullptr && tabs != nullptr && tabs->GetActiveTab() == CQVWebToolHtmlTabbedView::kStyleTab &&
         style->GetEditItem() != nullptr;
}

void CQVWebToolController::OnInspectorEditEnded() {
  // EditEnded stands first in the test so that it learns of the end even when there is no pane to
  // refresh.
  if (!resize_.EditEnded() || pane_ == nullptr) return;
  // Not inside the end of the edit: the tree still holds its field.
  pane_->CallAfter([this] {
    // Asked when the queued call runs, because the pane may have been hidden since the edit ended.
    if (IsPaneShown()) inspector_.RefreshSelectedTab();
  });
}

void CQVWebToolController::OnTargetChanged() {
  const html::HtmlNode* inspected = inspector_.GetInspectedNode();
  const html::ConditionTarget* target = inspector_.GetTarget();
  // The old node stays alive while the inspector holds its tree.
  const html::HtmlNode* mapped =
      inspected != nullptr && target != nullptr ? inspected->counterpart(*target) : nullptr;
  inspector_.BuildTree();
  CQVWebToolHtmlMainView* tree = inspector_.m_pElementTree;
  // A counterpart can exist and still have no item in the rebuilt tree; the body is then selected,
  // as it is when there is no counterpart.
  if (mapped != nullptr && tree != nullptr && tree->ItemOf(mapped) != nullptr) {
    inspector_.ChooseElement(ElementChoiceWay::kTargetChanged, mapped);
  } else {
    inspector_.SelectBody();
  }
}

halcyne::HalcyneBrowser& CQVWebToolController::GetBackgroundDocument() {
  return background_->Document();
}

bool CQVWebToolController::IsDocumentLoaded() const {
  return background_->loaded != 0;
}
