#pragma once

// Guide lines over an engine's page. The page is a foreign X window inside a
// GtkSocket, and nothing a view paints can cover it, so every line is a
// window of its own: a native X window of 1 pixel across, filled by the X
// server with the guide's colour, stacked above the other children of the
// view's GTK container and with an empty input shape, so that every click
// goes through it to the page below. The selected guide's label ("%d", the
// guide label font of guide_lines.h) is a window of the same kind at
// (x + 5, 5) or (5, y + 5), shaped to its glyphs.
//
//   CQVGuideOverlays overlays;
//   overlays.Attach(fixed);                          // the view's GtkFixed, holding the socket
//   overlays.UpdateFor(*view);                       // after a scroll, zoom, size or guide change
//   overlays.Pause();  ...  overlays.Resume();       // the workspace's guide painting
//   overlays.Raise();                                // a socket was made anew
//   overlays.Detach();                               // or the destructor
//
// Promises:
// - After Update, exactly the given lines are shown (while attached to a
//   realized, mapped host and not paused): windows are made, moved,
//   recoloured and destroyed to match; an empty list shows none. Lines
//   given before the host is realized, or while paused, are kept and shown
//   once it is realized and resumed.
// - Pause hides every window and Resume shows them again; Update while
//   paused keeps the windows hidden and up to date.
// - The windows stay above the host's other children: they are raised
//   whenever a child of the host is mapped (a socket made anew, one shown
//   again) and by Raise.
// - The windows follow the host: they go when it is unrealized or
//   destroyed and come back when it is realized again; they hide while it
//   is unmapped.
// - Detach and the destructor destroy every window; none is left behind.
//
// Positions are client pixels of the host (the view's client area, which
// the host covers); clientSize gives the lines' length.
//
// Threads: the GTK thread (the user-interface thread) only.

#include <wx/gdicmn.h>

#include <memory>
#include <vector>

#include "app/workspaces/guide_lines.h"

struct _GtkWidget;
class IQVView;

class CQVGuideOverlays {
 public:
  CQVGuideOverlays();
  ~CQVGuideOverlays();
  CQVGuideOverlays(const CQVGuideOverlays&) = delete;
  CQVGuideOverlays& operator=(const CQVGuideOverlays&) = delete;

  // Puts the overlays over host's children (after Detach from an earlier
  // host); the lines given so far show at once when host is realized.
  // A null host detaches.
  void Attach(_GtkWidget* host);
  // Destroys every window and lets go of the host; the lines are kept for
  // the next Attach.
  void Detach();
  _GtkWidget* GetHost() const;

  // Shows exactly these lines over a client area of clientSize.
  void Update(const std::vector<CQVGuideLine>& lines, const wxSize& clientSize);
  // Update with the lines the view's workspace shows over its page
  // (GetGuideOverlayLines) and the view's client size.
  void UpdateFor(const IQVView& view);
  const std::vector<CQVGuideLine>& GetLines() const;

  // Hides every window without forgetting the lines; Resume shows them.
  void Pause();
  void Resume();
  bool IsPaused() const;

  // Stacks every window above the host's other children again.
  void Raise();

  // The X window ids of the windows that exist now (lines, then labels);
  // for tests and diagnostics.
  std::vector<unsigned long> GetWindowIds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
