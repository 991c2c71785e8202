/*
 * Ties an editing view to a file path, a document name and the tabbed view that holds it, and
 * carries out the document's menu commands. Shortcut keys become menu events sent to the view
 * itself, so they take the same way through OnCommand as a menu choice when the command is bound
 * here. The save variants end in the base class's SaveFile or SaveFileWithEncoding; an empty path
 * sends them through the save dialog first. Path and name change only after the read or write has
 * succeeded, and the tab caption and window title are derived from them.
 */
#include "app/editor/qv_editor_view.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <mutex>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/frame_wnd.h"
#include "app/controls/menu_resources.h"
#include "app/controls/message_boxes.h"
#include "app/editor/editor_host.h"
#include "app/editor/editor_ids.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/shell_folders.h"
#include "app/utl/string_table.h"
#include "app/utl/url_helpers.h"
#include "app/workspaces/browser_view_list.h"
#include "app/workspaces/context.h"
#include "app/workspaces/view_lists.h"
#include "app/workspaces/workspace_actions.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVEditorView, CEditorView);

namespace {

constexpr unsigned int IDS_UNTITLED = 607;
constexpr unsigned int IDS_EDITOR = 610;

bool PlatformSaveDialog(wxWindow* owner, const SaveAsRequest& request, wxString& path) {
  // The dialog itself asks before an existing file is overwritten, so SaveAsWith writes to the
  // chosen path without asking again.
  wxFileDialog dialog(owner, request.title, request.folder, request.name,
                      utl::FileDialogWildcard(GetFileDialogFilter()), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath();
  return true;
}

CQVEditorView::SaveDialogRunner g_saveDialog = PlatformSaveDialog;

wxString PaddedLabel(const wxString& name) {
  return "  " + name + "  ";
}

}  // namespace

void CQVEditorView::SetSaveDialogRunner(SaveDialogRunner runner) {
  // The runner is shared by all views and is never null, so SaveAsWith can call it without a
  // check.
  g_saveDialog = runner != nullptr ? runner : PlatformSaveDialog;
}

CQVEditorView::CQVEditorView() : documentName_(utl::LoadString(IDS_UNTITLED)) {}

CQVEditorView::~CQVEditorView() {
  // The window's title goes back to the editor's own when its view goes.
  if (wxWindow* top = wxGetTopLevelParent(this)) top->SetLabel(utl::LoadString(IDS_EDITOR));
}

bool CQVEditorView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name) {
  // The base class comes first, since the line numbers and the handlers below need a created
  // window. Without an editor host the line numbers stay off.
  if (!CEditorView::Create(parent, id, pos, size, style, name)) return false;
  CQVEditorHost* host = GetEditorHost();
  SetLineNumbers(host != nullptr && host->GetEditorLineNumbers());
  for (int command : {ID_FILE_SAVE, ID_FILE_SAVE_ALL, ID_SAVE_AND_REFRESH, ID_FILE_SAVE_AS, ID_FILE_CLOSE,
                      ID_SHOW_IN_BROWSER})
    Bind(wxEVT_MENU, &CQVEditorView::OnCommand, this, command);
  return true;
}

wxString CQVEditorView::MakeCaption() const {
  return PaddedLabel(IsModified() ? "* " + documentName_ : documentName_);
}

wxString CQVEditorView::MakeFrameTitle() const {
  const wxString editor = utl::LoadString(IDS_EDITOR);
  return path_.empty() ? editor : wxString::Format("%s - [%s]", editor, path_);
}

void CQVEditorView::UpdateFrameTitle() {
  CFrameWnd* frame = GetParentFrame();
  // Only the active view may write the title, or a load or save in a background tab would put its
  // path there. Such a tab shows its own path once OnActivateView runs for it.
  if (frame != nullptr && frame->GetActiveView() == this)
    wxGetTopLevelParent(this)->SetLabel(MakeFrameTitle());
}

void CQVEditorView::OnModifiedChanged(bool) {
  if (tabView_ != nullptr) tabView_->RefreshTabCaption(this, documentName_);
}

void CQVEditorView::OnRawBytesChanged() {
  CEditorView::OnRawBytesChanged();
  if (wxWindow* top = wxGetTopLevelParent(this)) utl::PostPrivateMessage(top, WM_QV_EDITORUPDATEMENUS);
}

void CQVEditorView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
  CEditorView::OnActivateView(activate, activated, deactivated);
  if (activate) {
    UpdateFrameTitle();
    GetRichEditCtrl()->Refresh(false);
  }
}

void CQVEditorView::ShowContextMenu(const wxPoint& screen) {
  std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(IDR_EDITOR);
  CFrameWnd* frame = GetParentFrame();
  wxWindow* owner = frame != nullptr ? frame->GetFrameWindow() : wxGetTopLevelParent(this);
  if (menu && owner != nullptr) PopupCommandMenu(owner, *menu, owner->ScreenToClient(screen));
}

bool CQVEditorView::TranslateShortcut(wxKeyEvent& event) {
  // Alt is refused because AltGr can arrive as Ctrl+Alt, and characters typed that way must reach
  // the text. Shift is not looked at, so Ctrl+Shift+S saves as well.
  if (!event.ControlDown() || event.AltDown()) return false;
  static const struct {
    int key;
    int command;
  } kKeys[] = {
      {'A', ID_EDIT_SELECT_ALL}, {'C', ID_EDIT_COPY}, {'F', ID_EDIT_FIND},  {'H', ID_EDIT_REPLACE},
      {'N', ID_FILE_NEW},        {'O', ID_FILE_OPEN}, {'P', ID_FILE_PRINT}, {'S', ID_FILE_SAVE},
      {'V', ID_EDIT_PASTE},      {'X', ID_EDIT_CUT},  {'Y', ID_EDIT_REDO},  {'Z', ID_EDIT_UNDO},
  };
  const int key = event.GetKeyCode();
  for (const auto& entry : kKeys) {
    if (entry.key != key) continue;
    wxCommandEvent command(wxEVT_MENU, entry.command);
    command.SetEventObject(this);
    // Commands this view does not handle, such as New and Open, climb to the parent windows as
    // command events do. The key counts as used whether or not a handler was found.
    HandleWindowEvent(command);
    return true;
  }
  return false;
}

bool CQVEditorView::OpenFile(CQVEditorTabbedView* tabs, const wxString& path, const wxString& caption,
                             std::error_code* error) {
  // Set before the load, because loading can change the modified state and OnModifiedChanged then
  // needs the tabbed view. It stays set even when the load fails.
  tabView_ = tabs;
  if (!LoadFile(path, error)) return false;
  path_ = path;
  documentName_ = caption;
  UpdateFrameTitle();
  return true;
}

bool CQVEditorView::Save() {
  if (path_.empty()) return SaveAs();
  if (!SaveFile(path_)) return false;
  if (tabView_ != nullptr) tabView_->RefreshTabCaption(this, documentName_);
  return true;
}

bool CQVEditorView::SaveWithEncoding(const std::wstring& encoding) {
  if (path_.empty()) return SaveAsWithEncoding(encoding);
  if (!SaveFileWithEncoding(path_, encoding)) return false;
  if (tabView_ != nullptr) tabView_->RefreshTabCaption(this, documentName_);
  return true;
}

bool CQVEditorView::SaveAs() {
  return SaveAsWith(nullptr);
}

bool CQVEditorView::SaveAsWithEncoding(const std::wstring& encoding) {
  return SaveAsWith(&encoding);
}

SaveAsRequest CQVEditorView::MakeSaveAsDialogRequest() const {
  return MakeSaveAsRequest(path_, documentName_, wxGetHomeDir());
}

bool CQVEditorView::SaveAsWith(const std::wstring* encoding) {
  wxString chosen;
  // An empty path is treated like Cancel, so nothing is written under an empty name.
  if (!g_saveDialog(wxGetTopLevelParent(this), MakeSaveAsDialogRequest(), chosen) || chosen.empty())
    return false;
  // A null encoding means the view's present charset; otherwise the given one becomes the view's
  // if the write succeeds.
  const bool saved = encoding != nullptr ? SaveFileWithEncoding(chosen, *encoding) : SaveFile(chosen);
  if (!saved) return false;
  path_ = chosen;
  documentName_ = wxFileName(chosen).GetFullName();
  // The write may already have refreshed the caption through OnModifiedChanged, but with the old
  // name, so it is refreshed again here. After saving to /tmp/page.html the name is "page.html"
  // and the title ends in "[/tmp/page.html]".
  if (tabView_ != nullptr) tabView_->RefreshTabCaption(this, documentName_);
  UpdateFrameTitle();
  return true;
}

bool CQVEditorView::QueryClose() {
  if (!IsModified()) return true;
  switch (AskSaveChanges(documentName_, wxGetTopLevelParent(this))) {
    case IDYES:
      return Save();
    case IDNO:
      return true;
    // Any answer other than Yes or No keeps the document open. A Yes whose Save As is then
    // cancelled does too, since Save returns false.
    default:
      return false;
  }
}

bool CQVEditorView::CanShowInBrowser() const {
  if (path_.empty()) return false;
  CQVViewLists* lists = CQVContext::Instance().GetCurrentViewLists();
  if (lists == nullptr) return false;
  // The lock is held while the views are counted; the answer can be out of date once it is
  // released.
  std::lock_guard<std::recursive_mutex> lock(lists->browserViews.GetLock());
  return lists->browserViews.GetCount() > 0;
}

void CQVEditorView::ShowInBrowser() {
  if (path_.empty()) return;
  wxString url;
  // The address is that of the file on disk, so the browser shows the last saved text and not
  // edits made since.
  utl::PathToFileUrl(url, path_);
  CQVContext& context = CQVContext::Instance();
  const std::int32_t tab = context.GetCurrentTabKey();
  const auto& record = context.GetCurrentTab();
  if (!record) return;
  NavigateWorkspace(CQVWorkspaceKey{tab, record->mode}, url, true, true, nullptr);
}

void CQVEditorView::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_FILE_SAVE:
      Save();
      break;
    case ID_FILE_SAVE_ALL:
      if (tabView_ != nullptr) tabView_->SaveAll();
      break;
    case ID_SAVE_AND_REFRESH:
      // An unmodified document skips the write but still posts the message. A failed or cancelled
      // save posts nothing.
      if (IsModified() && !Save()) break;
      if (CQVEditorHost* host = GetEditorHost())
        utl::PostPrivateMessage(host->GetMainWindow(), utl::WM_QV_DIRECTORYCHANGED);
      break;
    case ID_FILE_SAVE_AS:
      SaveAs();
      break;
    case ID_FILE_CLOSE:
      // The question comes before the removal, so a refused close leaves the tab in place. Nothing
      // of this view is used after RemoveTab.
      if (tabView_ != nullptr && QueryClose()) tabView_->RemoveTab(tabView_->FindTab(this));
      break;
    case ID_SHOW_IN_BROWSER:
      ShowInBrowser();
      break;
    default:
      event.Skip();
  }
}
