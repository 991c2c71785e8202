#include "app/workspaces/design_image_frame.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "app/controls/qv_title_bar.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/string_table.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_image_filter.h"
#include "app/workspaces/design_image_view.h"
#include "app/workspaces/design_layout.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_host.h"
#include "engine/statistics/statistics_value.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceDesignImageFrame, CQVWorkspaceDesignFrame);

namespace {

constexpr unsigned int IDS_ALL_SUPPORTED_FILES = 601;
constexpr unsigned int IDS_IMAGE = 632;

}  // namespace

CQVWorkspaceDesignImageFrame::CQVWorkspaceDesignImageFrame() {
  m_pViewClass = wxCLASSINFO(CQVWorkspaceDesignImageView);
}

CQVWorkspaceDesignImageFrame::~CQVWorkspaceDesignImageFrame() {
  if (attached_) GetContextData(GetWorkspaceKey())->lists.frames.Remove(this);
}

bool CQVWorkspaceDesignImageFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                          const wxSize& size, long style, const wxString& name) {
  if (!CQVWorkspaceDesignFrame::Create(parent, id, pos, size, style, name)) return false;
  if (!CreateTitleBar(utl::LoadString(IDS_IMAGE))) return false;
  if (!CreateDesignToolBar(IDR_DESIGN_IMAGE_BAR, IDR_DESIGN_IMAGE_BAR_120, IDR_DESIGN_IMAGE_BAR_LARGE,
                           kLabelXIndex))
    return false;
  Bind(wxEVT_MENU, &CQVWorkspaceDesignImageFrame::OnOpen, this, ID_OPEN);
  // The Open button and menu item share their id with the main window's
  // Open, which its state rule disables while no engine shows a page: the
  // pane answers for its own, so that question never goes up there.
  Bind(wxEVT_UPDATE_UI, &CQVWorkspaceDesignImageFrame::OnUpdateOpen, this, ID_OPEN);
  // Key presses reach the frame on their way up from the window that has
  // the keyboard, before the main window's shortcuts see them.
  Bind(wxEVT_CHAR_HOOK, &CQVWorkspaceDesignImageFrame::OnCharHook, this);
  return true;
}

void CQVWorkspaceDesignImageFrame::Attach(const CQVWorkspaceKey& key, CQVDesignLayout* layout) {
  SetWorkspaceKey(key);
  GetImageView()->Attach(key, layout, GetRulers());
  // A pane made anew in another cell goes on showing the picture.
  ShowImageName();
  CQVFrameList& frames = GetContextData(key)->lists.frames;
  {
    std::lock_guard<std::recursive_mutex> lock(frames.GetLock());
    ShowTitleBar(frames.AreTitleBarsShown());
    ShowToolBar(frames.AreToolBarsShown());
  }
  frames.Add(this);
  attached_ = true;
}

void CQVWorkspaceDesignImageFrame::AttachToWorkspace(const CQVWorkspaceKey& key, CQVDesignLayout* layout,
                                                     int) {
  Attach(key, layout);
}

void CQVWorkspaceDesignImageFrame::ClosePane() {
  if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->PostCommand(ID_IMAGE_PANE, 0);
}

CQVWorkspaceDesignImageView* CQVWorkspaceDesignImageFrame::GetImageView() const {
  return dynamic_cast<CQVWorkspaceDesignImageView*>(GetView());
}

wxString CQVWorkspaceDesignImageFrame::BuildOpenFilter() {
  const wxString importer = GetImageImporterFilter();
  if (importer.empty()) return wxString();
  return BuildImageOpenFilter(importer, utl::LoadString(IDS_ALL_SUPPORTED_FILES));
}

void CQVWorkspaceDesignImageFrame::Open() {
  const wxString filter = BuildOpenFilter();
  if (filter.empty()) return;
  wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString, filter,
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() == wxID_OK) {
    const wxString path = dialog.GetPath();
    CQVWorkspaceDesignImageView* view = GetImageView();
    if (view != nullptr && view->GetLayout() != nullptr) view->Load(path);
    ShowImageName();
  }
  // The count is the statistics' business: a statistics system that is
  // not running does not stop the pane.
  try {
    qvengine::get_statistics_value(u"open_image_n")++;
  } catch (const std::exception&) {
  }
}

void CQVWorkspaceDesignImageFrame::ShowImageName() {
  CQVTitleBar* bar = GetTitleBar();
  if (bar == nullptr) return;
  const CQVWorkspaceDesignImageView* view = GetImageView();
  const bool shown = view != nullptr && view->HasImage() && view->GetLayout() != nullptr;
  const wxString name = shown ? wxFileName(view->GetLayout()->filePath).GetFullName() : wxString();
  const wxString caption = name.empty() ? utl::LoadString(IDS_IMAGE) : name;
  if (bar->GetCaption() == caption) return;
  bar->SetCaption(caption);
  bar->Refresh();
  // At once: a message box may follow, before the next paint.
  bar->Update();
}

void CQVWorkspaceDesignImageFrame::OnOpen(wxCommandEvent&) {
  Open();
}

void CQVWorkspaceDesignImageFrame::OnUpdateOpen(wxUpdateUIEvent& event) {
  event.Enable(true);
}

void CQVWorkspaceDesignImageFrame::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == 'O' && event.ControlDown()) {
    Open();
    return;
  }
  event.Skip();
}
