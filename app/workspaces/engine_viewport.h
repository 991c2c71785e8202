#pragma once

// The size a Design workspace's engines lay the page out at, as the tab's
// web tools take it: the tab's background document resolves its media
// queries and viewport units at that size, so that the inspector answers
// for the page the engines show.
//
//   browser_.SetPositionAndSize({x, y, size.x, size.y}, true);
//   ReportEngineViewport(GetWorkspaceKey(), size, WorkspaceZoom());
//
// Every road that gives an engine browser a size or a zoom reports it
// (the width, height and preset commands, automatic size, the views'
// own placing, a new browser, the zoom), so the web tools follow each
// without a list of those roads of their own. Threads: the user-interface
// thread.

#include <wx/gdicmn.h>

#include "app/workspaces/workspace_key.h"
#include "halcyne/css/css_viewport.h"

// The viewport of an engine browser of browserSize device pixels at zoom:
// an engine browser is at least 1 x 1 pixels, and it lays the page out in
// CSS pixels of zoom device pixels each, and at that zoom (a zoom that is
// not a positive number counts as 1).
css::CssViewport EngineViewport(const wxSize& browserSize, float zoom);

// An engine of the workspace of key was given browserSize at zoom: in a
// Design workspace, the tab's web tool pane (when it has one) takes its
// viewport; a workspace of another mode tells nothing.
void ReportEngineViewport(const CQVWorkspaceKey& key, const wxSize& browserSize, float zoom);
