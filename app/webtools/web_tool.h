#pragma once

// The web tool pane of a tab: a frame of its own, docked by the tab frame's
// docking manager ("WebTool", below the workspace), that holds the tools'
// tabbed view and owns their controller. The pane can be shown, hidden
// (its close button, the WebTool command, a workspace switch), floated and
// docked again (a double-click on the floating caption, or its drag to a
// side of the main window: CExDockingManager), and folded: its minimise
// button folds it into a strip at its dock side, and a click on the strip
// opens it again. A folded pane counts as shown; hidden while folded, it
// comes back folded. Whichever way it comes back, its dock takes the depth
// the user gave it and it shows the tool tab it showed. Closed, folded or
// floated with the keyboard in it, the pane leaves the keyboard to the
// page area.
//
// The pane's smallest size (its window's and its docking record's) is
// what every view inside needs to keep its scroll bars whole
// (PaneDocking::Minimum over NativeScrollMinimum), measured again as the
// pane is laid out; until its views were first laid out (they are not
// while the pane was never shown) it is kUnmeasuredMinimum.
//
//   auto* pane = new CQVWebTool;
//   if (pane->Create(frame, GetContextData({tab, kWorkspaceModeDesign}), &lists.browserViews))
//     manager.AddPane(pane, wxAuiPaneInfo().Name("WebTool").Bottom().MinimizeButton(true).PinButton(true));
//
// The workspaces reach it as their IQVWebToolPane. The pane listens to the
// docking manager of its parent (when it has one at the pane's creation)
// for its close and minimise buttons. Owned by its
// parent window. Threads: the user-interface thread.

#include <cstdint>
#include <memory>

#include "app/controls/child_frame_wnd.h"
#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_pane.h"

class CQVBrowserViewList;
class CQVWebToolController;
class CQVWebToolTabbedView;
class wxAuiManager;
class wxAuiManagerEvent;
class wxAuiPaneInfo;
class wxButton;

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
class CQVWebTool : public CChildFrameWnd, public IQVWebToolPane {
 public:
  // The name of the strip a folded pane leaves in its docking manager.
  static constexpr const char* kStripPaneName = "WebToolStrip";
  // The pane's smallest size before its views were measured: room for the
  // tabs, a tool bar and a view with both scroll bars on the default theme.
  static constexpr int kUnmeasuredMinimumWidth = 200;
  static constexpr int kUnmeasuredMinimumHeight = 160;

  CQVWebTool();
  ~CQVWebTool() override;

  // Creates the pane under parent with its tabbed view, then the controller
  // for the tab's Design record and browser-view list. False when the pane
  // or its tools cannot be made (no controller then).
  bool Create(wxWindow* parent, CQVContext::Impl::Data* designRecord, CQVBrowserViewList* list);

  // Counts "webtool_turn_on_n", then as Refresh.
  void TurnOn();
  // Shows the pane unless it is shown (or folded), then the controller's
  // TurnOn. It hides the toolkit's Refresh of a window: called on a
  // wxWindow* it repaints, on the pane it turns on.
  void Refresh();
  // Hides the pane (and its strip), remembering whether it was folded.
  void HidePane() override;
  // Shows the pane again, folded when it was folded when last hidden.
  void RestorePane();
  // Shown by its docking manager, or folded (not docked: the window is
  // shown).
  bool IsPaneShown() const override;

  // Folds the shown pane into its strip / opens it from the strip.
  void Fold();
  void Unfold();
  bool IsFolded() const { return folded_; }
  // The strip's button; null until the pane was first folded.
  wxButton* GetStripButton() const { return stripButton_; }

  CQVWebToolController* GetController() const { return controller_.get(); }
  CQVWebToolTabbedView* GetTabbedView() const { return tabbedView_; }

  // The workspaces' view of the pane; without a controller (not created)
  // the calls do nothing and the questions answer no.
  wxWindow* GetPaneWindow() override { return this; }
  void SetReopen(std::int32_t reopen) override;
  int GetActiveTool() const override;
  void SetActiveTool(int tab) override;
  void Navigate(const wxString& url) override;
  void AttachDocumentToBrowser(qvengine::Browser& browser) override;
  bool IsDocumentLoaded() const override;
  void RefreshLayoutView(bool flag) override;
  void SetLayoutViewport(const css::CssViewport& viewport) override;
  const html::HtmlNode* GetInspectedNode() const override;
  bool IsInspecting() const override;
  void OnElementSelected(const CQVElementSelection& selection) override;
  // Into the console frame of the tabbed view.
  void AppendOutput(const wxString& browserName, const wxString& text) override;

  // Measures the pane's smallest size again from its views and gives it to
  // the window and its docking record; a shown docked pane smaller than
  // that is laid out again. The smallest size now.
  wxSize UpdateMinimumSize();
  // Whether the views were laid out and measured once.
  bool IsMinimumMeasured() const { return minimumMeasured_; }

 private:
  wxAuiManager* Manager() const;
  // The manager laid out again, its docks fitted when it can.
  void UpdateManager();
  void ShowPane();
  void ShowStrip(bool show);
  void OnPaneClose(wxAuiManagerEvent& event);
  void OnPaneButton(wxAuiManagerEvent& event);
  void OnSize(wxSizeEvent& event);
  // A float that ended docked.
  void OnAfterDock();
  // After the pane closed, folded or floated: the keyboard it held, left
  // in no shown widget of the main window, goes to the page area (the
  // shown workspace of the pane's frame, CQVWorkspace::TakeKeyboard), so
  // that the main window's keys (F12) work at once.
  void GiveKeyboardToPage();

  CQVWebToolTabbedView* tabbedView_ = nullptr;
  std::unique_ptr<CQVWebToolController> controller_;
  wxWindow* strip_ = nullptr;
  wxButton* stripButton_ = nullptr;
  bool folded_ = false;
  // Whether the pane was folded when HidePane last hid it.
  bool rememberedFold_ = false;
  bool wasFloating_ = false;
  bool minimumMeasured_ = false;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
