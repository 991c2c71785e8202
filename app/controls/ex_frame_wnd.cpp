/*
 * Builds a top-level frame around one view and carries its placement between the profile and the
 * window. Create makes the window, the keeper, the bars and the view in that order, then
 * ActivateFrame applies the stored placement; OnClose writes it back. The placement calls go
 * through keeper_, which exists only once Create has made the window: before that, setting or
 * showing does nothing and reading gives a default placement.
 */
#include "app/controls/ex_frame_wnd.h"

#include <wx/sizer.h>

#include "app/controls/control_ids.h"
#include "app/controls/frame_keys.h"
#include "app/controls/view.h"

CExFrameWnd::CExFrameWnd() : CFrameWnd(this) {}

CExFrameWnd::~CExFrameWnd() {
  // It stops watching the window while the window is whole.
  keeper_.reset();
}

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
  keeper_ = std::make_unique<CPlacementKeeper>(this);
  if (now_) keeper_->SetClock(now_);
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
  // A vertical or horizontal box sizer set by OnCreateFrame is kept, and the view goes after its
  // bars, taking the space left over. With no sizer, or one of another kind, a new column replaces
  // it.
  auto* column = dynamic_cast<wxBoxSizer*>(GetSizer());
  if (column == nullptr) {
    column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
  }
  column->Add(view, 1, wxEXPAND);
  Layout();
  SetActiveView(view);
  // The view has its place in the layout and is the active view by now, while the frame is shown
  // only afterwards by ActivateFrame.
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

WindowPlacement CExFrameWnd::GetWindowPlacement() const {
  return keeper_ != nullptr ? keeper_->GetWindowPlacement() : WindowPlacement();
}

void CExFrameWnd::SetWindowPlacement(const WindowPlacement& placement) {
  if (keeper_ != nullptr) keeper_->SetWindowPlacement(placement);
}

void CExFrameWnd::ShowWindowCmd(int showCmd) {
  if (keeper_ != nullptr) keeper_->ShowWindowCmd(showCmd);
}

void CExFrameWnd::ActivateFrame(int showCmd) {
  // The window's state settles the command first. If it is still -1, the stored placement is not
  // read, so a window already on screen is not moved back to its old place.
  showCmd = ActivationShowCommand(showCmd, IsShown(), IsIconized());
  if (showCmd == -1) {
    ShowWindowCmd(-1);
    return;
  }
  WindowPlacement placement;
  if (ReadWindowPlacement(&placement)) {
    SetWindowPlacement(PlacementToApply(placement, showCmd));
  } else {
    ShowWindowCmd(showCmd);
  }
}

bool CExFrameWnd::PreTranslateKey(wxKeyEvent& event) {
  if (!EscapeClosesFrame(event.GetKeyCode(), FrameKeyPlaceOf(*this, event))) return false;
  // Queued, so the frame is not closed while its own key event is still being handled.
  CallAfter([this] { Close(); });
  return true;
}

void CExFrameWnd::OnCharHook(wxKeyEvent& event) {
  if (!PreTranslateKey(event)) event.Skip();
}

void CExFrameWnd::OnClose(wxCloseEvent& event) {
  // Taken and written before the event is skipped, since the default handling that follows
  // destroys the window.
  const WindowPlacement placement = PlacementToStore(GetWindowPlacement());
  WriteWindowPlacement(&placement);
  event.Skip();
}
