/*
 * Shows the page's style sheets one at a time, as a tree or, in edit mode, as plain text, with a
 * box to choose the sheet. m_sheets holds the listed sheets, while the box's client data,
 * m_pCurrentSheet and the keys of m_editedTexts are plain pointers to them, so a change of the
 * list has to renew or drop those too. In edit mode a timer compares the editor with a baseline
 * and passes changed text to the workspace; leaving the mode rebuilds the sheets from the stored
 * texts. Create has to succeed first, as it makes the bar and the box.
 */
#include "app/webtools/web_tool_css_frame.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <exception>
#include <memory>
#include <system_error>

#include "app/controls/control_ids.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/message_boxes.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tool_bar_resources.h"
#include "app/editor/save_as_request.h"
#include "app/utl/charset_helpers.h"
#include "app/utl/module_text.h"
#include "app/utl/shell_folders.h"
#include "app/utl/string_table.h"
#include "app/webtools/style_sheet_file_name.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_edit_view.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/workspaces/workspace_css.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/css/css_style_sheet.h"
#include "tools/safe_file.h"
#include "tools/utf_conversion.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolCssFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolCssViewFrame, CViewFrameWnd);

namespace {

constexpr int kStyleSheetBoxWidth = 200;
constexpr int kStyleSheetSlot = 0;
constexpr unsigned int kLoadingFailedString = 814;
constexpr unsigned int kCssFilesString = 605;
constexpr unsigned int kAllFilesString = 600;

// The window id of a bar slot's control: window ids stay below 0x8000.
constexpr int CssBarWindowId(int command) {
  // The offset is fixed, so different commands keep different window ids: 0x8123 becomes 0x123.
  return command - 0x8000;
}

void CountCssUse(const char16_t* name) {
  qvengine::get_statistics_value(name)++;
}

}  // namespace

CQVWebToolCssFrame::CQVWebToolCssFrame() : m_editTimer(this, kEditTimerId) {}

CQVWebToolCssFrame::~CQVWebToolCssFrame() {
  m_editTimer.Stop();
}

bool CQVWebToolCssFrame::OnCreateClient() {
  // The editor first, hidden and without the pane's id; then the tree,
  // which holds the pane and is the active view.
  m_pEditView = new CQVWebToolCssEditView;
  if (!m_pEditView->Create(this, AFX_IDW_PANE_FIRST)) {
    m_pEditView = nullptr;
    return false;
  }
  m_pEditView->SetId(0);
  m_pEditView->Hide();
  if (!CreateChildView(wxCLASSINFO(CQVWebToolCssTreeView), false)) return false;
  m_pTreeView = dynamic_cast<CQVWebToolCssTreeView*>(GetChildView());
  return m_pTreeView != nullptr;
}

bool CQVWebToolCssFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  // Both views must exist from here on, because the handlers bound below use them without a check.
  if (m_pTreeView == nullptr || m_pEditView == nullptr) return false;
  m_pToolBar = new CQVToolBar;
  if (!m_pToolBar->CreateForDpi(this, IDR_WEBTOOL_CSS_BAR, IDR_WEBTOOL_CSS_BAR_120, IDR_WEBTOOL_CSS_BAR_LARGE,
                                12, 12))
    return false;
  // As a check item the button can show the mode as pressed, which OnUpdateEditMode keeps up to
  // date.
  if (wxAuiToolBarItem* mode = m_pToolBar->FindTool(ID_WEBTOOL_CSS_EDIT_MODE)) mode->SetKind(wxITEM_CHECK);
  m_pStyleSheetBox = InsertToolBarComboBox(*m_pToolBar, CssBarWindowId(ID_WEBTOOL_CSS_SELECT_DOCUMENT),
                                           wxCB_READONLY, kStyleSheetSlot, kStyleSheetBoxWidth);
  if (m_pStyleSheetBox == nullptr) return false;
  // The command's string has two parts divided by a line break, and the tip is what follows the
  // first one: "Long text\nTip" gives "Tip".
  m_pStyleSheetBox->SetToolTip(utl::LoadString(ID_WEBTOOL_CSS_SELECT_DOCUMENT).AfterFirst('\n'));
  m_pStyleSheetBox->Disable();
  // The editor stays disabled until FillStyleSheets has a sheet to put in it; Clear disables it
  // again.
  m_pEditView->GetRichEditCtrl()->Disable();
  // Realize comes after the box is inserted, so that the bar's layout counts the box's width.
  m_pToolBar->Realize();
  RecalcLayout(true);

  m_pStyleSheetBox->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelectDocument(); });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnEditMode(); }, ID_WEBTOOL_CSS_EDIT_MODE);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnEditUndo(); }, ID_EDIT_UNDO);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnEditRedo(); }, ID_EDIT_REDO);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnFileSaveAs(); }, ID_WEBTOOL_CSS_SAVE_AS);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        if (m_nEditMode != 0) {
          m_pEditView->OnEditFind();
        } else if (m_pTreeView->CanFind()) {
          m_pTreeView->Find();
        }
      },
      ID_EDIT_FIND);
  Bind(wxEVT_UPDATE_UI, &CQVWebToolCssFrame::OnUpdateEditMode, this, ID_WEBTOOL_CSS_EDIT_MODE);
  Bind(wxEVT_UPDATE_UI, &CQVWebToolCssFrame::OnUpdateUndo, this, ID_EDIT_UNDO);
  Bind(wxEVT_UPDATE_UI, &CQVWebToolCssFrame::OnUpdateRedo, this, ID_EDIT_REDO);
  Bind(wxEVT_UPDATE_UI, &CQVWebToolCssFrame::OnUpdateSaveAs, this, ID_WEBTOOL_CSS_SAVE_AS);
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) { event.Enable(m_nEditMode != 0 || m_pTreeView->CanFind()); },
      ID_EDIT_FIND);
  Bind(wxEVT_TIMER, &CQVWebToolCssFrame::OnTimer, this, kEditTimerId);
  return true;
}

void CQVWebToolCssFrame::PlaceWindows() {
  CChildFrameWnd::PlaceWindows();
  wxBoxSizer* sizer = GetFrameSizer();
  // A call before the bar is made does nothing here, and the GetItem test keeps a repeated call
  // from inserting the bar twice.
  if (sizer != nullptr && m_pToolBar != nullptr && sizer->GetItem(m_pToolBar) == nullptr)
    sizer->Insert(0, m_pToolBar, 0, wxEXPAND);
}

void CQVWebToolCssFrame::AttachController(CQVWebToolController* controller) {
  m_pController = controller;
  if (m_pTreeView != nullptr) m_pTreeView->m_pController = controller;
}

// The client data are untyped pointers, which wxWidgets does not free, so clearing the box leaves
// the sheets to m_sheets.
void CQVWebToolCssFrame::EmptyBox() {
  m_pStyleSheetBox->Disable();
  m_pStyleSheetBox->Clear();
}

// Adds to m_sheets and the box in step and selects the entry whose pointer equals select, if one
// is listed. Without a controller nothing is added and the result is still true; false comes only
// from an exception, which can leave part of the sheets listed. Callers empty both lists
// beforehand.
bool CQVWebToolCssFrame::ListStyleSheets(css::CssStyleSheet* select) {
  if (m_pController == nullptr) return true;
  try {
    css::CssStyleSheetList sheets = m_pController->GetBackgroundBrowser().GetStyleSheets();
    for (const auto& sheet : sheets) {
      if (!sheet) continue;
      m_sheets.push_back(sheet);
      const int index = m_pStyleSheetBox->Append(utl::ToWxString(sheet->title()));
      // The index is the one Append returned; a count of the loop's rounds would be off after a
      // skipped null sheet.
      m_pStyleSheetBox->SetClientData(static_cast<unsigned int>(index), sheet.get());
      if (sheet.get() == select) m_pStyleSheetBox->SetSelection(index);
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Starts over for a newly built page: stored edits are dropped and the first sheet is shown,
// whereas RefillStyleSheets keeps the choice and the edits of sheets still listed.
void CQVWebToolCssFrame::FillStyleSheets() {
  if (m_pStyleSheetBox == nullptr) return;
  m_editedTexts.clear();
  EmptyBox();
  css::CssStyleSheetList keep;
  // The old sheets stay alive in keep until the method returns, since m_pCurrentSheet still points
  // to one of them until the new choice is made.
  keep.swap(m_sheets);
  if (!ListStyleSheets(nullptr)) {
    // A listing broken off by an exception is thrown away whole, so the box does not offer part of
    // a page as if it were complete.
    m_pStyleSheetBox->Clear();
    m_sheets.clear();
  }
  if (m_pStyleSheetBox->GetCount() > 0) {
    m_pStyleSheetBox->SetSelection(0);
    m_pStyleSheetBox->Enable();
    m_pEditView->GetRichEditCtrl()->Enable();
    ShowSelectedStyleSheet();
  } else {
    m_pCurrentSheet = nullptr;
    m_pTreeView->ShowText(utl::LoadString(kLoadingFailedString));
  }
}

void CQVWebToolCssFrame::RefillStyleSheets() {
  if (m_pStyleSheetBox == nullptr) return;
  EmptyBox();
  css::CssStyleSheetList keep;
  // ListStyleSheets finds the old choice by comparing addresses. Holding the old sheets in keep
  // prevents a new sheet from being created at a freed address and mistaken for the chosen one.
  keep.swap(m_sheets);
  ListStyleSheets(m_pCurrentSheet);
  if (m_pStyleSheetBox->GetCount() == 0) return;
  // A chosen sheet that is no longer listed gives way to the first one.
  if (m_pStyleSheetBox->GetSelection() == wxNOT_FOUND) m_pStyleSheetBox->SetSelection(0);
  m_pStyleSheetBox->Enable();
  m_pCurrentSheet =
      static_cast<css::CssStyleSheet*>(m_pStyleSheetBox->GetClientData(m_pStyleSheetBox->GetSelection()));
  // Texts edited for sheets no longer listed would point at nothing.
  for (auto it = m_editedTexts.begin(); it != m_editedTexts.end();) {
    bool listed = false;
    for (const auto& sheet : m_sheets) listed = listed || sheet.get() == it->first;
    it = listed ? std::next(it) : m_editedTexts.erase(it);
  }
  // Only the tree is filled again; in edit mode the editor keeps its text, so a refill does not
  // overwrite typing.
  m_pTreeView->ShowStyleSheet(m_pCurrentSheet);
}

void CQVWebToolCssFrame::Clear() {
  if (m_pStyleSheetBox == nullptr) return;
  m_pCurrentSheet = nullptr;
  m_editedTexts.clear();
  EmptyBox();
  m_pTreeView->ShowLoading();
  // Released only after the current pointer, the edited texts and the box have let go of the
  // sheets and the tree has gone over to its loading state.
  m_sheets.clear();
  m_pEditView->LoadText(wxString());
  // The emptied text becomes the baseline, so a timer tick in edit mode does not take the clearing
  // for an edit.
  TakeBaseline();
  m_pEditView->GetRichEditCtrl()->Disable();
}

void CQVWebToolCssFrame::ResetForText() {
  if (m_pStyleSheetBox == nullptr) return;
  Clear();
  m_pTreeView->ResetForText();
}

void CQVWebToolCssFrame::ShowSelectedStyleSheet() {
  const int selected = m_pStyleSheetBox->GetSelection();
  if (selected == wxNOT_FOUND) return;
  m_pCurrentSheet = static_cast<css::CssStyleSheet*>(m_pStyleSheetBox->GetClientData(selected));
  if (m_nEditMode != 0) {
    // A text stored for this sheet goes before the sheet's own content, which does not contain the
    // edit until edit mode ends.
    const auto edited = m_editedTexts.find(m_pCurrentSheet);
    if (edited != m_editedTexts.end()) {
      m_pEditView->LoadTextBytes(*edited->second);
    } else {
      m_pEditView->LoadText(utl::ToWxString(m_pCurrentSheet->content_as_string(true)));
    }
    TakeBaseline();
    CountCssUse(u"webtool_css_edit_mode_n");
  } else {
    m_pTreeView->ShowStyleSheet(m_pCurrentSheet);
    CountCssUse(u"webtool_css_standard_mode_n");
  }
}

void CQVWebToolCssFrame::RebuildTree() {
  if (m_pTreeView != nullptr && m_pCurrentSheet != nullptr) m_pTreeView->ShowStyleSheet(m_pCurrentSheet);
}

void CQVWebToolCssFrame::SelectStyleSheet(css::CssStyleSheet* sheet) {
  if (m_pStyleSheetBox == nullptr || sheet == nullptr) return;
  for (unsigned int i = 0; i < m_pStyleSheetBox->GetCount(); ++i) {
    if (m_pStyleSheetBox->GetClientData(i) == sheet) {
      m_pStyleSheetBox->SetSelection(static_cast<int>(i));
      // Setting the selection from code sends no combo box event, so the sheet has to be shown
      // explicitly.
      ShowSelectedStyleSheet();
      return;
    }
  }
}

void CQVWebToolCssFrame::OnSelectDocument() {
  ShowSelectedStyleSheet();
  // The focus leaves the box, so that the next keys go to the tree or the editor instead of
  // changing the selection.
  if (CView* view = GetActiveView()) view->SetFocus();
}

void CQVWebToolCssFrame::OnEditMode() {
  if (m_nEditMode == 0) {
    // An edit open in the tree is ended first, because the editor's text is taken from the sheet
    // just below.
    m_pTreeView->CommitEdit();
    m_nEditMode = 1;
    if (m_pCurrentSheet != nullptr) {
      m_pEditView->LoadText(utl::ToWxString(m_pCurrentSheet->content_as_string(true)));
      TakeBaseline();
    }
    // The timer runs only while edit mode is on; its ticks lead to ApplyEditedText.
    m_editTimer.Start(kEditPeriodMs);
    CountCssUse(u"webtool_css_edit_mode_n");
    SwitchView(m_pTreeView, m_pEditView, this);
  } else {
    m_editTimer.Stop();
    m_nEditMode = 0;
    CommitEditedStyleSheets(false);
    CountCssUse(u"webtool_css_standard_mode_n");
    SwitchView(m_pEditView, m_pTreeView, this);
  }
}

void CQVWebToolCssFrame::OnTimer(wxTimerEvent& event) {
  if (event.GetId() != kEditTimerId) {
    event.Skip();
    return;
  }
  ApplyEditedText();
}

// Copies the editor's bytes, because the view from GetTextBytes is valid only until the text next
// changes, and notes the change count that goes with them. It has to follow each load, or the
// loaded text would look like an edit.
void CQVWebToolCssFrame::TakeBaseline() {
  m_pBaseline = std::make_shared<const std::string>(m_pEditView->GetTextBytes());
  m_nBaselineChange = m_pEditView->GetChangeCount();
}

// Tests the change count first, so that a tick without typing compares no text. If the baseline
// has count 7 and a letter is typed and undone before the next tick, the count is 9: the texts are
// compared, found equal, and nothing is sent.
void CQVWebToolCssFrame::ApplyEditedText() {
  if (m_pCurrentSheet == nullptr || m_nEditMode == 0) return;
  const unsigned long change = m_pEditView->GetChangeCount();
  if (change == m_nBaselineChange) return;
  // Noted even if the texts turn out equal, so that the next tick does not compare them again.
  m_nBaselineChange = change;
  // Changed and changed back (typed, then undone) is no change.
  const std::string_view text = m_pEditView->GetTextBytes();
  if (m_pBaseline && text == *m_pBaseline) return;
  m_pBaseline = std::make_shared<const std::string>(text);
  // The map and the baseline share one constant string; a later edit puts a new string in place of
  // it instead of changing it.
  m_editedTexts[m_pCurrentSheet] = m_pBaseline;
  // The workspace gets the text at once, while the sheet object itself is rebuilt only in
  // CommitEditedStyleSheets.
  UpdateWorkspaceStyleSheet(m_pCurrentSheet->address(), *m_pBaseline);
}

void CQVWebToolCssFrame::CommitEditedStyleSheets(bool noRefill) {
  if (m_pCurrentSheet == nullptr) return;
  // With no stored text there is nothing to rebuild, and the sheets are just listed again unless
  // noRefill forbids it.
  if (m_editedTexts.empty()) {
    if (!noRefill) RefillStyleSheets();
    return;
  }
  // The tree is cleared before the rebuild, because it shows contents of the sheets that the
  // rebuild replaces.
  m_pTreeView->ClearTree();
  if (m_pController != nullptr) {
    // One guard spans the whole loop, so the CSS model stays locked until the last edited sheet is
    // rebuilt.
    std::unique_ptr<css::CssModelGuard> guard = m_pController->GetBackgroundBrowser().LockCssModel();
    for (const auto& [sheet, text] : m_editedTexts)
      sheet->rebuild_from_text(tools::windows::utf8_to_utf16(*text));
  }
  m_editedTexts.clear();
}

void CQVWebToolCssFrame::OnEditUndo() {
  if (m_nEditMode != 0) {
    m_pEditView->GetRichEditCtrl()->Undo();
  } else {
    UndoTree();
  }
}

void CQVWebToolCssFrame::OnEditRedo() {
  if (m_nEditMode != 0) {
    m_pEditView->GetRichEditCtrl()->Redo();
  } else {
    RedoTree();
  }
}

void CQVWebToolCssFrame::UndoTree() {
  if (m_pTreeView != nullptr) m_pTreeView->Undo();
}

void CQVWebToolCssFrame::RedoTree() {
  if (m_pTreeView != nullptr) m_pTreeView->Redo();
}

void CQVWebToolCssFrame::OnUpdateEditMode(wxUpdateUIEvent& event) {
  event.Enable(true);
  event.Check(m_nEditMode != 0);
}

void CQVWebToolCssFrame::OnUpdateUndo(wxUpdateUIEvent& event) {
  event.Enable(m_nEditMode != 0 ? m_pEditView->GetRichEditCtrl()->CanUndo() : m_pTreeView->CanUndo());
}

void CQVWebToolCssFrame::OnUpdateRedo(wxUpdateUIEvent& event) {
  event.Enable(m_nEditMode != 0 ? m_pEditView->GetRichEditCtrl()->CanRedo() : m_pTreeView->CanRedo());
}

void CQVWebToolCssFrame::OnUpdateSaveAs(wxUpdateUIEvent& event) {
  event.Enable(m_pCurrentSheet != nullptr);
}

wxString CQVWebToolCssFrame::ProposedFileName() const {
  if (m_pCurrentSheet == nullptr) return wxString();
  const css::CssStyleSheetAddress& address = m_pCurrentSheet->address();
  const wxString uri = utl::ToWxString(address.stylesheet_uri());
  // Style blocks of one page share the page's address, so the block's index is needed to tell
  // their file names apart.
  return address.is_inline_page_style() ? StyleBlockFileName(uri, address.inline_page_style_index())
                                        : StyleSheetFileName(uri);
}

// In edit mode the editor is read directly, so typing that no tick has picked up yet is included.
// Otherwise m_pCurrentSheet is used unchecked, and the caller must make sure that it is not null.
wxString CQVWebToolCssFrame::TextToSave() const {
  if (m_nEditMode != 0) return m_pEditView->GetText();
  return utl::ToWxString(m_pCurrentSheet->content_as_string(true));
}

bool CQVWebToolCssFrame::SaveStyleSheetAs(const wxString& path, wxString& error) {
  if (m_pCurrentSheet == nullptr) {
    error = "no style sheet is shown";
    return false;
  }
  CountCssUse(u"webtool_css_save_as_n");
  const wxString text = TextToSave();
  std::string bytes;
  // An empty text is written as an empty file; only for other texts does an empty result mean that
  // the charset could not take them.
  if (!text.empty()) {
    bytes = utl::EncodeText(
        text, std::u16string(m_pCurrentSheet->charset().begin(), m_pCurrentSheet->charset().end()));
    if (bytes.empty()) {
      error = "the text cannot be written in the charset " + utl::ToWxString(m_pCurrentSheet->charset());
      return false;
    }
  }
  std::error_code failure;
  if (!tools::replace_user_file_contents(std::string(path.utf8_str()), bytes.data(), bytes.size(), failure)) {
    error = wxString::FromUTF8(failure.message());
    return false;
  }
  // Remembered only after a successful write, so a failed save does not change the folder the next
  // dialog opens in.
  m_strLastSavedPath = path;
  return true;
}

wxString CQVWebToolCssFrame::SaveAsDialogFolder() const {
  return SaveAsFolder(m_strLastSavedPath, wxGetHomeDir());
}

void CQVWebToolCssFrame::OnFileSaveAs() {
  if (m_pCurrentSheet == nullptr) return;
  const wxString filter = utl::LoadString(kCssFilesString) + " (*.css)|*.css|" +
                          utl::LoadString(kAllFilesString) + " (*.*)|*.*||";
  wxFileDialog dialog(this, wxFileSelectorPromptStr, SaveAsDialogFolder(), ProposedFileName(),
                      utl::FileDialogWildcard(filter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return;
  wxString path = dialog.GetPath();
  // Only the last part of the path is searched for a dot, so folder names do not count:
  // "/a.b/main" becomes "/a.b/main.css", while "/a.b/main.txt" stays as it is.
  const wxString leaf = path.AfterLast('/');
  if (leaf.Find('.') == wxNOT_FOUND) path += ".css";
  wxString error;
  if (!SaveStyleSheetAs(path, error)) ShowSaveFailedMessage(path, error, this);
}
