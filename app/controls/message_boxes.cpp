/*
 * Builds the shell's message boxes. Each question or notice picks its text, buttons and icon and
 * passes them to QVMessageBox, which runs the modal dialog and turns the wx result into an IDOK,
 * IDCANCEL, IDYES or IDNO answer. FormatString1 fills in the texts that name something. A box
 * without an owner falls back to the window last given to SetMessageBoxMainWindow, so that call
 * should come before such boxes.
 */
#include "app/controls/message_boxes.h"

#include <wx/msgdlg.h>

#include "app/utl/string_table.h"

namespace {

constexpr unsigned int IDS_APP_TITLE = 57344;

// Returns a reference, so the setter and the readers share one pointer; it is not owned and must
// be reset before the window is destroyed.
wxWindow*& MainWindow() {
  static wxWindow* main = nullptr;
  return main;
}

}  // namespace

void SetMessageBoxMainWindow(wxWindow* main) {
  MainWindow() = main;
}

wxString FormatString1(unsigned int id, const wxString& argument) {
  const wxString format = utl::LoadString(id);
  wxString text;
  size_t from = 0;
  // Searches the format, not the result, so a "%1" inside argument is left alone. With "Save
  // changes made to %1?" the mark is at 21, from becomes 23 and the tail "?" is added after the
  // loop.
  for (size_t at = format.find("%1"); at != wxString::npos; at = format.find("%1", from)) {
    text += format.substr(from, at - from);
    text += argument;
    from = at + 2;
  }
  text += format.substr(from);
  return text;
}

int QVMessageBox(wxWindow* owner, const wxString& text, long style) {
  wxMessageDialog box(owner != nullptr ? owner : MainWindow(), text, utl::LoadString(IDS_APP_TITLE), style);
  // wxID_CANCEL has no case of its own: it falls to the default, where the style decides the
  // answer.
  switch (box.ShowModal()) {
    case wxID_OK:
      return IDOK;
    case wxID_YES:
      return IDYES;
    case wxID_NO:
      return IDNO;
    default:
      // Closed without a choice: Cancel where the box offers it, else No
      // for a question and OK for a notice.
      if (style & wxCANCEL) return IDCANCEL;
      return (style & wxYES_NO) ? IDNO : IDOK;
  }
}

int AskSaveChanges(const wxString& documentName, wxWindow* owner) {
  return QVMessageBox(owner, FormatString1(800, documentName), wxYES_NO | wxCANCEL | wxICON_QUESTION);
}

void ShowEmptyProjectNameMessage(wxWindow* owner) {
  QVMessageBox(owner, utl::LoadString(804), wxOK | wxICON_WARNING);
}

void ShowDuplicateProjectNameMessage(const wxString& name, wxWindow* owner) {
  QVMessageBox(owner, FormatString1(805, name), wxOK | wxICON_WARNING);
}

void ShowEmptyProjectPathMessage(wxWindow* owner) {
  QVMessageBox(owner, utl::LoadString(806), wxOK | wxICON_WARNING);
}

void ShowDuplicateProjectPathMessage(const wxString& path, wxWindow* owner) {
  QVMessageBox(owner, FormatString1(808, path), wxOK | wxICON_WARNING);
}

void ShowFileReadErrorMessage(const wxString& path, const wxString& reason, wxWindow* owner) {
  QVMessageBox(owner, FormatString1(819, path) + "\n\n" + reason, wxOK | wxICON_ERROR);
}

void ShowFileSaveErrorMessage(const wxString& path, const wxString& reason, wxWindow* owner) {
  QVMessageBox(owner, FormatString1(820, path) + "\n\n" + reason, wxOK | wxICON_ERROR);
}

void ShowCharsetErrorMessage(const wxString& charset, wxWindow* owner) {
  QVMessageBox(owner, FormatString1(821, charset), wxOK | wxICON_ERROR);
}

void ShowBrowserStartFailedMessage(const wxString& address, wxWindow* owner) {
  QVMessageBox(owner, FormatString1(822, address), wxOK | wxICON_ERROR);
}

int AskRemoveProject(wxWindow* owner) {
  // Without a Cancel button, closing the box answers IDNO, so testing for IDYES treats it as a
  // refusal.
  return QVMessageBox(owner, utl::LoadString(809), wxYES_NO | wxICON_QUESTION);
}

void ShowFormatNotSupportedMessage() {
  // wxICON_NONE is given because wx would otherwise choose an icon from the buttons.
  QVMessageBox(nullptr, utl::LoadString(812), wxOK | wxICON_NONE);
}

void ShowNotFoundMessage(const wxString& searchText) {
  QVMessageBox(nullptr, FormatString1(817, searchText), wxOK | wxICON_INFORMATION);
}

int AskContinueFromBeginning(const wxString& searchText) {
  return QVMessageBox(nullptr, FormatString1(818, searchText), wxYES_NO | wxICON_INFORMATION);
}

void ShowSaveFailedMessage(const wxString& path, const wxString& reason, wxWindow* owner) {
  // The sentence goes on after reason, so reason should come without a full stop of its own.
  QVMessageBox(owner, "Could not save \"" + path + "\": " + reason + ". The file was left as it was.",
               wxOK | wxICON_WARNING);
}

void ShowDistanceMessage(int distance) {
  QVMessageBox(nullptr, wxString::Format("distance: %dpx", distance), wxOK | wxICON_INFORMATION);
}
