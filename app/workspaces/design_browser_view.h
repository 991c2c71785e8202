#pragma once

// The page view inside an engine pane of the Design workspace. On top of
// the browser view it ties the pane to the workspace's layout record and to
// the tab's web tools:
// - the pane's content offset lives in the layout's offset map under the
//   view's engine, so it survives the pane being made anew in another cell
//   (re-applied when the browser reports ready) and moves along when the
//   pane switches engines (RecreateBrowser);
// - every new engine browser gets the tab's background document, so that
//   elements the engine picks are found in it;
// - a left click in the page removes the element marks in every engine
//   unless the HTML inspector is in inspect mode; Inspect Element (context
//   menu) asks the engine for the element at the click, whose answer goes
//   to the inspector; console lines of the page go to the console.
//
//   // made by the design browser frame inside its rulers, then:
//   view->Attach(key, engineIndex, rulers);
//   view->SetLayout(layout);
//
// Events of a listener that is no longer the view's current one (an engine
// switch is under way) are ignored for browser ready and document complete.
//
// Threads: the user-interface thread.

#include "app/workspaces/browser_view_base.h"

class CQVDesignLayout;
class IQVWebToolPane;

class CQVWorkspaceDesignBrowserView : public CQVBrowserViewBase {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesignBrowserView);

 public:
  static constexpr int ID_CLOSE_PANE = 32900;
  static constexpr int ID_INSPECT_ELEMENT = 32910;

  CQVWorkspaceDesignBrowserView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The workspace's layout record (not owned).
  void SetLayout(CQVDesignLayout* layout) { layout_ = layout; }
  CQVDesignLayout* GetLayout() const { return layout_; }

  // Stores the offset in the layout under this view's engine.
  void SetContentOffset(const wxPoint& offset) override;
  // The stored offset moves to the new engine, then the base's.
  void RecreateBrowser(int engineIndex) override;

  // Inspect Element is offered: the page has loaded here and the tab's
  // background document has loaded.
  bool CanInspectElement() const;
  // Asks the engine for the element at the last context-menu point (created
  // and valid browser only).
  void InspectElement();

  // The tab's web tool pane (with its inspector and console); null when
  // the tab has none (yet).
  IQVWebToolPane* GetWebToolPane() const;

 private:
  void OnBrowserReady(utl::PrivateMessageEvent& message);
  void OnDocumentComplete(utl::PrivateMessageEvent& message);
  void OnLoadStarted(utl::PrivateMessageEvent& message);
  void OnElementSelected(utl::PrivateMessageEvent& message);
  void OnConsoleMessage(utl::PrivateMessageEvent& message);
  void OnLeftClick(utl::PrivateMessageEvent& message);
  void OnLeftDown(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnClose(wxCommandEvent& event);
  void OnInspectElement(wxCommandEvent& event);
  void OnUpdateInspectElement(wxUpdateUIEvent& event);
  // The marks go in every engine of the workspace unless the inspector is
  // in inspect mode.
  void UnmarkUnlessInspecting();
  // The web tool pane exists as a window and is shown.
  bool IsWebToolShown() const;

  CQVDesignLayout* layout_ = nullptr;
};
