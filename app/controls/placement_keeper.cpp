/*
 * Connects a top-level window to PlacementTracker, which makes the decisions. Window events,
 * toolkit events and the look-again timer all end in Track, which observes the window, hands the
 * result to the tracker and carries out the answer. The restore timer instead leads to a size
 * check that may resize the frame. Applying a placement moves the window, tells the tracker, then
 * shows it, in that order.
 */
#include "app/controls/placement_keeper.h"

#include <wx/display.h>

#include <vector>

CPlacementKeeper::CPlacementKeeper(wxTopLevelWindow* window) : window_(window) {
  window_->Bind(wxEVT_SIZE, &CPlacementKeeper::OnSize, this);
  window_->Bind(wxEVT_MOVE, &CPlacementKeeper::OnMove, this);
  window_->Bind(wxEVT_MAXIMIZE, &CPlacementKeeper::OnMaximize, this);
  // SetOwner gives the timer its id, so it must come before the Bind that filters on GetId; the
  // ids keep the two timers' events apart.
  restoreTimer_.SetOwner(window_);
  window_->Bind(wxEVT_TIMER, &CPlacementKeeper::OnTimer, this, restoreTimer_.GetId());
  lookAgainTimer_.SetOwner(window_);
  window_->Bind(wxEVT_TIMER, &CPlacementKeeper::OnLookAgainTimer, this, lookAgainTimer_.GetId());
  WatchConfigures();
}

CPlacementKeeper::~CPlacementKeeper() {
  // The window outlives this object, so a timer or handler left connected would call into a
  // destroyed keeper.
  restoreTimer_.Stop();
  lookAgainTimer_.Stop();
  StopWatchingConfigures();
  window_->Unbind(wxEVT_SIZE, &CPlacementKeeper::OnSize, this);
  window_->Unbind(wxEVT_MOVE, &CPlacementKeeper::OnMove, this);
  window_->Unbind(wxEVT_MAXIMIZE, &CPlacementKeeper::OnMaximize, this);
  window_->Unbind(wxEVT_TIMER, &CPlacementKeeper::OnTimer, this, restoreTimer_.GetId());
  window_->Unbind(wxEVT_TIMER, &CPlacementKeeper::OnLookAgainTimer, this, lookAgainTimer_.GetId());
}

void CPlacementKeeper::OnSize(wxSizeEvent& event) {
  event.Skip();
  Track();
}

void CPlacementKeeper::OnMove(wxMoveEvent& event) {
  event.Skip();
  Track();
}

void CPlacementKeeper::OnMaximize(wxMaximizeEvent& event) {
  event.Skip();
  Track();
}

void CPlacementKeeper::OnTimer(wxTimerEvent&) {
  OnRestoreTimer();
}

void CPlacementKeeper::OnLookAgainTimer(wxTimerEvent&) {
  Track();
}

WindowObservation CPlacementKeeper::Observe() const {
  WindowObservation seen;
  seen.shown = window_->IsShown();
  seen.iconized = window_->IsIconized();
  seen.maximized = window_->IsMaximized();
  ReadServerFrame(seen);
  return seen;
}

void CPlacementKeeper::Track() {
  const PlacementTracker::Action action = tracker_.Observe(Observe(), now_());
  // Observe has already set Normal() back to the placed rectangle and marked the retry as used, so
  // events from this SetSize cannot ask for another.
  if (action.placeAgain) window_->SetSize(tracker_.Normal());
  if (action.lookAgainIn.count() > 0 && !lookAgainTimer_.IsRunning()) {
    // The extra millisecond puts the look past the tracker's deadline: 2000 left starts 2001. A
    // running timer is left alone.
    lookAgainTimer_.StartOnce(static_cast<int>(action.lookAgainIn.count()) + 1);
  }
  if (action.restartRestoreCheck) {
    // A fresh return from maximised restarts the wait; the branch below leaves a running timer
    // alone, so a stream of events cannot keep postponing the check.
    restoreTimer_.StartOnce(PlacementTracker::kRestoreCheckMs);
  } else if (action.ensureRestoreCheck && !restoreTimer_.IsRunning()) {
    restoreTimer_.StartOnce(PlacementTracker::kRestoreCheckMs);
  }
}

void CPlacementKeeper::OnRestoreTimer() {
  const WindowObservation seen = Observe();
  const wxSize size = tracker_.RestoreCheck(seen);
  if (size == wxDefaultSize) return;
  ResizeFrameTo(seen, size);
}

WindowPlacement CPlacementKeeper::GetWindowPlacement() const {
  return tracker_.Placement(Observe(), window_->GetRect());
}

void CPlacementKeeper::SetWindowPlacement(const WindowPlacement& placement) {
  std::vector<wxRect> areas;
  for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i) areas.push_back(wxDisplay(i).GetClientArea());
  const wxRect normal = KeepOnScreen(placement.NormalRect(), areas);
  // An empty rectangle skips the move, but the show command still runs.
  if (normal.width > 0 && normal.height > 0) {
    if (window_->IsMaximized()) window_->Maximize(false);
    window_->SetSize(normal);
    // Told after the move and before showing, so that frames seen while the window is being mapped
    // are judged against this placement.
    tracker_.Placed(normal, placement.showCmd == SW_SHOWMAXIMIZED, now_());
  }
  ShowWindowCmd(static_cast<int>(placement.showCmd));
}

void CPlacementKeeper::ShowWindowCmd(int showCmd) {
  switch (showCmd) {
    case SW_SHOWMINIMIZED:
      window_->Show();
      window_->Iconize(true);
      break;
    case SW_SHOWMAXIMIZED:
      window_->Show();
      if (window_->IsIconized()) window_->Iconize(false);
      window_->Maximize(true);
      window_->Raise();
      break;
    case SW_SHOW:
      window_->Show();
      window_->Raise();
      break;
    case SW_SHOWNA:
      if (!window_->IsShown()) window_->ShowWithoutActivating();
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      window_->Show();
      if (window_->IsIconized()) window_->Iconize(false);
      // SW_RESTORE skips this, so a window minimised from maximised can come back maximised.
      if (showCmd == SW_SHOWNORMAL && window_->IsMaximized()) window_->Maximize(false);
      window_->Raise();
      break;
    default:
      // Covers -1 as well: a hidden window stays hidden.
      if (window_->IsShown()) window_->Raise();
      break;
  }
}
