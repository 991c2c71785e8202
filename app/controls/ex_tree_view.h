#pragma once

// A view filled by one CExTreeCtrl (id 1010, an 8-point monospace font) that
// turns the tree's clicks, key moves and label edits into five added
// operations, so that the inspector trees derived from it override only
// what they react to.
//
//   class CRuleTree : public CExTreeView {
//     wxDECLARE_DYNAMIC_CLASS(CRuleTree);
//    protected:
//     long PreCreateWindow(long style) override { return CExTreeView::PreCreateWindow(style) |
//     TVS_EDITLABELS; }
//    public:
//     void OnItemLabelClick(HTREEITEM item) override { GetTreeCtrl()->EditLabel(item); }
//     void OnItemLabelEdited(NMTVDISPINFO* info) override { Commit(info->item); }
//   };
//
// A left-button press on the tree calls, by where it lands: inside an
// item's link OnItemLinkClick (before anything else, also where the link
// overlaps the label); on the expand button nothing (the tree expands or
// collapses); on the icon OnItemIconClick; on the label OnItemLabelClick;
// beside every item nothing. When a label edit ends, a text that is not
// empty becomes the item's label, then OnItemLabelEdited runs (also for a
// cancelled edit, with no text). A tree made with TVS_KEYSMOVE (a derived
// view's PreCreateWindow adds it) moves its drop-highlight with the
// navigation keys; each move to another item calls OnItemKeySelected.
//
// User-interface thread only.

#include "app/controls/ex_tree_ctrl.h"
#include "app/controls/view.h"

class ControlNotifyEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxSizeEvent;

class CExTreeView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CExTreeView);

 public:
  static constexpr int kTreeId = 1010;
  // The trees' font: 8 points, the desktop's monospace face.
  static constexpr int kFontTenths = 80;

  CExTreeView();

  // The view's window and its tree, with the options PreCreateWindow gives;
  // false when either cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  CExTreeCtrl* GetTreeCtrl() const { return tree_; }

  // Added operations; all do nothing here.
  // An in-place label edit ended (after a non-empty text was stored).
  virtual void OnItemLabelEdited(NMTVDISPINFO* info);
  virtual void OnItemLabelClick(HTREEITEM item);
  virtual void OnItemIconClick(HTREEITEM item);
  virtual void OnItemLinkClick(HTREEITEM item);
  // A navigation key made item the tree's drop-highlighted one (it is
  // highlighted and shown already).
  virtual void OnItemKeySelected(HTREEITEM item);

 protected:
  // The tree's options (TVS_ bits) for a requested style: the base gives
  // TVS_HASBUTTONS | TVS_LINESATROOT whatever is asked; derived views add
  // to what it returns.
  virtual long PreCreateWindow(long style);
  // A key typed into the tree or its label editor, before either handles
  // it; true consumes it. False here.
  virtual bool PreTranslateKey(wxKeyEvent& event);

 private:
  void OnSize(wxSizeEvent& event);
  void OnTreeLeftDown(wxMouseEvent& event);
  void OnTreeNotify(ControlNotifyEvent& event);
  void OnCharHook(wxKeyEvent& event);

  CExTreeCtrl* tree_ = nullptr;
};
