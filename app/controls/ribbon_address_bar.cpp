/*
 * Wraps an editable combo in a window that keeps a committed copy of its text and sends a command
 * when an address is entered. The field calls OnEditReturn, which commits the text, sends the
 * command, closes the list and queues the return of the keyboard focus. Typing alone leaves
 * editText_ as it was until a commit. Creating the field can fail, so edit_ is tested for null
 * before use.
 */
#include "app/controls/ribbon_address_bar.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "app/utl/private_message.h"

CRibbonAddressBar::CRibbonAddressBar(wxWindow* parent, int commandId, int width)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL),
      commandId_(commandId),
      width_(width) {
  // Draws nothing of its own: what lies under it shows, and the field
  // draws itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Must precede SetWidth, which takes the height from the field. Called from the constructor,
  // this runs this class's CreateEdit even when a derived class overrides it.
  edit_ = CreateEdit(0);
  Bind(wxEVT_PAINT, &CRibbonAddressBar::OnPaint, this);
  Bind(wxEVT_SIZE, &CRibbonAddressBar::OnSize, this);
  SetWidth(width);
}

CRibbonAddressBar::~CRibbonAddressBar() = default;

CRibbonAddressBarEditCtrl* CRibbonAddressBar::CreateEdit(long style) {
  auto* edit = new CRibbonAddressBarEditCtrl(this);
  if (!edit->Create(this, wxID_ANY, style)) {
    delete edit;
    return nullptr;
  }
  return edit;
}

void CRibbonAddressBar::SetEditText(const wxString& text) {
  editText_ = text;
  // ChangeValue, unlike SetValue, sends no text event.
  if (edit_ != nullptr) edit_->ChangeValue(text);
}

void CRibbonAddressBar::CommitEditText() {
  if (edit_ != nullptr) editText_ = edit_->GetValue();
}

void CRibbonAddressBar::FocusEdit() {
  if (edit_ == nullptr) return;
  edit_->SetFocus();
  edit_->SelectAll();
}

void CRibbonAddressBar::NotifyCommand() {
  wxCommandEvent command(wxEVT_MENU, commandId_);
  command.SetEventObject(this);
  command.SetString(editText_);
  // The handlers run before this returns. They get the committed text, which may differ from what
  // the field shows.
  ProcessWindowEvent(command);
}

void CRibbonAddressBar::OnEditReturn() {
  // The commit comes first because NotifyCommand sends editText_, not the field's text.
  CommitEditText();
  NotifyCommand();
  if (edit_ == nullptr) return;
  // An address bar's list is closed once an address is opened.
  edit_->CloseList();
  // Handled after the messages the command queued, and dropped with this
  // element if it goes first.
  CallAfter([this] {
    if (edit_ != nullptr) edit_->ReturnFocus();
  });
  utl::HandlePostedSoon();
}

void CRibbonAddressBar::SetDrawn(bool drawn) {
  drawn_ = drawn;
  Refresh();
}

void CRibbonAddressBar::ShowEdit() {
  if (edit_ != nullptr) edit_->Show();
}

void CRibbonAddressBar::SetWidth(int width) {
  width_ = width;
  const int height = edit_ != nullptr ? edit_->GetBestSize().GetHeight() : GetCharHeight() + 8;
  SetMinSize(wxSize(width_, height));
  SetSize(wxSize(width_, height));
  LayoutEdit();
  // A sizer takes up a changed minimum size only when it lays out again, so the parent is asked to
  // do that now.
  if (GetContainingSizer() != nullptr && GetParent() != nullptr) GetParent()->Layout();
}

int CRibbonAddressBar::AddItem(const wxString& text) {
  return edit_ != nullptr ? edit_->Append(text) : wxNOT_FOUND;
}

unsigned int CRibbonAddressBar::GetCount() const {
  return edit_ != nullptr ? edit_->GetCount() : 0;
}

wxString CRibbonAddressBar::GetItem(unsigned int index) const {
  return edit_ != nullptr && index < edit_->GetCount() ? edit_->GetString(index) : wxString();
}

int CRibbonAddressBar::FindItem(const wxString& text) const {
  // The second argument makes the comparison case-sensitive.
  return edit_ != nullptr ? edit_->FindString(text, true) : wxNOT_FOUND;
}

void CRibbonAddressBar::DeleteItem(unsigned int index) {
  if (edit_ != nullptr && index < edit_->GetCount()) edit_->Delete(index);
}

void CRibbonAddressBar::RemoveAllItems() {
  if (edit_ == nullptr) return;
  // Clear() would empty the field too; the typed text stays.
  const wxString text = edit_->GetValue();
  edit_->Clear();
  edit_->ChangeValue(text);
}

// Edits the list in place. From A, B, C to D, A, B: A is still wanted, so D is inserted before it;
// A and B then match, and the surplus C is deleted from the end.
void CRibbonAddressBar::SetItems(const std::vector<wxString>& texts) {
  if (edit_ == nullptr) return;
  const wxString text = edit_->GetValue();
  std::size_t i = 0;
  // The rows before i already equal texts. Each pass advances i or deletes a row, so the loop
  // ends.
  while (i < texts.size()) {
    const unsigned int count = edit_->GetCount();
    if (i < count && edit_->GetString(i) == texts[i]) {
      ++i;
    } else if (i < count && std::find(texts.begin() + i, texts.end(), edit_->GetString(i)) == texts.end()) {
      // Wanted nowhere from here on: it goes, and the same place is looked at again.
      edit_->Delete(i);
    } else {
      edit_->Insert(texts[i], i);
      ++i;
    }
  }
  while (edit_->GetCount() > texts.size()) edit_->Delete(edit_->GetCount() - 1);
  if (edit_->GetValue() != text) edit_->ChangeValue(text);
}

void CRibbonAddressBar::SetKeyHook(CRibbonAddressBarEditCtrl::KeyHook hook) {
  if (edit_ != nullptr) edit_->SetKeyHook(std::move(hook));
}

void CRibbonAddressBar::OnPaint(wxPaintEvent&) {
  // Needed though nothing is drawn: on Windows the paint DC marks the area as painted, and without
  // it paint events would keep coming.
  wxPaintDC dc(this);
  // Not drawn: the room stays empty and the field goes with this paint.
  if (!drawn_ && edit_ != nullptr && edit_->IsShown()) edit_->Hide();
}

void CRibbonAddressBar::OnSize(wxSizeEvent& event) {
  event.Skip();
  LayoutEdit();
}

void CRibbonAddressBar::LayoutEdit() {
  if (edit_ == nullptr) return;
  const wxSize size = GetClientSize();
  // Centres the field vertically without letting it outgrow the element: with a best height of 24,
  // a client height of 30 puts it at y 3, and one of 20 cuts it to 20 at y 0.
  const int height = std::min(size.GetHeight(), edit_->GetBestSize().GetHeight());
  edit_->SetSize(0, (size.GetHeight() - height) / 2, size.GetWidth(), height);
}
