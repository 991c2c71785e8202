#include "app/controls/ex_frame_wnd.h"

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
  if (frame.maximized || IsMaximized()) {
    maximized_ = true;
    if (frame.maximized) placing_ = pendingMaximize_ = false;
    return;
  }
  if (!frame.known || !frame.viewable) return;
  if (placing_) {
    // A placement just applied stays the normal place until the window
    // manager shows the window there (or maximised, above): before that
    // the frame passes through places of the window manager's own. A
    // window manager that puts it elsewhere is believed after a while.
    const bool there = !pendingMaximize_ && frame.outer == normal_;
    if (!there && std::chrono::steady_clock::now() < placingUntil_) return;
    placing_ = pendingMaximize_ = false;
  }
  maximized_ = false;
  normal_ = frame.outer;
  hasNormal_ = true;
}

WindowPlacement CExFrameWnd::GetWindowPlacement() const {
  WindowPlacement placement;
  wxRect normal = hasNormal_ ? normal_ : GetRect();
  // A window shown normally, or minimised from there, is where the server
  // has its frame now; one held maximised keeps the place it had before.
  const ServerFrame frame = ReadServerFrame();
  const bool heldMaximized = frame.maximized || (IsIconized() ? maximized_ : IsMaximized());
  if (frame.known && !heldMaximized && !placing_ && frame.outer.width > 1 && frame.outer.height > 1)
    normal = frame.outer;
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
    placingUntil_ = std::chrono::steady_clock::now() + std::chrono::seconds(2);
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
