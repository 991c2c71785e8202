/*
 * Keeps one tab per document and carries the window's commands to the views in them. New, opened
 * and handed-over documents all go through AddDocumentTab, which makes and selects the tab; the
 * caller then fills the view where there is content and gives it the keyboard. Closing runs from
 * CloseTab, which asks the view, to RemoveTab, which deletes the page. The open dialog's runner is
 * shared by the whole process, while the untitled count belongs to one tab view.
 */
#include "app/editor/editor_tabbed_view.h"

#include <wx/filename.h>

#include "app/controls/frame_wnd.h"
#include "app/controls/message_boxes.h"
#include "app/editor/editor_host.h"
#include "app/editor/editor_ids.h"
#include "app/editor/qv_editor_view.h"
#include "app/utl/private_message.h"
#include "app/utl/shell_folders.h"
#include "app/utl/string_table.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVEditorTabbedView, CTabbedView);

namespace {

constexpr unsigned int IDS_TAB_UNTITLED = 607;

bool PlatformOpenDialog(wxWindow* owner, wxString& path) {
  path = utl::ChooseFileToOpen(owner);
  return !path.empty();
}

// Not null at any time, since SetOpenDialogRunner puts the platform's dialog in place of null;
// OpenDocumentDialog therefore calls it without a test.
CQVEditorTabbedView::OpenDialogRunner g_openDialog = PlatformOpenDialog;

wxString MakeTabLabel(const wxString& name) {
  return "  " + name + "  ";
}

}  // namespace

void CQVEditorTabbedView::SetOpenDialogRunner(OpenDialogRunner runner) {
  g_openDialog = runner != nullptr ? runner : PlatformOpenDialog;
}

CQVEditorTabbedView::CQVEditorTabbedView() {
  m_bTabContextMenu = true;
}

bool CQVEditorTabbedView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name) {
  if (!CTabbedView::Create(parent, id, pos, size, style, name)) return false;
  CExMFCTabCtrl* tabs = GetTabControl();
  tabs->EnableActiveTabCloseButton(true);
  tabs->SetWindowStyleFlag(tabs->GetWindowStyleFlag() | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON);
  tabs->SetTabsAtTop(true);
  // Skip lets the control lay itself out for the new size; CallAfter puts the scrolling off until
  // that is done, so that it works with the new width.
  tabs->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    CallAfter(&CQVEditorTabbedView::KeepActiveTabInView);
  });
  return true;
}

void CQVEditorTabbedView::OnActiveViewChanged(CView* view) {
  CTabbedView::OnActiveViewChanged(view);
  if (wxWindow* top = wxGetTopLevelParent(this)) utl::PostPrivateMessage(top, WM_QV_EDITORUPDATEMENUS);
}

void CQVEditorTabbedView::OnActiveTabChanged(int tab) {
  CTabbedView::OnActiveTabChanged(tab);
  KeepActiveTabInView();
}

// Does nothing without a selection or while the strip is off the screen, where it could not draw
// and so would have no fresh measures.
void CQVEditorTabbedView::KeepActiveTabInView() {
  CExMFCTabCtrl* tabs = GetTabControl();
  const int active = tabs->GetSelection();
  if (active < 0) return;
  wxAuiTabCtrl* strip = nullptr;
  int index = -1;
  if (!tabs->FindTab(tabs->GetPage(static_cast<size_t>(active)), &strip, &index) || !strip->IsShownOnScreen())
    return;
  // The strip measures its tabs and shows or hides its scroll buttons as it
  // draws: a tab just added, or a strip just narrowed, is drawn first, so
  // that what is in view is known.
  strip->Refresh();
  strip->Update();
  strip->MakeTabVisible(index, strip);
}

void CQVEditorTabbedView::ActivateTab(int tab) {
  if (tab < 0 || tab >= GetTabCount()) return;
  GetTabControl()->SetSelection(static_cast<size_t>(tab));
  if (CQVEditorView* view = GetEditorView(tab)) view->GetRichEditCtrl()->SetFocus();
}

int CQVEditorTabbedView::GetTabCount() const {
  return static_cast<int>(GetTabControl()->GetPageCount());
}

// Null when the tab holds no CQVEditorView, which is why the loops over the tabs test the result.
CQVEditorView* CQVEditorTabbedView::GetEditorView(int tab) const {
  return dynamic_cast<CQVEditorView*>(GetTabView(tab));
}

CQVEditorView* CQVEditorTabbedView::GetActiveEditorView() const {
  return GetEditorView(GetTabControl()->GetSelection());
}

int CQVEditorTabbedView::FindTab(const CQVEditorView* view) const {
  for (int tab = 0; tab < GetTabCount(); ++tab)
    if (GetTabView(tab) == view) return tab;
  return -1;
}

// AddView builds the view from its class information, without arguments, so the view is told its
// tab view and name here.
CQVEditorView* CQVEditorTabbedView::AddDocumentTab(const wxString& name) {
  const int tab = AddView(wxCLASSINFO(CQVEditorView), MakeTabLabel(name));
  if (tab < 0) return nullptr;
  GetTabControl()->SetSelection(static_cast<size_t>(tab));
  CQVEditorView* view = GetEditorView(tab);
  view->SetTabView(this);
  view->SetDocumentName(name);
  return view;
}

void CQVEditorTabbedView::NewDocument() {
  // The number is used up even when no tab can be made. With 1 and 2 open, closing 2 leaves the
  // count at 3, so the next tab is number 3.
  const wxString name = utl::LoadString(IDS_TAB_UNTITLED) + wxString::Format("%d", untitled_);
  ++untitled_;
  if (CQVEditorView* view = AddDocumentTab(name)) view->GetRichEditCtrl()->SetFocus();
}

void CQVEditorTabbedView::OpenDocument(const wxString& path, const wxString& name) {
  CQVEditorView* view = AddDocumentTab(name);
  if (view == nullptr) return;
  std::error_code error;
  // The box needs an error code; a false answer without one shows nothing here.
  if (!view->OpenFile(this, path, name, &error) && error) {
    ShowFileReadErrorMessage(path, wxString::FromUTF8(error.message()), wxGetTopLevelParent(this));
  }
  view->GetRichEditCtrl()->SetFocus();
}

void CQVEditorTabbedView::OpenDocumentDialog() {
  wxString path;
  if (!g_openDialog(wxGetTopLevelParent(this), path) || path.empty()) return;
  OpenDocument(path, wxFileName(path).GetFullName());
}

void CQVEditorTabbedView::OpenFromBytes(const std::string& bytes, const std::wstring& charset,
                                        const wxString& caption) {
  CQVEditorView* view = AddDocumentTab(caption);
  if (view == nullptr) return;
  view->SetContent(bytes, charset);
  view->GetRichEditCtrl()->SetFocus();
}

void CQVEditorTabbedView::SaveAll() {
  for (int tab = 0; tab < GetTabCount(); ++tab)
    if (CQVEditorView* view = GetEditorView(tab)) view->Save();
}

// Views saved before a Cancel or a failed save stay saved: nothing is rolled back.
bool CQVEditorTabbedView::CloseAll() {
  for (int tab = 0; tab < GetTabCount(); ++tab) {
    CQVEditorView* view = GetEditorView(tab);
    if (view == nullptr || !view->IsModified()) continue;
    switch (AskSaveChanges(view->GetDocumentName(), wxGetTopLevelParent(this))) {
      case IDYES:
        if (!view->Save()) return false;
        break;
      case IDNO:
        break;
      // Any answer but Yes or No keeps the window.
      default:
        return false;
    }
  }
  return true;
}

void CQVEditorTabbedView::ReopenActiveWithEncoding(const std::wstring& charset) {
  if (CQVEditorView* view = GetActiveEditorView()) view->ReinterpretWithEncoding(charset);
}

void CQVEditorTabbedView::SaveActiveWithEncoding(const std::wstring& charset) {
  if (CQVEditorView* view = GetActiveEditorView()) view->SaveWithEncoding(charset);
}

void CQVEditorTabbedView::SaveAllWithEncoding(const std::wstring& charset) {
  for (int tab = 0; tab < GetTabCount(); ++tab)
    if (CQVEditorView* view = GetEditorView(tab)) view->SaveWithEncoding(charset);
}

// The mark goes inside the padding: a modified "index.html" becomes "  * index.html  ". A view
// without a tab here is ignored.
void CQVEditorTabbedView::RefreshTabCaption(CQVEditorView* view, const wxString& name) {
  const int tab = FindTab(view);
  if (tab < 0) return;
  GetTabControl()->SetPageText(static_cast<size_t>(tab),
                               MakeTabLabel(view->IsModified() ? "* " + name : name));
}

void CQVEditorTabbedView::ApplyLineNumbers() {
  CQVEditorHost* host = GetEditorHost();
  const bool shown = host != nullptr && host->GetEditorLineNumbers();
  for (int tab = 0; tab < GetTabCount(); ++tab)
    if (CQVEditorView* view = GetEditorView(tab)) view->SetLineNumbers(shown);
}

void CQVEditorTabbedView::RemoveTab(int tab) {
  if (tab < 0 || tab >= GetTabCount()) return;
  GetTabControl()->DeletePage(static_cast<size_t>(tab));
  if (GetTabCount() == 0) {
    untitled_ = 1;
    // Otherwise the frame's active view could be one that went with its tab.
    if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
  }
}

void CQVEditorTabbedView::CloseTab(int tab) {
  CQVEditorView* view = GetEditorView(tab);
  if (view == nullptr || !view->QueryClose()) return;
  const int active = GetTabControl()->GetSelection();
  RemoveTab(tab);
  // Deleting a page before the active one moves that one down by one: with tab 2 active, closing
  // tab 0 selects 1, and closing tab 3 selects 2. When the active tab itself closes, the choice is
  // left to the tab control.
  if (tab != active && active >= 0 && GetTabCount() > 0) {
    const int keep = active > tab ? active - 1 : active;
    GetTabControl()->SetSelection(static_cast<size_t>(keep));
  }
}
