#pragma once

// The tab control of every tabbed view: tabs at the bottom (or at the top,
// SetTabsAtTop), a close button on the active tab, no list of all tabs and
// no scroll buttons unless its view turns them on. It never closes a tab
// itself:
// - a release over the active tab's close button sends its parent
//   EXTCN_CLOSETAB (ControlNotifyEvent, sender id 0, extra = the active tab's
//   index) and nothing else happens; the parent decides;
// - a tab dragged further than the desktop's drag threshold moves along the
//   strip (unless EnableTabDragging(false)), and the parent then gets WM_EX_MOVETABCOMPLETE (a private
//   message: wParam the control, lParam the drop point in screen coordinates, x in the low 16 bits, y in the
//   next 16); within the threshold a press and release is a plain click on the tab;
// - tabs never leave the control (no detaching into windows of their own).
//
// Removing the last tab reports the active tab as -1
// (wxEVT_AUINOTEBOOK_PAGE_CHANGED with selection -1).
//
// Mouse presses and releases over the tab strip are offered to the parent
// first through TabStripMouseHook. User-interface thread only.

#include <wx/aui/auibook.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

class CExMFCTabCtrl : public wxAuiNotebook {
 public:
  // Sees each mouse event of the strip (its position in the strip's own
  // coordinates) before the strip does; the event always goes on.
  using TabStripMouseHook = std::function<void(wxAuiTabCtrl* strip, wxMouseEvent& event)>;

  CExMFCTabCtrl();
  bool Create(wxWindow* parent, wxWindowID id);

  void SetTabStripMouseHook(TabStripMouseHook hook) { mouseHook_ = std::move(hook); }

  // The close button on the active tab.
  void EnableActiveTabCloseButton(bool enable);
  // The tabs above the pages (true) or below them (false, the default).
  void SetTabsAtTop(bool top);
  // Whether a tab can be dragged along the strip (the default).
  void EnableTabDragging(bool enable);

  // The tab under a point in screen coordinates; -1 when none.
  int TabFromScreenPoint(const wxPoint& screen) const;

  bool RemovePage(size_t page) override;

 protected:
  // The base gives the keyboard to the strip of the tab it selects; a
  // control not on the screen (a pane not shown yet, a hidden workspace's
  // tabs) keeps it where it is: keys given to a widget never shown reach
  // nothing.
  int DoModifySelection(size_t n, bool events) override;

 private:
  void HookStrips();
  void OnPageClose(wxAuiNotebookEvent& event);
  void OnEndDrag(wxAuiNotebookEvent& event);
  void OnWindowCreate(wxWindowCreateEvent& event);
  void OnStripMouse(wxMouseEvent& event);

  TabStripMouseHook mouseHook_;
  std::vector<wxWeakRef<wxAuiTabCtrl>> hooked_;
};

// Hides the scroll buttons and the list of all tabs of a tab control and
// lays it out again.
void HideTabScrollButtons(wxAuiNotebook* tabs);
