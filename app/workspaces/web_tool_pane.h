#pragma once

// The web tool pane of a tab as the workspaces use it: the pane the host
// makes for the tab's frame (CQVWorkspaceHost::CreateWebToolPane), kept in
// the tab's record (CQVContext::Impl::webToolPane). The web tools implement
// it; the workspaces never see their classes.
//
//   if (IQVWebToolPane* pane = CQVContext::Instance().GetTab(tab)->webToolPane)
//     pane->Navigate(url);
//
// The pane is a window, owned by its parent (the tab's frame); the tab
// record only points to it. Threads: the user-interface thread.

#include <wx/string.h>

#include <cstdint>

class wxWindow;
struct CQVElementSelection;
namespace css {
struct CssViewport;
}
namespace html {
class HtmlNode;
}
namespace qvengine {
class Browser;
}

class IQVWebToolPane {
 public:
  // The pane's window (docked by its frame's docking manager).
  virtual wxWindow* GetPaneWindow() = 0;
  // Shown by its frame's docking manager (or, not docked, the window is
  // shown).
  virtual bool IsPaneShown() const = 0;
  // Hides the pane as its close button does.
  virtual void HidePane() = 0;
  // Sets the flag that shows the pane again when the tab's Design
  // workspace returns (1) or not (0).
  virtual void SetReopen(std::int32_t reopen) = 0;
  // The tool tab shown (0 HTML, 1 CSS, 2 Validator, 3 Console; -1 without
  // tools), and the one to show (another index changes nothing).
  virtual int GetActiveTool() const = 0;
  virtual void SetActiveTool(int tab) = 0;

  // The tab's Design workspace goes to url: the tools follow it.
  virtual void Navigate(const wxString& url) = 0;
  // Gives an engine browser the tab's background document, so that the
  // elements it picks are found there.
  virtual void AttachDocumentToBrowser(qvengine::Browser& browser) = 0;
  // The background document has loaded its page.
  virtual bool IsDocumentLoaded() const = 0;
  // An engine reported new box-layout information: the layout view
  // collects it again (flag as the view's Refresh takes it).
  virtual void RefreshLayoutView(bool flag) = 0;
  // The size, in CSS pixels, that the tab's Design engines lay the page
  // out at (engine_viewport.h): the background document takes it, and the
  // inspector's shown tab follows when it changed.
  virtual void SetLayoutViewport(const css::CssViewport& viewport) = 0;

  // The inspector's node (null while none) and its inspect mode.
  virtual const html::HtmlNode* GetInspectedNode() const = 0;
  virtual bool IsInspecting() const = 0;
  // An engine picked an element (source as the engine reports it); the
  // record, with the tree that keeps its node, lives only during the call.
  virtual void OnElementSelected(const CQVElementSelection& selection) = 0;
  // A console line of an engine's page, under the engine's name.
  virtual void AppendOutput(const wxString& browserName, const wxString& text) = 0;

 protected:
  ~IQVWebToolPane() = default;
};
