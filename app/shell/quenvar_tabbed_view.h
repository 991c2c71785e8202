#pragma once

// The main window's client area: one tab per workspace tab of the program,
// each holding a workspace container (CQVWorkspaceContainer) with the tab's
// workspace frame. Every tab has a tab key (0, 1, 2 ... in creation order,
// never given twice) that names it in the context registry; the registry's
// current tab follows the active tab, and the main window hears of every
// change (WM_QV_WORKSPACECHANGED, 0x950, with a CQVWorkspaceChange) before
// the tab control shows the new tab.
//
//   auto* tabs = new CQuenvarTabbedView;
//   tabs->Create(frame, wxID_ANY);
//   tabs->AddWorkspaceTab();                                  // key 0, active, mode -1
//   utl::SendPrivateMessage(tabs, utl::WM_QV_SETWORKSPACEMODE,
//                           reinterpret_cast<std::intptr_t>(frame), kWorkspaceModeView);
//
// The tab strip is hidden while a single tab exists (so no gesture closes
// the last tab), and its scroll buttons always. WM_QV_SETWORKSPACEMODE is
// passed on, synchronously and unchanged, to the active tab's container.
// 0x950 goes to the main window (the view's top-level parent); tests may
// name another receiver.
//
// Threads: the user-interface thread.

#include <cstdint>
#include <map>

#include "app/controls/tabbed_view.h"
#include "app/utl/private_message.h"

class CQVWorkspaceContainer;

class CQuenvarTabbedView : public CTabbedView {
  wxDECLARE_DYNAMIC_CLASS(CQuenvarTabbedView);

 public:
  CQuenvarTabbedView();
  // Destroys the tabs' windows, then erases their records from the context
  // registry: the records belong to the tabs and go with them.
  ~CQuenvarTabbedView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Adds a tab labelled "about:blank", gives it the next tab key, makes its
  // records (CQVWorkspaceDummyFrame::SetContext) and activates it. Returns
  // its index, or -1 when its window could not be made.
  int AddWorkspaceTab();
  // Labels the tab of the key with the text shortened to 50 characters; a
  // key of no open tab labels nothing.
  void SetTabCaption(std::int32_t tabKey, const wxString& text);

  void OnActiveTabChanging(int tab) override;
  // Closes the tab: its window and everything in it go, the tab leaves the
  // control (another one becomes active and is announced), then the key's
  // record leaves the registry.
  void CloseTab(int tab) override;

  // The container of a tab index; null when none.
  CQVWorkspaceContainer* GetContainer(int tab) const;
  // The index of the tab of a key; -1 when none.
  int FindTab(std::int32_t tabKey) const;
  std::int32_t GetNextTabKey() const { return nextTabKey_; }

  // Where 0x950 goes; null: the top-level parent.
  void SetChangeReceiver(wxEvtHandler* receiver) { receiver_ = receiver; }

 private:
  void OnSetWorkspaceMode(utl::PrivateMessageEvent& message);
  void UpdateStripVisibility();
  // Makes the tab's key the registry's current tab and sends 0x950.
  void AnnounceTab(int tab);

  std::map<std::int32_t, wxWindow*> tabWindows_;
  std::int32_t nextTabKey_ = 0;
  wxEvtHandler* receiver_ = nullptr;
  // The key of the tab announced last; -1 before the first.
  std::int32_t lastAnnounced_ = -1;
};
