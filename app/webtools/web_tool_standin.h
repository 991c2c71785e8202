#pragma once

// Stand-in for a tab's web tool pane, until the web tools are built: an
// empty docking pane (docked by its frame's wxAuiManager) that holds the
// stand-in tabbed view and owns the controller. What is real: showing and
// hiding the pane, IsPaneShown, and the usage counter "webtool_turn_on_n".
// What is not: no tool is turned on or refreshed for the page (the
// controller only records TurnOn), no docking state, no auto-hide. The
// workspaces reach it as their IQVWebToolPane, which forwards to the
// controller, its inspector, layout view and console.
//
//   auto* pane = new CQVWebTool;
//   if (pane->Create(frame, GetContextData({tab, kWorkspaceModeDesign}), &lists.browserViews))
//     manager.AddPane(pane, wxAuiPaneInfo().Bottom().Caption("WebTool"));
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include <memory>

#include "app/workspaces/context.h"
#include "app/workspaces/web_tool_pane.h"

class CQVBrowserViewList;
class CQVWebToolController;
class CQVWebToolTabbedView;

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
class CQVWebTool : public wxPanel, public IQVWebToolPane {
 public:
  CQVWebTool();
  ~CQVWebTool() override;

  // Creates the pane window under parent with its tabbed view, then the
  // controller for the tab's Design record and browser-view list. False when
  // the window cannot be created (no controller then).
  bool Create(wxWindow* parent, CQVContext::Impl::Data* designRecord, CQVBrowserViewList* list);

  // Counts "webtool_turn_on_n", shows the pane, then the controller's TurnOn.
  void TurnOn();
  // TurnOn without the counter. It hides the toolkit's Refresh of a
  // window: called on a wxWindow* it repaints, on the pane it turns on.
  void Refresh();
  // Hides the pane as its close button does.
  void HidePane() override;
  // The pane is a window and shown by its frame's docking manager (or, not
  // docked, the window is shown).
  bool IsPaneShown() const override;

  CQVWebToolController* GetController() const { return controller_.get(); }
  CQVWebToolTabbedView* GetTabbedView() const { return tabbedView_; }

  // The workspaces' view of the pane; without a controller (not created)
  // the calls do nothing and the questions answer no.
  wxWindow* GetPaneWindow() override { return this; }
  void SetReopen(std::int32_t reopen) override;
  void Navigate(const wxString& url) override;
  void AttachDocumentToBrowser(qvengine::Browser& browser) override;
  bool IsDocumentLoaded() const override;
  void RefreshLayoutView(bool flag) override;
  const html::HtmlNode* GetInspectedNode() const override;
  bool IsInspecting() const override;
  void OnElementSelected(const html::HtmlNode* node, int source) override;
  // Into the console frame of the tabbed view.
  void AppendOutput(const wxString& browserName, const wxString& text) override;

 private:
  void ShowPane();

  CQVWebToolTabbedView* tabbedView_ = nullptr;
  std::unique_ptr<CQVWebToolController> controller_;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
