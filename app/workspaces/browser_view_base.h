#pragma once

// The view that owns one engine browser in one pane of a workspace. It
// embeds the engine (the engine library's socket inside a GtkFixed that a
// wxNativeWindow of the view holds, covering the client area), drives it
// through its qvengine::Browser facade (load, reload, stop, zoom, size,
// position, offsets, CSS, clipboard, scripts, element marks, layout
// requests) and receives every engine event as a private message from its
// CQVBrowserListener. Scrolling, zoom and offsets stay in step with the
// workspace's other views (CQVView); the rulers around it and the guide
// lines over the page follow.
//
//   CView* made = rulers->Create(pane, wxCLASSINFO(CMyBrowserView));
//   auto* view = static_cast<CQVBrowserViewBase*>(made);
//   view->Attach({tab, kWorkspaceModeView}, engineIndex, rulers);
//   // later, from the engine: WM_QV_ENGINE_BROWSERREADY; the workspace's
//   // own view sets the created flag (SetBrowserCreated) and posts
//   // WM_QV_LOADURL to itself.
//
// Every engine call is made on the user-interface thread and only while the
// browser is reported created and the facade is valid; otherwise it is
// skipped without a message, and a handler still answers 0.
//
// Navigation: a load, load string or reload this view asks for is noted as
// unreported until the next navigation event, which is then not broadcast
// and settles every noted load; a navigation the engine made by itself (a
// followed link, a script) with a changed address is broadcast to the
// workspace (NavigateWorkspace, this view left out). Either way the view's
// tab caption (WM_QV_SETTABCAPTION to the main window) and, for the current
// tab and workspace, the address bar show the reported address, and the
// automatic-size flags are reset. The first navigation after a browser is
// created or recreated is taken apart: when this view asked for a load of
// that browser before it (the engines report no start page of their own,
// so it is mostly the load of the workspace's address once the browser is
// ready), it is that load's navigation and is shown as above, never
// broadcast; without such a load it is an engine's own start page and
// changes nothing. When the view asks for a load while an earlier one of
// the same browser is still unreported (an address typed while the home
// page loads), the earlier load's late navigation and completion are
// dropped: the address bar, the tab caption and the page-loaded flag wait
// for the later load, and its navigation is taken as the view's own, not
// broadcast. Events of a replaced listener are dropped.
//
// Size: the engine lies at the view's scroll origin, as large as the
// browser size; with the workspace's automatic height it follows every
// change of the view's client height (AutomaticHeight), so a page shorter
// than its pane fills the pane whatever room the pane is given.
//
// Keys typed inside the engine (WM_QV_ENGINE_KEYEVENT) become the engine
// key messages (key_message_handler.h) offered to this view and then to
// each parent window that takes key messages, until one uses them; Alt+F4
// closes the main window. A scrolling key nothing used (scroll_steps.h: the
// arrows, Page Up and Down, Home and End) moves the views' own scrolling,
// as the wheel does, unless the page's focus takes it (a text field keeps
// its Home, End and arrows). So it is whatever the browser's height: with
// the workspace's automatic size the browser is as tall as its page and
// cannot scroll it; with a fixed height a page shorter than the browser
// cannot either, and a page taller than it scrolls itself to its top or
// end with Home or End, where the views then show the browser's top or
// end.
//
// Guides: nothing the view paints can cover the engine's window, which is
// another process's X window inside the socket; the guide lines over the
// page are overlay windows (guide_overlays.h) over the view's container,
// above the socket. They follow every scroll, zoom and size change, every
// repaint of the view (the workspace refreshes its views when guides
// change), and the workspace's guide painting (EnableGuidePainting); they
// are raised again when a socket is made anew, and go with the view.
//
// Destruction leaves both of the workspace's lists, destroys the engine
// browser (this facade lets go; the engine browser ends with the last
// copy) and frees the page-size and layout records.
//
// Threads: the user-interface thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <vector>

#include "app/utl/private_message.h"
#include "app/workspaces/browser_listener.h"
#include "app/workspaces/browser_view_interface.h"
#include "app/workspaces/qv_view.h"
#include "engine/browser.h"

class CQVGuideOverlays;
class wxMenu;
class wxNativeWindow;
struct _GtkWidget;

namespace css {
struct css_package;
}
namespace html {
class HtmlNode;
}
namespace qvengine {
struct box_model;
}

class CQVBrowserViewBase : public CQVView, public IQVBrowserView {
  wxDECLARE_DYNAMIC_CLASS(CQVBrowserViewBase);

 public:
  // Context-menu commands the view handles.
  static constexpr int ID_VIEW_SOURCE_CODE = 32909;

  CQVBrowserViewBase();
  ~CQVBrowserViewBase() override;

  // The view's window with its engine container; the white background the
  // page does not cover.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Binds the view to its workspace once, by the frame that made it: the
  // key and engine index, the workspace's browser size, the rulers; posts
  // WM_QV_CREATEBROWSER to itself and joins the workspace's view list and
  // browser-view list.
  void Attach(const CQVWorkspaceKey& key, int engineIndex, CQVRulers* rulers);

  // Another engine in place of the current one (valid facade only):
  // the browser is destroyed and one of the new engine is created at the
  // view's current position and size. Nothing on an invalid facade.
  virtual void RecreateBrowser(int engineIndex);
  // The workspace's address in the page-source window.
  virtual void ViewSource();

  // IQVView, beyond CQVView.
  void SetDocumentSize(const wxSize& size) override;
  void UpdatePositionAndSize() override;
  void RedrawParentAreas(const wxRect areas[3]) override;

  // IQVBrowserView.
  bool IsBrowserCreated() const override { return created_; }
  qvengine::Browser& GetBrowser() override { return browser_; }
  bool IsPageLoaded() const override { return pageLoaded_; }
  bool IsLoadStarted() const override { return loadStarted_; }
  const wxSize* GetPageSizeRecord() const override { return pageSize_.get(); }
  void FreePageSizeRecord() override { pageSize_.reset(); }
  void FreeLayoutRecord() override;
  void SetBrowserSize(const wxSize& size) override { browserSize_ = size; }
  wxString GetBrowserName() const override;
  wxString RunJavaScript(const wxString& script) override;
  std::unique_ptr<IQVScriptAnswer> StartJavaScript(const wxString& script) override;
  void EnableGuidePainting(bool on) override;

  // CQVView.
  void Toggle2dScrolling() override;
  void SetRulers(CQVRulers* rulers) override;
  void ApplyZoom() override;
  void ApplyBrowserSize() override;
  void SetBaseOffset(const wxPoint& offset) override;

  // Engine calls of the workspace's tools, each when created and valid.
  void UpdateCss(const css::css_package& package);
  void MarkHtmlElement(const html::HtmlNode* node);
  // Forgets the layout record; with a node, asks the engine for its box
  // model (WM_QV_ENGINE_LAYOUTINFO answers).
  void RequestLayoutInfo(const html::HtmlNode* node);

  int GetEngineIndex() const { return engineIndex_; }
  wxSize GetBrowserSize() const { return browserSize_; }
  const qvengine::box_model* GetLayoutRecord() const override { return layout_.get(); }
  // Where the last right click in the engine happened, in the engine's
  // coordinates.
  wxPoint GetContextMenuPoint() const { return contextMenuPoint_; }
  bool IsFreshBrowser() const { return freshBrowser_; }
  void SetFreshBrowser(bool fresh) { freshBrowser_ = fresh; }
  // The GtkFixed that holds the engine's embedding socket.
  _GtkWidget* GetContainer() const { return fixed_; }
  // The guide lines over the page; null before Create.
  const CQVGuideOverlays* GetGuideOverlays() const { return overlays_.get(); }

  // The engine key message of an engine key event's flags (bits 8-9: 1
  // down, 2 up; bit 10 the system-key context); false for any other
  // action.
  static bool EngineKeyMessage(int flags, unsigned int& message);

  // GTK gave the engine's container a new size (GTK thread, which is the
  // user-interface thread): the engine's socket is sized to it again, once
  // that layout is over.
  void OnContainerSized(const wxSize& size);

 protected:
  // The message came from the listener of the latest creation.
  bool IsCurrentListener(const utl::PrivateMessageEvent& message) const;
  // Set by the workspace's own view when its browser reports ready.
  void SetBrowserCreated(bool created) { created_ = created; }
  // For a view that handles navigation and completion itself: whether this
  // is the first navigation after its browser was made or remade, the flag
  // read and cleared in one step (as the base's own navigation handling
  // does, which tells the view's own load from an engine's start page; the
  // call also settles the loads noted as unreported), and the page-loaded
  // flag.
  bool TakeIgnoreNextNavigation();
  void SetPageLoaded(bool loaded) { pageLoaded_ = loaded; }
  bool CreatedAndValid() const;
  // Shows the first popup of a menu resource at the pointer, this view as
  // owner; a press in any engine (WM_QV_ENGINE_ENDMENU) closes it. Returns
  // when the menu has closed.
  void TrackContextMenu(unsigned int menuId);

 private:
  void OnSize(wxSizeEvent& event);
  // With the workspace's automatic height, the engine follows a change of
  // the client height (AutomaticHeight): at once when the view grows past
  // it, at once and with a new measure of the pages when the view shrinks
  // from a height the page was stretched to.
  void FollowClientHeight(int before, int now);
  void OnPaint(wxPaintEvent& event);
  void OnClipboard(wxCommandEvent& event);
  void OnViewSource(wxCommandEvent& event);
  void OnMessage(utl::PrivateMessageEvent& message);
  void OnCreateBrowser();
  // Asks the browser for a load of url: the page counts as loading, and the
  // load as asked for, until its navigation and completion come.
  void LoadAddress(const wxString& url);
  // Called with each load of a new page. With the height following the
  // page, a browser far taller than its view (the page before was tall)
  // gets the view's height back, as a browser just made has it, and grows
  // to the new page's height once every page of the workspace has loaded:
  // the engine lays the new page out and paints it at the view's height.
  // WebKit paints the whole of its view, up to 16,384 rows for a tall
  // page, and a new page's first paint waited for that. A browser only a
  // little taller keeps its height: laying the page before out again would
  // cost more than the rows it saves.
  void RestartAutomaticHeight();
  // What a navigation event is to the first-navigation flag: not the
  // browser's first navigation, the first one after this view asked the
  // browser for a load, or the first one without such a load.
  enum class FirstNavigation { kNone, kOwnLoad, kEngineStartPage };
  // Reads and clears the first-navigation flag; a first navigation settles
  // the loads noted as unreported.
  FirstNavigation TakeFirstNavigation();
  void OnNavigate(utl::PrivateMessageEvent& message);
  // Whether a reported navigation is that of a load this view asked for
  // before its latest one (the browser had started it when the later one
  // was asked); if so, the loads up to it are forgotten and its completion
  // is to be dropped.
  bool IsSupersededLoad(const wxString& url);
  void OnDocumentComplete();
  void OnPan(int x, int y);
  void OnEngineKey(int virtualKey, int flags);
  // A key down from the engine that nothing used: the views scroll when
  // the workspace sizes its browsers to their pages and the page does not
  // take the key.
  void ScrollByEngineKey(int virtualKey, const int keys[3]);
  // The page's focus is on something that takes the scrolling keys itself,
  // as the page script last reported it (it is never asked at the key);
  // false when the page script cannot tell.
  bool PageFocusTakesKeys();
  // Step of creation and recreation: the engine browser at the view's
  // drawing origin and browser size, with a new current listener.
  void CreateEngineBrowser();
  // The engine's container covers the client area.
  void SizeContainer();
  // The engine browser at origin with the view's browser size; the size
  // reported as its layout size (engine_viewport.h).
  void PlaceEngine(const wxPoint& origin);
  // The size last given to the engine browser, at the workspace's zoom,
  // reported as its layout size.
  void ReportEngineSize();
  // The guide lines take the workspace's guides at the view's scroll
  // position, zoom and client size.
  void UpdateGuideOverlays();

  qvengine::Browser browser_;
  int engineIndex_ = -1;
  bool created_ = false;
  bool ignoreNextNavigation_ = false;
  // The addresses of the loads asked of the current browser whose
  // navigation has not been reported yet, oldest first (empty for a
  // reload): none while navigations come from the engine itself; and
  // whether the last navigation reported was a superseded one's, whose
  // completion comes next.
  std::vector<wxString> askedLoads_;
  bool supersededLoad_ = false;
  bool pageLoaded_ = false;
  bool loadStarted_ = false;
  bool freshBrowser_ = true;
  bool engineFollowsScroll_ = true;
  std::unique_ptr<CQVGuideOverlays> overlays_;
  std::unique_ptr<wxSize> pageSize_;
  std::unique_ptr<qvengine::box_model> layout_;
  wxPoint contextMenuPoint_;
  wxSize browserSize_{0, 0};
  // The size last given to the engine browser (0 x 0 before the first).
  wxSize engineSize_{0, 0};
  // The listener of the latest creation; compared with a message's wParam,
  // never dereferenced.
  utl::WParam currentListener_ = 0;
  // Every listener this view made, kept for the view's life: a message
  // names its listener by address, and the old listener's events may still
  // be queued when the next one is made, so the next one must not get that
  // address back from the allocator. A few bytes per engine switch.
  std::vector<std::shared_ptr<CQVBrowserListener>> listeners_;
  bool attached_ = false;
  wxSize containerSize_;
  // A placement of the engine waits for GTK's layout of the container to
  // end (OnContainerSized).
  bool placeAfterLayout_ = false;
  wxNativeWindow* native_ = nullptr;
  _GtkWidget* fixed_ = nullptr;
  CQVEngineEventTarget target_{this};

  // The context menu open in the program, if any (one at a time).
  static wxMenu* openMenu_;
};
