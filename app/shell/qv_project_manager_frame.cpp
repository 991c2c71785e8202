/*
 * Opens, shows again and closes the project manager window, which a ProjectList tracks through its
 * projectManager pointer. ShowProjectManager sets that pointer before creating the window and
 * clears it if creation fails; CloseProjectManager and the destructor clear it as well. The frame
 * itself only routes tool bar commands to the list view inside its split view and sets the
 * buttons' enabled state from the selection there.
 */
#include "app/shell/qv_project_manager_frame.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/sizer.h>

#include "app/controls/control_ids.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/tool_bar_resources.h"
#include "app/shell/app_singletons.h"
#include "app/shell/project_list.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_project_manager_buttons_view.h"
#include "app/shell/qv_project_manager_split_view.h"
#include "app/shell/qv_project_manager_view.h"
#include "app/utl/string_table.h"

namespace {

// 1 when the last key given to the frame's PreTranslateKey was not handled, 0 when it was. One
// value serves all frames, and the accessor returns a reference, so callers can change it too.
int g_keyPassedOver = 0;

// The profile the window keeps its place in: the program's profile.ini.
PlacementProfile AppPlacementProfile() {
  PlacementProfile profile;
  profile.read = [](const wxString& section, const wxString& entry, wxString& value) {
    // A missing entry comes back as the empty default, so an empty value counts as nothing stored.
    value = GetAppProfile().GetProfileString(section, entry);
    return !value.empty();
  };
  profile.write = [](const wxString& section, const wxString& entry, const wxString& value) {
    GetAppProfile().WriteProfileString(section, entry, value);
  };
  return profile;
}

}  // namespace

int& ProjectManagerKeyPassedOver() {
  return g_keyPassedOver;
}

CQVProjectManagerFrame::CQVProjectManagerFrame(ProjectList& list) : list_(list) {}

CQVProjectManagerFrame::~CQVProjectManagerFrame() {
  // Destruction can come after CloseProjectManager let go and a new window was opened on the same
  // list; the comparison keeps the old frame from clearing the new one's pointer. The list must
  // outlive the frame, since it is used here by reference.
  if (list_.projectManager == this) list_.projectManager = nullptr;
}

CQVProjectManagerSplitView* CQVProjectManagerFrame::GetSplitView() const {
  // Null while there is no first pane or it is of another class, so callers test the result.
  return dynamic_cast<CQVProjectManagerSplitView*>(FindWindow(AFX_IDW_PANE_FIRST));
}

void CQVProjectManagerFrame::PreCreateWindow(wxSize& size, long& /*style*/) {
  size = wxSize(600, 400);
}

bool CQVProjectManagerFrame::OnCreateFrame() {
  toolBar_ = new CQVToolBar;
  if (!toolBar_->CreateToolBar(this, IDR_PROJECT_MANAGER_BAR, 24, 24)) {
    toolBar_->Destroy();
    toolBar_ = nullptr;
    return false;
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(toolBar_, 0, wxEXPAND);
  SetSizer(column);
  Bind(wxEVT_TOOL, [this](wxCommandEvent& event) {
    // Looked up at each command, because the tool bar is made here without relying on the split
    // view being there.
    CQVProjectManagerSplitView* split = GetSplitView();
    if (split == nullptr) return;
    switch (event.GetId()) {
      case ID_ADD_PROJECT:
        split->GetListView()->OnAddProject();
        break;
      case ID_REMOVE_PROJECT:
        split->GetListView()->OnRemoveProject();
        break;
      case ID_EDIT_PROJECT:
        split->GetListView()->OnEditProject();
        break;
      default:
        event.Skip();
    }
  });
  // Remove and Edit only while a row is selected; Add always.
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
    CQVProjectManagerSplitView* split = GetSplitView();
    if (event.GetId() == ID_REMOVE_PROJECT || event.GetId() == ID_EDIT_PROJECT) {
      // Without a split view both buttons are disabled as well.
      event.Enable(split != nullptr && split->GetListView()->HasSelection());
    } else {
      event.Skip();
    }
  });
  return true;
}

bool CQVProjectManagerFrame::PreTranslateKey(wxKeyEvent& event) {
  const bool handled = CExFrameWnd::PreTranslateKey(event);
  g_keyPassedOver = handled ? 0 : 1;
  return handled;
}

void ShowProjectManager(ProjectList& list, wxWindow* mainWindow) {
  if (list.projectManager != nullptr) {
    // An open window is shown again instead of making a second one for the same list.
    list.projectManager->ShowWindowCmd(SW_SHOWNA);
    list.projectManager->ShowWindowCmd(SW_RESTORE);
    return;
  }
  auto* frame = new CQVProjectManagerFrame(list);
  // Set before Create, so the failure branch below has to reset it before the frame is destroyed.
  list.projectManager = frame;
  frame->SetMainWindow(mainWindow);
  frame->SetPlacementProfileKey("Settings", "ProjectManagerWindowState", AppPlacementProfile());
  if (!frame->Create(IDR_PROJECT_MANAGER_BAR, wxCLASSINFO(CQVProjectManagerSplitView),
                     utl::LoadString(652))) {
    list.projectManager = nullptr;
    DestroyUncreatedWindow(frame);
    return;
  }
  WindowPlacement placement;
  if (frame->ReadWindowPlacement(&placement)) {
    frame->SetWindowPlacement(placement);
  } else {
    // No remembered place: the first opening is centred on the main window
    // (inside the work area of its screen).
    if (mainWindow != nullptr) {
      const wxRect main = mainWindow->GetScreenRect();
      const wxSize size = frame->GetSize();
      // With the main window at x 100 and 1000 wide, a window 600 wide lands at 100 + 400 / 2 =
      // 300. Coordinates may turn negative when the main window is the smaller one.
      wxPoint at(main.x + (main.width - size.x) / 2, main.y + (main.height - size.y) / 2);
      const int display = wxDisplay::GetFromWindow(mainWindow);
      if (display != wxNOT_FOUND) {
        const wxRect work = wxDisplay(static_cast<unsigned int>(display)).GetClientArea();
        // GetRight() is the last column inside the area, hence the + 1: for a work area from 0 to
        // 1919 and a width of 600, x is at most 1320. The outer max wins when the window is larger
        // than the area, which keeps its left and top edges in view.
        at.x = std::max(work.x, std::min(at.x, work.GetRight() + 1 - size.x));
        at.y = std::max(work.y, std::min(at.y, work.GetBottom() + 1 - size.y));
      }
      frame->Move(at);
    }
    frame->ShowWindowCmd(SW_SHOWNORMAL);
  }
}

void CloseProjectManager(ProjectList& list) {
  CQVProjectManagerFrame* frame = list.projectManager;
  if (frame == nullptr) return;
  // The true forces the close, so a close handler cannot veto it.
  frame->Close(true);
  // The frame is destroyed at the next idle time; the list lets go of it now.
  if (list.projectManager == frame) list.projectManager = nullptr;
}
