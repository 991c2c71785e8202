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
  maximized_ = IsMaximized();
  if (maximized_) return;
  // A move or a new client size counts; an outer size that changes alone
  // does not: while the window manager minimises a window, wx may learn
  // other frame sizes for a moment and report another outer rectangle for
  // the same window.
  const wxRect outer = GetRect();
  if (hasNormal_ && GetClientSize() == clientSize_ && outer.GetPosition() == normal_.GetPosition()) return;
  clientSize_ = GetClientSize();
  normal_ = outer;
  hasNormal_ = true;
}

WindowPlacement CExFrameWnd::GetWindowPlacement() const {
  WindowPlacement placement;
  const wxRect normal = hasNormal_ ? normal_ : GetRect();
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
    clientSize_ = wxSize();
    hasNormal_ = true;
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
