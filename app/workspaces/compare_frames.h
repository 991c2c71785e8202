#pragma once

// The windows of a Compare workspace (mode 2): two pages side by side in
// the same engine, each pane with an address of its own.
//
//   CQVWorkspaceCompareFrame        title bar with the engine's name
//   +- CStaticSplitterWnd           one row, two equal columns
//      +- CQVWorkspaceCompareBrowserFrame (x2)
//         +- CQVWorkspaceCompareBrowserToolBar   Back, Next, Refresh, Stop,
//         |                                      address box, Go, Open, Source
//         +- CQVRulers around a CQVWorkspaceCompareBrowserView
//
//   frame->Create(workspace, wxID_ANY);
//   frame->Attach({tab, kWorkspaceModeCompare});   // both panes on engine 0, "about:blank"
//   frame->SetEngine(1);                            // both panes remade on engine 1
//
// Each pane keeps its own back-and-forward history, typed addresses (at
// most 20, newest first, scheme and host lower-cased), current address and
// CSS package, for as long as it lives; none of it is saved. Scrolling,
// zoom, browser size, rulers and guides are the workspace's, shared by both
// panes through the workspace record.
//
// An address typed into a pane's box loads when Enter or Go is pressed, or
// when an entry of the drop-down is chosen; a box that is empty or holds
// only blanks loads nothing and changes nothing. The address loads with its
// scheme and host lower-cased and the rest as typed: paths on the file
// system and on most servers tell case apart.
//
// The compare frame joins the workspace's frame list when attached and
// leaves it when destroyed; the panes never join it.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include "app/controls/address_bar_history.h"
#include "app/controls/qv_tool_bar.h"
#include "app/workspaces/qv_frame.h"
#include "app/workspaces/url_history.h"

class CQVRulers;
class CQVTitleBar;
class CQVWorkspaceCompareBrowserView;
class CStaticSplitterWnd;
class CTBComboBox;

// A compare pane's tool bar; Enter in its address box is Go.
class CQVWorkspaceCompareBrowserToolBar : public CQVToolBar {
 public:
  static constexpr int ID_BACK = 32901;
  static constexpr int ID_NEXT = 32902;
  static constexpr int ID_REFRESH = 32903;
  static constexpr int ID_STOP = 32904;
  static constexpr int ID_GO = 32905;
  // The address box's command (32966) as a window id, which wx keeps
  // below 32768 (as the program's other window ids, less 0x8000).
  static constexpr int ID_ADDRESS = 32966 - 0x8000;
  static constexpr int kAddressIndex = 4;
  static constexpr int kAddressWidth = 300;

  // The bar in parent with its buttons and address box; false when either
  // cannot be made.
  bool CreatePaneBar(wxWindow* parent);

  CTBComboBox* GetAddressBox() const { return address_; }

 private:
  void OnEnter(wxCommandEvent& event);

  CTBComboBox* address_ = nullptr;
};

class CQVWorkspaceCompareBrowserFrame : public CQVFrame {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceCompareBrowserFrame);

 public:
  CQVWorkspaceCompareBrowserFrame();

  // The frame with its tool bar, rulers and view. False when the tool bar
  // or its address box cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Binds the pane to its workspace and starts its browser on the engine;
  // shows or hides the tool bar as the workspace's frame list says.
  void Attach(const CQVWorkspaceKey& key, int engineIndex);

  // Brings the Design workspace's CSS changes (and its page, when this pane
  // shows another one) into this pane.
  void ImportDesignPage();

  // Loads an address typed or chosen in the box: nothing for an empty or
  // blank text; otherwise the address with scheme and host lower-cased
  // becomes the current address, and the view loads it as a new history
  // entry with its CSS package emptied. False when nothing was loaded.
  bool LoadTypedAddress(const wxString& text);

  // The address shown in the box, and put there by the view's navigation.
  void SetAddressText(const wxString& url);
  wxString GetAddressText() const;

  CQVWorkspaceCompareBrowserView* GetBrowserView() const { return view_; }
  CQVRulers* GetRulers() const { return rulers_; }
  CQVWorkspaceCompareBrowserToolBar* GetCompareToolBar() const { return toolBar_; }
  CQVUrlHistory& GetHistory() { return history_; }
  CQVAddressBarHistory& GetTypedAddresses() { return typed_; }
  const wxString& GetCurrentUrl() const { return currentUrl_; }
  void SetCurrentUrl(const wxString& url) { currentUrl_ = url; }

 protected:
  bool OnCreateClient() override;

 private:
  void OnBack(wxCommandEvent& event);
  void OnNext(wxCommandEvent& event);
  void OnRefresh(wxCommandEvent& event);
  void OnStop(wxCommandEvent& event);
  void OnGo(wxCommandEvent& event);
  void OnUpdateBack(wxUpdateUIEvent& event);
  void OnUpdateNext(wxUpdateUIEvent& event);
  void OnDropDown(wxCommandEvent& event);
  void OnSelected(wxCommandEvent& event);
  // Back and Next: the history's entry, loaded without a new entry.
  void LoadFromHistory(const wxString& url);

  CQVWorkspaceCompareBrowserView* view_ = nullptr;
  CQVRulers* rulers_ = nullptr;
  CQVWorkspaceCompareBrowserToolBar* toolBar_ = nullptr;
  CQVUrlHistory history_;
  CQVAddressBarHistory typed_;
  wxString currentUrl_ = "about:blank";
  // While the drop-down's list is refilled: no selection loads.
  bool filling_ = false;
};

class CQVWorkspaceCompareFrame : public CQVFrame {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceCompareFrame);

 public:
  static constexpr int kTitleBarId = 0xE8FD - 0x8000;

  CQVWorkspaceCompareFrame();
  ~CQVWorkspaceCompareFrame() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Binds the frame to its workspace: with no engine loaded (none in the
  // table, or engine 0 without its library) nothing else happens;
  // otherwise engine 0 is marked shown and compared, the title bar reads
  // its name, both panes start on it, the title bar is shown or hidden as
  // the workspace's frame list says and the frame joins that list.
  void Attach(const CQVWorkspaceKey& key);
  // Both panes' browsers remade on the engine (each then loads its own
  // current address); the title bar reads its name.
  void SetEngine(int engineIndex);

  int GetComparedEngine() const { return engine_; }
  // Column 0 (left) or 1 (right); null for any other.
  CQVWorkspaceCompareBrowserFrame* GetPane(int column) const;
  CQVTitleBar* GetTitleBar() const { return titleBar_; }
  CStaticSplitterWnd* GetSplitter() const { return splitter_; }

 protected:
  bool OnCreateClient() override;

 private:
  void OnSize(wxSizeEvent& event);
  void ShowEngineName();

  CStaticSplitterWnd* splitter_ = nullptr;
  CQVWorkspaceCompareBrowserFrame* panes_[2] = {nullptr, nullptr};
  CQVTitleBar* titleBar_ = nullptr;
  int engine_ = -1;
  bool listed_ = false;
};
