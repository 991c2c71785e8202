#pragma once

// The operations that change a whole workspace at once: load an address in
// every engine, reload, zoom, apply the browser size, lay the panes out
// again, and let a workspace take over the Design workspace's page. Free
// functions without state of their own; they work on the records of the
// context registry (context.h) and broadcast through its window lists.
//
//   NavigateCurrentWorkspace("http://a.test/", true, true);   // the address bar's Go
//   RefreshCurrentWorkspace(kReloadBypassingCache);           // reload without the cache
//   SetWorkspaceZoom(1.5f);
//
// The current workspace is the registry's current tab in that tab's current
// mode. In the Design workspace a navigation or refresh also moves the web
// tools along: the element marks go, the page is validated in the background
// (the workspace host's StartPageValidation; nothing without a host) and
// the tab's web tool pane (the one the tab record keeps) loads the address
// into its background document; a tab without a web tool pane skips that
// last step.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include "app/workspaces/workspace_key.h"

class wxEvtHandler;

// Does nothing for an empty url. Otherwise stores url unchanged as the
// workspace's address; with clearCss empties its CSS package; in the Design
// workspace hides the element marks in every engine, starts the page
// validation and loads url into the tab's background document; posts
// WM_QV_LOADURL to every browser view but sourceView (the view's message
// target; null: all); scrolls the views back to the origin; with
// addToHistory adds url to the workspace's history.
void NavigateWorkspace(const CQVWorkspaceKey& key, const wxString& url, bool addToHistory, bool clearCss,
                       wxEvtHandler* sourceView);

// NavigateWorkspace on the current workspace with no source view.
void NavigateCurrentWorkspace(const wxString& url, bool addToHistory, bool clearCss);

// Reloads the current workspace: empties its CSS package, hides the element
// marks, posts WM_QV_RELOAD with useCache to every view; in the Design
// workspace with at least one browser view, validates the workspace's
// address again and reloads the background document. useCache is the
// reload flag of workspace_messages.h: kReloadUsingCache (1) is the normal
// reload, kReloadBypassingCache (0) the reload without the cache.
void RefreshCurrentWorkspace(int useCache);

// The current workspace takes zoom (1.0 = 100 percent, no range check),
// every view applies it before this returns, a marked element is marked
// again in every engine (its outline follows it), and the Design workspace
// is laid out again.
void SetWorkspaceZoom(float zoom);

// Sends WM_QV_SETADDRESSTEXT (0x570, wParam 0, lParam the address as a
// wxString given with utl::CopyOf) to the application's main window (its
// top window); nothing without one.
void NotifyAddressBarUrl(const wxString& url);

// With automatic size on, forgets the measured page size (the main frame's
// timer measures again); otherwise every view gets the largest document
// size and, with synchronized scrolling, the scroll position keeps its place.
void RelayoutCurrentWorkspace();

// Every browser view of the current workspace gets the workspace's browser
// width and height, then RelayoutCurrentWorkspace.
void ApplyBrowserSize();

// In a tab that does not show Design: copies the Design workspace's CSS
// package into the current workspace (a copy: later edits of either do not
// reach the other); when the two addresses differ once their schemes and a
// trailing "/" are stripped (utl::StripUrlScheme, compared case-sensitively)
// the current workspace navigates to the Design address (added to the
// history, CSS kept); otherwise the engines whose page has loaded get the
// package now.
void SyncWorkspaceUrl();
