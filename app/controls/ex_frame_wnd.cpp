#include "app/controls/ex_frame_wnd.h"

#include <cstdlib>

#include <wx/display.h>
#include <wx/sizer.h>

#include "app/controls/control_ids.h"
#include "app/controls/view.h"

CExFrameWnd::CExFrameWnd() : CFrameWnd(this) {}

CExFrameWnd::~CExFrameWnd() = default;

void CExFrameWnd::SetPlacementProfileKey(const wxString& section, const wxString& entry,
                                         PlacementProfile profile) {
  section_ = section;
  entry_ = entry;
  profile_ = std::move(profile);
}

void CExFrameWnd::PreCreateWindow(wxSize& /*size*/, long& /*style*/) {}

bool CExFrameWnd::Create(unsigned int /*resourceId*/, const wxClassInfo* viewClass, const wxString& title) {
  wxSize size = wxDefaultSize;
  long style = wxDEFAULT_FRAME_STYLE;
  PreCreateWindow(size, style);
  if (!wxFrame::Create(nullptr, wxID_ANY, title, wxDefaultPosition, size, style)) return false;
  Bind(wxEVT_CHAR_HOOK, &CExFrameWnd::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CExFrameWnd::OnClose, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    Track();
  });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
    event.Skip();
    Track();
  });
  Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent& event) {
    event.Skip();
    Track();
  });
  restoreTimer_.SetOwner(this);
  Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { OnRestoreTimer(); }, restoreTimer_.GetId());
  WatchConfigures();
  if (!OnCreateFrame()) return false;

  CView* view = nullptr;
  try {
    view = CView::CreateByClass(viewClass);
  } catch (const std::exception&) {
    return false;
  }
  if (!view->Create(this, AFX_IDW_PANE_FIRST)) {
    delete view;
    return false;
  }
  auto* column = dynamic_cast<wxBoxSizer*>(GetSizer());
  if (column == nullptr) {
    column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
  }
  column->Add(view, 1, wxEXPAND);
  Layout();
  SetActiveView(view);
  view->OnInitialUpdate();
  SetTitle(title);
  ActivateFrame(-1);
  return true;
}

bool CExFrameWnd::ReadWindowPlacement(WindowPlacement* placement) const {
  if (entry_.empty() || !profile_.read) return false;
  wxString text;
  if (!profile_.read(section_, entry_, text) || text.empty()) return false;
  return ParseWindowPlacement(text, *placement);
}

void CExFrameWnd::WriteWindowPlacement(const WindowPlacement* placement) {
  if (entry_.empty() || !profile_.write) return;
  profile_.write(section_, entry_, FormatWindowPlacement(*placement));
}

namespace {
// How long a place must hold before it counts as where the window was put.
constexpr std::chrono::milliseconds kSettled(500);
// How long after coming back from maximised the window's size is looked at.
constexpr int kRestoreCheckMs = 300;
// How long after coming back from maximised a size near the normal one is
// still one of the window manager's or the toolkit's steps: a busy machine
// delivers the toolkit's own late resize after the window was seen at its
// normal size.
constexpr std::chrono::seconds kRestoring(3);

// Sizes that differ by no more than a window manager's frame does.
bool NearSize(const wxSize& a, const wxSize& b) {
  constexpr int kFrameSlack = 16;
  return std::abs(a.x - b.x) <= kFrameSlack && std::abs(a.y - b.y) <= kFrameSlack;
}
}  // namespace

void CExFrameWnd::Track() {
  if (!IsShown() || IsIconized()) return;
  // What wx reports while the window manager maps, frames or maximises a
  // window is not always where the window is: a configure in other
  // coordinates (the client before it has a frame, the client within its
  // new frame) makes wx report for a moment a place less the frame's border
  // and title bar, and a window coming back from maximised reports its new
  // client size within its old frame. The normal place is therefore read
  // from the server, and only while the window manager holds the window
  // neither maximised nor hidden.
  const ServerFrame frame = ReadServerFrame();
  const auto now = now_();
  if (frame.maximized || IsMaximized()) {
    // The window manager reframes and resizes a window it maximises before
    // it says so: a place taken as the normal one just before was one of
    // those steps, and the place before it stays the normal one.
    if (!maximized_ && hasPrevious_ && now - normalAt_ < kSettled) {
      normal_ = previousNormal_;
    }
    maximized_ = true;
    if (frame.maximized) placing_ = pendingMaximize_ = false;
    return;
  }
  if (!frame.viewable || !IsFrameOnScreen(frame)) return;
  // A placement just applied stays the normal place until the window
  // manager shows the window there (or maximised, above, when it was placed
  // maximised): before that the frame passes through places of the window
  // manager's own. A window manager that puts it elsewhere is believed
  // after a while.
  if (placing_) {
    const bool there = !pendingMaximize_ && frame.outer == normal_;
    if (!there && now < placingUntil_) return;
    placing_ = pendingMaximize_ = false;
  }
  if (maximized_ && hasNormal_) {
    // Back from maximised: see OnRestoreTimer.
    restoreSize_ = normal_.GetSize();
    restoringUntil_ = now + kRestoring;
    restoreTimer_.StartOnce(kRestoreCheckMs);
  }
  maximized_ = false;
  wxRect outer = frame.outer;
  // A window about to be put back to its normal size has that size; one
  // moved off it again a moment later is put back once more.
  if (now < restoringUntil_ && outer.GetSize() != restoreSize_ && NearSize(outer.GetSize(), restoreSize_)) {
    outer.SetSize(restoreSize_);
    if (!restoreTimer_.IsRunning()) restoreTimer_.StartOnce(kRestoreCheckMs);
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
}

void CExFrameWnd::OnRestoreTimer() {
  // Back from maximised, the window manager gives the window the size it
  // had before; but a window placed maximised was sized by the toolkit's
  // guess of the frame around it, taken before the window had one (or from
  // a maximised frame, thinner than a normal one), and comes back larger
  // by the difference. A window still a few pixels off its normal size a
  // moment later is put back to it; a size the user chose differs more.
  const wxSize normal = restoreSize_;
  if (IsMaximized() || IsIconized() || !IsShown()) return;
  const ServerFrame frame = ReadServerFrame();
  if (frame.maximized || !frame.viewable || !IsFrameOnScreen(frame)) return;
  const wxSize size = frame.outer.GetSize();
  if (size == normal || !NearSize(size, normal)) return;
  SetSize(wxDefaultCoord, wxDefaultCoord, normal.x, normal.y, wxSIZE_USE_EXISTING);
}

WindowPlacement CExFrameWnd::GetWindowPlacement() const {
  WindowPlacement placement;
  wxRect normal = hasNormal_ ? normal_ : GetRect();
  // A window shown normally is where the server has its frame now (also
  // when it was moved before a placement just applied had settled); one
  // held maximised, or placed maximised and not yet maximised, keeps the
  // place it had before. A minimised window keeps the place it was last
  // shown at: its frame may still be on its way to the task bar, which
  // window managers animate by moving it.
  const ServerFrame frame = ReadServerFrame();
  const bool heldMaximized = frame.maximized || (IsIconized() ? maximized_ : IsMaximized());
  const bool tracked = IsIconized() && hasNormal_ && !placing_;
  if (!heldMaximized && !pendingMaximize_ && !tracked && IsFrameOnScreen(frame)) normal = frame.outer;
  placement.left = normal.x;
  placement.top = normal.y;
  placement.right = normal.x + normal.width;
  placement.bottom = normal.y + normal.height;
  if (IsIconized()) {
    placement.showCmd = SW_SHOWMINIMIZED;
    if (maximized_) placement.flags = WPF_RESTORETOMAXIMIZED;
  } else if (IsMaximized()) {
    placement.showCmd = SW_SHOWMAXIMIZED;
  } else {
    placement.showCmd = SW_SHOWNORMAL;
  }
  return placement;
}

void CExFrameWnd::SetWindowPlacement(const WindowPlacement& placement) {
  std::vector<wxRect> areas;
  for (unsigned int i = 0; i < wxDisplay::GetCount(); ++i) areas.push_back(wxDisplay(i).GetClientArea());
  const wxRect normal = KeepOnScreen(placement.NormalRect(), areas);
  if (normal.width > 0 && normal.height > 0) {
    if (IsMaximized()) Maximize(false);
    SetSize(normal);
    normal_ = normal;
    hasNormal_ = true;
    placing_ = true;
    pendingMaximize_ = placement.showCmd == SW_SHOWMAXIMIZED;
    placingUntil_ = now_() + std::chrono::seconds(2);
  }
  ShowWindowCmd(static_cast<int>(placement.showCmd));
}

void CExFrameWnd::ShowWindowCmd(int showCmd) {
  switch (showCmd) {
    case SW_SHOWMINIMIZED:
      Show();
      Iconize(true);
      break;
    case SW_SHOWMAXIMIZED:
      Show();
      if (IsIconized()) Iconize(false);
      Maximize(true);
      Raise();
      break;
    case SW_SHOW:
      Show();
      Raise();
      break;
    case SW_SHOWNA:
      if (!IsShown()) ShowWithoutActivating();
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      Show();
      if (IsIconized()) Iconize(false);
      if (showCmd == SW_SHOWNORMAL && IsMaximized()) Maximize(false);
      Raise();
      break;
    default:
      if (IsShown()) Raise();
      break;
  }
}

void CExFrameWnd::ActivateFrame(int showCmd) {
  if (showCmd == -1) {
    if (!IsShown()) {
      showCmd = SW_SHOWNORMAL;
    } else if (IsIconized()) {
      showCmd = SW_RESTORE;
    }
  }
  if (showCmd == -1) {
    ShowWindowCmd(-1);
    return;
  }
  WindowPlacement placement;
  if (ReadWindowPlacement(&placement)) {
    if (showCmd != static_cast<int>(SW_SHOWNORMAL)) placement.showCmd = static_cast<unsigned int>(showCmd);
    SetWindowPlacement(placement);
  } else {
    ShowWindowCmd(showCmd);
  }
}

bool CExFrameWnd::PreTranslateKey(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_ESCAPE) return false;
  CallAfter([this] { Close(); });
  return true;
}

void CExFrameWnd::OnCharHook(wxKeyEvent& event) {
  if (!PreTranslateKey(event)) event.Skip();
}

void CExFrameWnd::OnClose(wxCloseEvent& event) {
  WindowPlacement placement = GetWindowPlacement();
  if (placement.showCmd == SW_SHOWMINIMIZED) placement.showCmd = SW_SHOW;
  // Applied second, so a window minimised from maximised comes back maximised.
  if ((placement.flags & WPF_RESTORETOMAXIMIZED) != 0) placement.showCmd = SW_SHOWMAXIMIZED;
  WriteWindowPlacement(&placement);
  event.Skip();
}
