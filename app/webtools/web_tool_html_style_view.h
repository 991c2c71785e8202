#pragma once

// The inspector's Style tab: the rules that match the inspected element
// under the media filter, as the document engine groups them (the
// element's own first, then each ancestor it inherits from under an
// "Inherited from ..." heading), each property applied, struck out
// (overridden) or switched off (grey), each rule linked to its sheet and
// line. The rules are the background document's: a change here (switch,
// edit, add, remove) reaches every engine at once and is shown in place;
// the element's inline style can be created and removed. The view keeps no
// undo history of its own: its frame's Undo and Redo are the CSS tab's.
//
//   CQVWebToolHtmlStyleViewFrame    the tab's view, holding
//     CQVWebToolHtmlStyleFrame      the bar with the media box, over
//       CQVWebToolHtmlStyleView     the rule tree
//
// Usage values: "webtool_html_style_modified_n" per change,
// "webtool_html_change_media_n" per media choice.
//
// User-interface thread only.

#include <memory>
#include <unordered_map>

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"
#include "app/webtools/css_tree_view.h"
#include "halcyne/css/css_element_style.h"

class CQVToolBar;
class CQVWebToolController;
class CTBComboBox;
class CTBStatic;
class wxMenu;

// The Style tab's bar slots.
constexpr int ID_WEBTOOL_STYLE_MEDIA_LABEL = 32960;
constexpr int ID_WEBTOOL_STYLE_MEDIA = 32964;

class CQVWebToolHtmlStyleView : public CQVCssTreeView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlStyleView);

 public:
  CQVWebToolHtmlStyleView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void AttachController(CQVWebToolController* controller) { m_pController = controller; }
  // The tree built anew for the inspected element; without one (or one the
  // document no longer knows) the tree keeps what it shows.
  void RefreshStyle();
  void Fill(const css::CssStyleSummary& summary);
  // The items brought in line with the element's summary after a change
  // made here: stale properties go, states and new properties of shown
  // rules come, properties made here are adopted.
  void UpdateAfterChange();
  // After every change: the update, and the element tree's rows of the
  // inspected element and its ancestors (whose inline styles it may have
  // changed) show their style attributes as they now are.
  void OnCssChanged() override;
  // A refresh held back by the edit follows (CQVWebToolController).
  void OnEditEnded() override;
  // Every model change here reaches the engines this way (the preview
  // while typing included): the element tree follows it too.
  void PropagateCssEntity(css::CssEntity* entity) override;

  // The context menu for a right click at a screen point (null without the
  // menu resource); the commands that cannot act are greyed.
  std::unique_ptr<wxMenu> MakeContextMenu(const wxPoint& screenPoint) override;
  void OnCreateInlineStyle();
  void OnRemoveInlineStyle();
  // A rule's link: its sheet shown in the CSS tab, the rule revealed.
  void OnItemLinkClick(HTREEITEM item) override;

  // The link text of a rule of sheet: "<title> (line <n>)" or the title.
  static wxString LinkText(const css::CssRule& rule, const css::CssStyleSheet* sheet);

  std::unordered_map<css::summary_id, HTREEITEM> m_itemMap;
  CQVWebToolController* m_pController = nullptr;

 protected:
  void OnItemLabelClick(HTREEITEM item) override;

 private:
  HTREEITEM InsertRuleItem(const css::CssStyleSummary::MatchedRule& rule);
  HTREEITEM InsertPropertyItem(HTREEITEM ruleItem, HTREEITEM after,
                               const css::CssStyleSummary::MatchedProperty& property);
  void ShowPropertyState(HTREEITEM item, int state);
  // The inspected element's inline style (created on request), or null.
  css::CssRule* InlineStyle(bool create) const;
};

class CQVWebToolHtmlStyleFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlStyleFrame);

 public:
  CQVWebToolHtmlStyleFrame();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Fills the media box (the inspector's filter chosen) and makes the view
  // the inspector's Style view.
  void AttachController(CQVWebToolController* controller);
  // The media box's choice becomes the inspector's filter (and the
  // profile's); the active tab shows it.
  void OnMediaChanged();
  // The CSS tab's Undo and Redo; the Style tab (and the element tree's
  // style attributes) show the step at once.
  void OnUndo();
  void OnRedo();

  CQVWebToolHtmlStyleView* GetStyleView() const;
  CTBComboBox* GetMediaBox() const { return m_pMediaBox; }

 protected:
  void PlaceWindows() override;

 private:
  // Before a step of the history: an edit open in the view is committed.
  void CommitEdit();
  // After a step: the tab shows the sheets as they now are.
  void ShowStep();

  CQVToolBar* m_pToolBar = nullptr;
  CTBStatic* m_pLabel = nullptr;
  CTBComboBox* m_pMediaBox = nullptr;
  CQVWebToolController* m_pController = nullptr;
};

// The Style tab's view: hosts the style frame.
class CQVWebToolHtmlStyleViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlStyleViewFrame);

 public:
  CQVWebToolHtmlStyleViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolHtmlStyleFrame); }
  CQVWebToolHtmlStyleFrame* GetStyleFrame() const {
    return dynamic_cast<CQVWebToolHtmlStyleFrame*>(GetFrame());
  }
};
