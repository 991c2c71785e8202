#pragma once

// The base of every view that shows page content in a workspace: the
// browser views and the design image view. On top of the scroll model of
// CExView it keeps the workspace the view belongs to, the rulers around it,
// a base offset of the content, 2D drag scrolling, scrolling in step with
// the workspace's other views, rulers that follow scrolling and zoom, guide
// lines drawn over content on a DC, and the commands of the views' context
// menus that switch title bars, tool bars and rulers of the current
// workspace.
//
//   class CPageView : public CQVView {
//     void UpdatePositionAndSize() override { MoveContentTo(GetScrollOrigin()); }
//   };
//   view->SetWorkspaceKey(key);                     // by the frame, before any message
//   GetViewLists(key)->views.Add(view);
//   view->SetRulers(rulers);                        // shown or hidden as the workspace says
//   view->ScrollToX(120);                           // every view of the workspace, when synchronized
//
// Everything the view shows of its workspace (zoom, browser size, flags,
// guides, lists) is looked up in the context registry on every use; nothing
// of it is cached. The view never adds itself to the workspace's lists: the
// frame that attaches it does, and the derived view removes it when it goes.
//
// User-interface thread only.

#include <wx/gdicmn.h>

#include "app/controls/ex_view.h"
#include "app/workspaces/view_interface.h"
#include "app/workspaces/workspace_key.h"

class CQVRulers;
class wxCommandEvent;
class wxDC;
class wxUpdateUIEvent;

namespace utl {
class PrivateMessageEvent;
}

class CQVView : public CExView, public virtual IQVView {
  wxDECLARE_DYNAMIC_CLASS(CQVView);

 public:
  // The context-menu commands the view handles for the current workspace.
  static constexpr int ID_SHOW_TITLEBARS = 32906;
  static constexpr int ID_SHOW_TOOLBARS = 32907;
  static constexpr int ID_SHOW_RULERS = 32908;
  static constexpr int ID_2D_SCROLLING = 32956;

  CQVView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void SetWorkspaceKey(const CQVWorkspaceKey& key) { key_ = key; }

  // IQVView.
  CQVWorkspaceKey GetWorkspaceKey() const override { return key_; }
  wxEvtHandler* GetMessageTarget() override { return this; }
  int GetScrollPosX() const override { return GetBarPosition(wxHORIZONTAL); }
  int GetScrollPosY() const override { return GetBarPosition(wxVERTICAL); }
  int GetScrollLimitX() const override { return GetBarLimit(wxHORIZONTAL); }
  int GetScrollLimitY() const override { return GetBarLimit(wxVERTICAL); }
  wxPoint GetScrollOrigin() const override { return CExView::GetScrollOrigin(); }
  wxSize GetViewClientSize() const override { return GetViewClientSizeKept(); }
  wxPoint ScreenToViewClient(const wxPoint& screen) const override { return ScreenToClient(screen); }
  wxSize GetDocumentSize() const override { return CExView::GetDocumentSize(); }
  void SetDocumentSize(const wxSize& size) override { CExView::SetDocumentSize(size); }
  // Moves this view alone: a position that is not a multiple of the
  // workspace's whole zoom factor is ignored (at zoom 2 only even ones are
  // taken; below zoom 2 every one). The content follows
  // (UpdatePositionAndSize), then the ruler along the axis.
  void SetScrollX(int x) override;
  void SetScrollY(int y) override;
  // Every view of the workspace through its view list when the workspace
  // scrolls synchronized; otherwise this one (SetScrollX / SetScrollY).
  void ScrollToX(int x) override;
  void ScrollToY(int y) override;
  // The keyboard is on this view or on a window above it in its parent
  // chain.
  bool HasFocus() const override;
  bool IsImageView() const override { return false; }
  bool HasImage() const override { return false; }
  // ApplyBrowserSize.
  void RefreshDocumentSize() override;
  void UpdatePositionAndSize() override {}
  void RedrawParentAreas(const wxRect areas[3]) override;
  void SetRulersSize(int idealSize, int minimumSize) override;
  void InsertGuideFromVerticalRuler(int position) override;
  void InsertGuideFromHorizontalRuler(int position) override;

  // Flips the 2D scrolling flag.
  virtual void Toggle2dScrolling();
  bool Is2dScrolling() const { return twoDScrolling_; }
  // Stores the rulers (not owned), puts both at position 0 and shows or
  // hides them as the workspace's view list says.
  virtual void SetRulers(CQVRulers* rulers);
  CQVRulers* GetRulers() const { return rulers_; }
  // The zoom of the workspace reaches the content; nothing here.
  virtual void ApplyZoom() {}
  // After a size change: the position the view list remembers, kept for
  // the new client size (KeptScrollPosition, scroll_steps.h: the same
  // place on the page, the document's end still shown when it was), on
  // each axis where that is not the view's position.
  virtual void RestoreScrollAfterSize();
  // The content takes the workspace's browser size; nothing here.
  virtual void ApplyBrowserSize() {}
  virtual void SetBaseOffset(const wxPoint& offset) { baseOffset_ = offset; }
  // The content moves by the offset; nothing here.
  virtual void SetContentOffset(const wxPoint&) {}

  wxPoint GetBaseOffset() const { return baseOffset_; }
  // The base offset at the workspace's zoom, each part truncated.
  wxPoint GetZoomedBaseOffset() const;
  // A new base y: the content, the offset and the frame's second tool-bar
  // field follow.
  void SetBaseOffsetY(int y);
  // A new base offset on both axes: the content, the offset and both
  // tool-bar fields follow.
  void MoveContentTo(const wxPoint& offset);
  // The base offset's x (y) into the frame's first (second) tool-bar
  // field, when the view's frame is a workspace frame.
  void ShowBaseOffsetX();
  void ShowBaseOffsetY();

  // The rulers along each axis take the scroll position and the
  // workspace's zoom and are drawn again at once.
  void UpdateHorizontalRuler(int scrollPos);
  void UpdateVerticalRuler(int scrollPos);

  // The workspace's guides as lines over the client area at the
  // workspace's zoom and the view's scroll position: vertical lines for
  // the x list, horizontal ones for the y list, in each guide's colour; a
  // line before the visible area is left out; the selected guide carries
  // its position as text beside it.
  void DrawGuides(wxDC& dc);

  static wxString IntToString(int value);

 protected:
  // The zoom of the view's workspace.
  float WorkspaceZoom() const;

 private:
  void OnSize(wxSizeEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnApplyZoom(utl::PrivateMessageEvent& message);
  void OnNudge(utl::PrivateMessageEvent& message);
  void OnAfterSize(utl::PrivateMessageEvent& message);
  void OnShowBars(wxCommandEvent& event);
  void OnUpdateShowBars(wxUpdateUIEvent& event);
  void OnUpdate2dScrolling(wxUpdateUIEvent& event);
  void OnMouse(wxMouseEvent& event);
  // Moves every view of the workspace by how far the pointer went since the
  // drag point, which becomes the pointer's position.
  void DragScroll(const wxPoint& at);

  CQVWorkspaceKey key_;
  CQVRulers* rulers_ = nullptr;
  wxPoint baseOffset_;
  wxPoint dragPoint_;
  bool twoDScrolling_ = false;
};
