/*
 * Hosts a text editor that fills the view, and brings keys, menu commands and the find dialog to
 * it. Create must succeed before other methods are used, since edit_ is null until then. Keys are
 * caught on the editor in OnKeyDown, while menu commands reach OnEditCommand on the view; Ctrl+F
 * is sent as a menu command, so the dialog is opened in one place. The dialog and FindNext share
 * findData_, which holds the text and flags of the search.
 */
#include "app/controls/ex_rich_edit_view.h"

#include <wx/sizer.h>

#include "app/controls/context_menu_place.h"
#include "app/controls/control_ids.h"
#include "app/controls/edit_context_menu.h"
#include "app/controls/frame_wnd.h"
#include "app/controls/gdi_helpers.h"

wxIMPLEMENT_DYNAMIC_CLASS(CExRichEditView, CView);

CExRichEditView::CExRichEditView() : findData_(wxFR_DOWN) {}

CExRichEditView::~CExRichEditView() {
  if (findDialog_ != nullptr) findDialog_->Destroy();
}

bool CExRichEditView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                             long style, const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style, name)) return false;
  edit_ = new wxStyledTextCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
  edit_->SetLexer(wxSTC_LEX_NULL);
  edit_->StyleSetFont(wxSTC_STYLE_DEFAULT, MakePointFont(90, "Courier New"));
  // This copies the default style to all the others, so the font has to be set before it.
  edit_->StyleClearAll();
  for (int margin = 0; margin < 5; ++margin) edit_->SetMarginWidth(margin, 0);
  edit_->SetWrapMode(wxSTC_WRAP_NONE);
  edit_->SetUseHorizontalScrollBar(true);
  edit_->SetUseVerticalScrollBar(true);
  // The selection stays visible when the keyboard is elsewhere.
  edit_->HideSelection(false);
  // The program's own edit menu takes the place of the editor's.
  edit_->UsePopUp(wxSTC_POPUP_NEVER);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(edit_, 1, wxEXPAND);
  SetSizer(sizer);

  // Nothing of the view but its editor takes typing: the keyboard given to
  // the view (a dialog closing gives it back to its owner, a frame to its
  // active view) goes on to the editor.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    edit_->SetFocus();
  });
  // Handlers bound on the editor run before its own, so each must skip an event that the editor
  // should still handle.
  edit_->Bind(wxEVT_KEY_DOWN, &CExRichEditView::OnKeyDown, this);
  edit_->Bind(wxEVT_RIGHT_UP, &CExRichEditView::OnRightUp, this);
  edit_->Bind(wxEVT_CONTEXT_MENU, &CExRichEditView::OnContextMenu, this);
  for (int command : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_FIND})
    Bind(wxEVT_MENU, &CExRichEditView::OnEditCommand, this, command);
  return true;
}

void CExRichEditView::OnFindNextKey() {}

// A handled key returns without Skip, or the editor's own key binding would act a second time,
// pasting twice for Ctrl+V. Shift is not tested, so Ctrl+Shift+Z undoes as well.
void CExRichEditView::OnKeyDown(wxKeyEvent& event) {
  const bool ctrl = event.ControlDown();
  const int key = event.GetKeyCode();
  auto command = [this](int id) {
    wxCommandEvent find(wxEVT_MENU, id);
    find.SetEventObject(edit_);
    // No handler is bound on the editor for this here, so the command travels up from it to the
    // view's OnEditCommand.
    edit_->GetEventHandler()->ProcessEvent(find);
  };
  // Ctrl with Alt is left to the editor, because AltGr arrives as that pair on Windows and types
  // characters on many keyboards.
  if (ctrl && !event.AltDown()) {
    switch (key) {
      case 'C':
        edit_->Copy();
        return;
      case 'F':
        command(ID_EDIT_FIND);
        return;
      case 'V':
        edit_->Paste();
        return;
      case 'X':
        edit_->Cut();
        return;
      case 'Y':
        edit_->Redo();
        return;
      case 'Z':
        edit_->Undo();
        return;
      default:
        break;
    }
  } else if (!ctrl) {
    if (key == WXK_ESCAPE) return;
    if (key == WXK_F3) {
      OnFindNextKey();
      return;
    }
  }
  event.Skip();
}

void CExRichEditView::OnRightUp(wxMouseEvent& event) {
  event.Skip();
  if (!wxRect(edit_->GetClientSize()).Contains(event.GetPosition())) return;
  ShowContextMenu(edit_->ClientToScreen(event.GetPosition()));
}

void CExRichEditView::OnContextMenu(wxContextMenuEvent& event) {
  // A real position means a mouse click, whose menu OnRightUp shows; showing one here too would
  // give two.
  if (event.GetPosition() != wxDefaultPosition) {
    event.Skip();
    return;
  }
  // Scrolling comes first, since the caret's screen place is read after it. The caret is passed on
  // as a rectangle one pixel wide and one line high.
  edit_->EnsureCaretVisible();
  const int position = edit_->GetCurrentPos();
  const wxRect caret(edit_->ClientToScreen(edit_->PointFromPosition(position)),
                     wxSize(1, edit_->TextHeight(edit_->LineFromPosition(position))));
  const wxRect view(edit_->ClientToScreen(wxPoint()), edit_->GetClientSize());
  ShowContextMenu(PlaceContextMenu(wxDefaultPosition, caret, view).at);
}

void CExRichEditView::ShowContextMenu(const wxPoint& screen) {
  CFrameWnd* frame = GetParentFrame();
  ShowEditContextMenu(frame != nullptr ? frame->GetFrameWindow() : wxGetTopLevelParent(this), screen.x,
                      screen.y);
}

void CExRichEditView::OnEditCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_EDIT_UNDO:
      edit_->Undo();
      break;
    case ID_EDIT_REDO:
      edit_->Redo();
      break;
    case ID_EDIT_CUT:
      edit_->Cut();
      break;
    case ID_EDIT_COPY:
      edit_->Copy();
      break;
    case ID_EDIT_PASTE:
      edit_->Paste();
      break;
    case ID_EDIT_FIND:
      // Only one dialog is open at a time. The selection becomes the search text when the dialog
      // is made; asking again just raises the open one with its text kept.
      if (findDialog_ == nullptr) {
        findData_.SetFindString(edit_->GetSelectedText());
        findDialog_ = new wxFindReplaceDialog(this, &findData_, "Find", wxFR_NOUPDOWN);
        findDialog_->Bind(wxEVT_FIND, &CExRichEditView::OnFindDialog, this);
        findDialog_->Bind(wxEVT_FIND_NEXT, &CExRichEditView::OnFindDialog, this);
        findDialog_->Bind(wxEVT_FIND_CLOSE, &CExRichEditView::OnFindDialog, this);
      }
      findDialog_->Show();
      findDialog_->Raise();
      break;
    default:
      event.Skip();
  }
}

void CExRichEditView::OnFindDialog(wxFindDialogEvent& event) {
  if (event.GetEventType() == wxEVT_FIND_CLOSE) {
    findDialog_->Destroy();
    // Cleared so that the next find command makes a new dialog; findData_ keeps its flags for it.
    findDialog_ = nullptr;
    return;
  }
  FindNext();
}

bool CExRichEditView::FindNext() {
  const wxString text = findData_.GetFindString();
  if (text.empty()) return false;
  int flags = 0;
  if (findData_.GetFlags() & wxFR_MATCHCASE) flags |= wxSTC_FIND_MATCHCASE;
  if (findData_.GetFlags() & wxFR_WHOLEWORD) flags |= wxSTC_FIND_WHOLEWORD;
  int found = edit_->FindText(edit_->GetSelectionEnd(), edit_->GetLength(), text, flags);
  // The second search covers the whole text, the current selection included, so a sole match that
  // is already selected is found again and the result is true.
  if (found < 0) found = edit_->FindText(0, edit_->GetLength(), text, flags);
  if (found < 0) return false;
  // Editor positions count UTF-8 bytes while the text's length counts characters. For "né" found
  // at 10, two characters on is position 13, not 12.
  const int end = edit_->PositionRelative(found, static_cast<int>(text.length()));
  edit_->SetSelection(found, end >= found ? end : found + static_cast<int>(text.length()));
  edit_->EnsureCaretVisible();
  return true;
}
