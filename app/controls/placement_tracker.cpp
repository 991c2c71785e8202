#include "app/controls/placement_tracker.h"

#include <cstdlib>

namespace {

// Sizes that differ by no more than slack in each direction.
bool WithinSlack(const wxSize& a, const wxSize& b, int slack) {
  return std::abs(a.x - b.x) <= slack && std::abs(a.y - b.y) <= slack;
}

}  // namespace

PlacementTracker::Action PlacementTracker::Observe(const WindowObservation& seen, Clock::time_point now) {
  Action action;
  if (!seen.shown || seen.iconized) return action;
  if (seen.serverMaximized || seen.maximized) {
    // The window manager reframes and resizes a window it maximises before
    // it says so: a place taken as the normal one just before was one of
    // those steps, and the place before it stays the normal one.
    if (!maximized_ && hasPrevious_ && now - normalAt_ < kSettled) normal_ = previousNormal_;
    maximized_ = true;
    // The frame is the maximised one only while the server holds the window
    // maximised: read late, it may be back already.
    if (seen.serverMaximized && seen.FrameOnScreen()) maximizedSize_ = seen.outer.GetSize();
    if (seen.serverMaximized) placing_ = pendingMaximize_ = false;
    return action;
  }
  if (!seen.viewable || !seen.FrameOnScreen()) return action;
  // Placed normally before its frame was known (the first window of a
  // process), the window was sized as if it had none and shows larger by
  // the frame, at once or once the toolkit learns the frame: placed again,
  // once, it gets the size asked for.
  const wxSize off = seen.outer.GetSize() - placedNormal_.GetSize();
  if (seen.framed && now < placeAgainUntil_ && !placedAgain_ && off != wxSize() &&
      std::abs(off.x) <= kFrameMost && std::abs(off.y) <= kFrameMost) {
    placedAgain_ = true;
    normal_ = placedNormal_;
    action.placeAgain = true;
    return action;
  }
  // A placement just applied stays the normal place until the window
  // manager shows the window there (or maximised, above, when it was placed
  // maximised): before that the frame passes through places of the window
  // manager's own. A window manager that puts it elsewhere is believed
  // after a while.
  if (placing_) {
    const bool there = !pendingMaximize_ && seen.framed && seen.outer == normal_;
    if (!there && now < placingUntil_) {
      action.lookAgainIn = std::chrono::ceil<std::chrono::milliseconds>(placingUntil_ - now);
      return action;
    }
    placing_ = pendingMaximize_ = false;
  }
  if (maximized_ && hasNormal_) {
    // Back from maximised: see RestoreCheck. A window placed maximised was
    // sized before its frame was known, and may come back larger by a
    // whole title bar.
    restoreSize_ = normal_.GetSize();
    restoringUntil_ = now + kRestoring;
    restoreSlack_ = placedMaximized_ ? kFrameMost : kFrameSlack;
    awaitingManagerBack_ = placedMaximized_;
    managerBackSize_ = wxDefaultSize;
    placedMaximized_ = false;
    action.restartRestoreCheck = true;
  }
  maximized_ = false;
  // A window placed maximised was never shown at its normal size by the
  // window manager, which may bring it back at the size the window had
  // before it was placed (the toolkit's own default): that size is the
  // window manager's, not the user's, as long as the window keeps it. It is
  // the first size seen that is not the maximised frame's: the window
  // manager may say the window is back before it moves the frame.
  if (awaitingManagerBack_ && now < restoringUntil_ && seen.outer.GetSize() != maximizedSize_) {
    managerBackSize_ = seen.outer.GetSize();
    awaitingManagerBack_ = false;
  }
  wxRect outer = seen.outer;
  // A window about to be put back to its normal size has that size; one
  // moved off it again a moment later is put back once more.
  if (now < restoringUntil_ && outer.GetSize() != restoreSize_ &&
      (WithinSlack(outer.GetSize(), restoreSize_, restoreSlack_) || outer.GetSize() == managerBackSize_)) {
    outer.SetSize(restoreSize_);
    action.ensureRestoreCheck = true;
  }
  if (outer != normal_) {
    // The place before a quick run of changes is the one kept to go back to.
    if (now - normalAt_ >= kSettled) {
      previousNormal_ = normal_;
      hasPrevious_ = hasNormal_;
    }
    normalAt_ = now;
  }
  normal_ = outer;
  hasNormal_ = true;
  return action;
}

wxSize PlacementTracker::RestoreCheck(const WindowObservation& seen) const {
  // Back from maximised, the window manager gives the window the size it
  // had before; but a window placed maximised was sized by the toolkit's
  // guess of the frame around it, taken before the window had one (or from
  // a maximised frame, thinner than a normal one), and comes back larger
  // by the difference. A window still a few pixels off its normal size a
  // moment later is put back to it; a size the user chose differs more.
  if (seen.maximized || seen.iconized || !seen.shown) return wxDefaultSize;
  if (seen.serverMaximized || !seen.viewable || !seen.FrameOnScreen()) return wxDefaultSize;
  const wxSize size = seen.outer.GetSize();
  if (size == restoreSize_) return wxDefaultSize;
  if (!WithinSlack(size, restoreSize_, restoreSlack_) && size != managerBackSize_) return wxDefaultSize;
  return restoreSize_;
}

WindowPlacement PlacementTracker::Placement(const WindowObservation& seen, const wxRect& rect) const {
  WindowPlacement placement;
  wxRect normal = hasNormal_ ? normal_ : rect;
  // A window shown normally is where the server has its frame now (also
  // when it was moved before a placement just applied had settled); one
  // held maximised, or placed maximised and not yet maximised, keeps the
  // place it had before. A minimised window keeps the place it was last
  // shown at: its frame may still be on its way to the task bar, which
  // window managers animate by moving it.
  const bool heldMaximized = seen.serverMaximized || (seen.iconized ? maximized_ : seen.maximized);
  const bool tracked = seen.iconized && hasNormal_ && !placing_;
  if (!heldMaximized && !pendingMaximize_ && !tracked && seen.FrameOnScreen()) normal = seen.outer;
  placement.left = normal.x;
  placement.top = normal.y;
  placement.right = normal.x + normal.width;
  placement.bottom = normal.y + normal.height;
  if (seen.iconized) {
    placement.showCmd = SW_SHOWMINIMIZED;
    if (maximized_) placement.flags = WPF_RESTORETOMAXIMIZED;
  } else if (seen.maximized) {
    placement.showCmd = SW_SHOWMAXIMIZED;
  } else {
    placement.showCmd = SW_SHOWNORMAL;
  }
  return placement;
}

void PlacementTracker::Placed(const wxRect& normal, bool maximized, Clock::time_point now) {
  normal_ = normal;
  hasNormal_ = true;
  placing_ = true;
  pendingMaximize_ = maximized;
  placedMaximized_ = maximized;
  placedNormal_ = normal;
  placedAgain_ = false;
  placingUntil_ = now + kPlacing;
  // A window placed maximised comes back from it by RestoreCheck.
  placeAgainUntil_ = maximized ? Clock::time_point() : now + kPlaceAgain;
}

wxSize SizeToAskFor(const wxSize& now, const wxSize& shown, const wxSize& target) {
  return now - (shown - target);
}

WindowPlacement PlacementToStore(WindowPlacement current) {
  if (current.showCmd == SW_SHOWMINIMIZED) current.showCmd = SW_SHOW;
  // Applied second, so a window minimised from maximised comes back maximised.
  if ((current.flags & WPF_RESTORETOMAXIMIZED) != 0) current.showCmd = SW_SHOWMAXIMIZED;
  return current;
}

int ActivationShowCommand(int showCmd, bool shown, bool iconized) {
  if (showCmd != -1) return showCmd;
  if (!shown) return static_cast<int>(SW_SHOWNORMAL);
  if (iconized) return static_cast<int>(SW_RESTORE);
  return -1;
}

WindowPlacement PlacementToApply(WindowPlacement stored, int showCmd) {
  if (showCmd != static_cast<int>(SW_SHOWNORMAL)) stored.showCmd = static_cast<unsigned int>(showCmd);
  return stored;
}
