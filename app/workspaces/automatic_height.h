#pragma once

// What a browser view does with its engine's height when its client area
// changes height while the workspace's height is automatic (the engines as
// tall as their pages, a page shorter than its pane stretched to fill it).
// Every change of the room a view has (a pane folded, closed, floated,
// docked or shown again, a divider dragged, the main window resized) comes
// to the view as a new client height:
//
// - taller than the engine: the engine takes the client height at once
//   (its page was no taller than its old height, so it is shorter than the
//   new one and fills it);
// - lower, from a height the engine was no taller than: the page may have
//   been stretched to fill the view, so the engine takes the client height
//   at once (the page's own height is no more than the old one, and the
//   view shows no more than the new one) and the pages are measured again
//   (the main window's timer measures each engine at its view's height and
//   applies the tallest); the engine goes on following the view down while
//   a divider is dragged, so that no placement of the view takes it back to
//   an old height while an engine measures its page;
// - otherwise the engine stays: a page taller than the view was is taller
//   than the view is; a view with no height says nothing.
//
//   const AutomaticHeight::Follow follow = AutomaticHeight::OnClientHeight(browserHeight, before, now);
//   browserHeight = follow.height;
//   if (follow.measure) settings->pageSizeApplied = settings->pageSizeRequested = 0;
//
// Pure; any thread.

struct AutomaticHeight {
  struct Follow {
    // The engine's height from now on.
    int height;
    // Whether the pages are to be measured again.
    bool measure;
  };

  // What an engine browserHeight tall does in a view whose client height
  // goes from before to now (before 0: the view's first size).
  static Follow OnClientHeight(int browserHeight, int before, int now);
};
