#pragma once

// The HTML inspector of a tab's web tool pane: which element the user
// looks at, under which condition target and media filter, and the windows
// that show it: the element tree with its tool bar (left) and the Style,
// Computed and Layout tabs (right). Elements come from the engines (a pick
// or a hover while inspect mode is on, Inspect Element) and from the
// element tree (a click, a right-click, a key, Find); each is carried out
// by ChooseElement as one table says (element_choice.h).
//
//   CQVHtmlInspector& inspector = controller.GetHtmlInspector();
//   inspector.OnElementSelected(selection);   // an engine picked an element
//   inspector.RefreshSelectedTab();           // the active tab shows it
//
// The inspected node is a node of the background document in the element
// tree of the current target; the inspector keeps that tree alive with it
// (its MetaTree), and a selection from a page the document no longer shows
// is ignored. Filters come from the profile ("Settings\WebTool",
// "WtMediaFilter", "WtTargetFilter") and are written only when the user
// changes them.
//
// A member of the controller; the windows attach themselves once the pane
// built its HTML tab, and every window pointer may be null before.
// User-interface thread only.

#include <wx/string.h>

#include <memory>
#include <vector>

#include "app/webtools/element_choice.h"
#include "halcyne/html/meta_tree.h"

class CQVWebToolController;
class CQVWebToolHtmlMainFrame;
class CQVWebToolHtmlMainView;
class CQVWebToolHtmlTabbedView;
class CQVWebToolHtmlStyleView;
class CQVWebToolHtmlComputedView;
class CQVWebToolHtmlLayoutView;
struct CQVElementSelection;
namespace css {
class CssEntity;
class CssStyleSummary;
}  // namespace css
namespace html {
class ConditionTarget;
class HtmlNode;
}  // namespace html

class CQVHtmlInspector {
 public:
  // Element selection sources.
  static constexpr int kSourcePicked = 0;
  static constexpr int kSourceHovered = 1;
  static constexpr int kSourceInspectElement = 2;
  static constexpr int kSourceUnresolved = 3;

  explicit CQVHtmlInspector(CQVWebToolController* controller);
  ~CQVHtmlInspector();
  CQVHtmlInspector(const CQVHtmlInspector&) = delete;
  CQVHtmlInspector& operator=(const CQVHtmlInspector&) = delete;

  // Reads the two filters from the profile; the target whose description
  // equals the stored text (exactly) becomes the current one, else the
  // universal target stays. A target without a description is reported in
  // a message box; nothing is thrown.
  void LoadFilters();

  // An engine's element selection (a send from the engine's thread waits
  // for it: nothing here waits for anything).
  void OnElementSelected(const CQVElementSelection& selection);
  // An element chosen one way, carried out as element_choice.h decides:
  // node is what the way names (a row's node for the tree's ways, whose
  // element is then shown; an element of the current tree otherwise);
  // currentPage whether an engine's report is of the page the document
  // shows. Every way of choosing an element goes through here.
  void ChooseElement(ElementChoiceWay way, const html::HtmlNode* node, bool currentPage = true);
  // The selection's node in the element tree of target; null for none.
  const html::HtmlNode* MapToTargetTree(const CQVElementSelection& selection,
                                        html::ConditionTarget target) const;
  // The active tab shows the inspected element (the Layout tab asks every
  // engine for its box model; nothing without an element).
  void RefreshSelectedTab();
  // Empties the Style, Computed and Layout tabs.
  void ClearViews();
  // The style summary of the inspected node under the media filter; found
  // false (summary empty) without an inspected node or when the document
  // no longer knows it.
  void QueryInspectedStyle(bool& found, std::shared_ptr<const css::CssStyleSummary>& summary,
                           const std::vector<css::CssEntity*>* added) const;

  wxString GetMediaFilter() const { return m_strMediaFilter; }
  // The user chose a medium: it becomes the filter and is written to the
  // profile.
  void ChooseMedia(const wxString& media);
  wxString GetTargetFilter() const { return m_strTargetFilter; }
  const html::ConditionTarget* GetTarget() const { return m_pTarget; }
  // The user chose a target in the box: it becomes the current one and its
  // text is written to the profile.
  void ChooseTarget(const html::ConditionTarget* target, const wxString& text);
  // Whether the user chose a target since the inspector was made.
  bool TargetChosen() const { return targetChosen_; }
  // Before the user chooses: a target whose description now equals the
  // stored text becomes the current one. True when the target changed.
  bool MatchStoredTarget();

  const html::HtmlNode* GetInspectedNode() const { return m_pInspectedNode; }
  // The node (null: none) becomes the inspected one, its tree kept with it.
  void SetInspectedNode(const html::HtmlNode* node);

  // Inspect mode (the main frame's flag; off before the frame attaches).
  bool IsInspectMode() const;
  // Inspect mode off, and element marking stopped in every engine.
  void EndInspectMode();

  // The element tree's rows of the inspected element and its ancestors
  // show their style attributes as they now are: called after every change
  // the Style tab makes (their inline styles are the only ones it reaches).
  void ShowStyleAttributes();

  // The element tree's states, as the controller drives them (nothing
  // before the tree attaches).
  void BuildTree();
  void SelectBody();
  void ShowLoading();
  void ClearTree();
  void ResetTreeForText();
  // The tree holds the message instead of a page (a row a line).
  void ShowTreeText(const wxString& text);

  CQVWebToolController* m_pController;
  CQVWebToolHtmlMainFrame* m_pMainFrame = nullptr;
  CQVWebToolHtmlMainView* m_pElementTree = nullptr;
  CQVWebToolHtmlTabbedView* m_pTabbedView = nullptr;
  CQVWebToolHtmlStyleView* m_pStyleView = nullptr;
  CQVWebToolHtmlComputedView* m_pComputedView = nullptr;
  CQVWebToolHtmlLayoutView* m_pLayoutView = nullptr;
  const html::HtmlNode* m_pInspectedNode = nullptr;
  wxString m_strMediaFilter;
  wxString m_strTargetFilter;
  const html::ConditionTarget* m_pTarget;

 private:
  // Keeps the inspected node's tree (and so the node) alive.
  html::MetaTree inspectedTree_;
  bool targetChosen_ = false;
};
