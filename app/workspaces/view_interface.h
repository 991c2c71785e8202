#pragma once

// What the workspace's window lists (view_list.h, browser_view_list.h) call
// on a page view. CQVView, the base of the browser views and of the design
// image view, implements it; the lists hold views only by this interface and
// never own them.
//
//   class CQVView : public CExView, public virtual IQVView { ... };
//   class CQVBrowserViewBase : public CQVView, public IQVBrowserView { ... };
//
// IQVBrowserView (browser_view_interface.h) derives virtually from IQVView,
// so a browser view is one IQVView whichever road reaches it. A view sits in
// its workspace's CQVViewList as IQVView* and, when it is a browser view, in
// its CQVBrowserViewList as IQVBrowserView*; each list compares only its own
// pointers.
//
// Positions and sizes are pixels of the view's scroll model: the scroll
// position is what the scroll bars show, the drawing origin its negation,
// the document size the scrollable area.
//
// Threads: the user-interface thread; the lists call these with their lock
// held, and a view may call back into the same list from inside (ScrollToY
// does, through CQVViewList::SyncScrollY).

#include <wx/gdicmn.h>

#include "app/workspaces/workspace_key.h"

class wxEvtHandler;

class IQVView {
 public:
  virtual ~IQVView() = default;

  // The workspace the view is attached to; -1, -1 before.
  virtual CQVWorkspaceKey GetWorkspaceKey() const = 0;
  // The window that receives the view's private messages (workspace_messages.h).
  virtual wxEvtHandler* GetMessageTarget() = 0;

  // Scroll positions and their limits (the largest position each scroll bar
  // takes).
  virtual int GetScrollPosX() const = 0;
  virtual int GetScrollPosY() const = 0;
  virtual int GetScrollLimitX() const = 0;
  virtual int GetScrollLimitY() const = 0;
  // The drawing origin: the negated scroll positions.
  virtual wxPoint GetScrollOrigin() const = 0;
  // The client area's size as the scroll model keeps it.
  virtual wxSize GetViewClientSize() const = 0;
  // A point of the screen in this view's client coordinates.
  virtual wxPoint ScreenToViewClient(const wxPoint& screen) const = 0;
  virtual wxSize GetDocumentSize() const = 0;

  // Move this view alone to a scroll position (a view ignores positions that
  // are not a multiple of its workspace's whole zoom factor).
  virtual void SetScrollX(int x) = 0;
  virtual void SetScrollY(int y) = 0;
  // Scroll as the user does: every view of the workspace when it scrolls
  // synchronized (through CQVViewList::SyncScrollX or SyncScrollY), else
  // this one.
  virtual void ScrollToX(int x) = 0;
  virtual void ScrollToY(int y) = 0;

  // The keyboard focus is on the view or on a window above it in its parent
  // chain. (In a window class this hides wxWindow::HasFocus, which tells
  // only the window itself.)
  virtual bool HasFocus() const = 0;
  // The design image view, and whether it holds an image.
  virtual bool IsImageView() const = 0;
  virtual bool HasImage() const = 0;

  // Recompute the document size from the view's own content (a browser view
  // takes its browser size).
  virtual void RefreshDocumentSize() = 0;
  virtual void SetDocumentSize(const wxSize& size) = 0;
  // Place the content (a browser view moves its engine browser).
  virtual void UpdatePositionAndSize() = 0;
  // Redraw three areas of the parent window (the design frames' margins).
  virtual void RedrawParentAreas(const wxRect areas[3]) = 0;

  // The rulers around the view: row 0 and column 0 of its rulers splitter
  // get this ideal and minimum size, then the splitter lays itself out.
  virtual void SetRulersSize(int idealSize, int minimumSize) = 0;
  // The vertical ruler (along the left edge) / the horizontal ruler (along
  // the top edge) inserts a guide at a page position.
  virtual void InsertGuideFromVerticalRuler(int position) = 0;
  virtual void InsertGuideFromHorizontalRuler(int position) = 0;

 protected:
  IQVView() = default;
  IQVView(const IQVView&) = default;
  IQVView& operator=(const IQVView&) = default;
};
