#pragma once

// The shell's questions and notices: one function per message, so that
// texts, buttons and icons stay the same wherever they are asked.
//
//   if (AskRemoveProject(this) == IDYES) RemoveRow();
//   ShowDuplicateProjectNameMessage(name, dialog);  // "... name "Web" has ..."
//   ShowDistanceMessage(-3);                        // "distance: -3px"
//
// Every box is a modal wxMessageDialog captioned with the program's title
// (string 57344, "Quenvar"). An "owner box" is modal for the window the
// caller gives; a "framework box" for the program's main window, the one
// the shell names with SetMessageBoxMainWindow (none named: the toolkit
// picks the active window). Texts come from the string table; "%1" in a
// text is replaced by the caller's text (every occurrence, once: a "%1" in
// the caller's text stays as it is); an id missing from the table gives an
// empty text. Answers are the standard dialog results below. A box with Yes
// and No but no Cancel that is closed without a choice (Escape, the close
// box) answers IDNO; one with Cancel answers IDCANCEL.
//
// User-interface thread only; each call returns when its box has closed.

#include <wx/string.h>

class wxWindow;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// "Save changes made to %1?": Yes, No, Cancel; question icon; owner box.
int AskSaveChanges(const wxString& documentName, wxWindow* owner);
// "The name of the project cannot be empty.": OK, warning icon, owner box.
void ShowEmptyProjectNameMessage(wxWindow* owner);
// "The project with the name "%1" has been already added.": OK, warning.
void ShowDuplicateProjectNameMessage(const wxString& name, wxWindow* owner);
// "The path of the project cannot be empty.": OK, warning, owner box.
void ShowEmptyProjectPathMessage(wxWindow* owner);
// "The project with the "%1" path has been already added.": OK, warning.
void ShowDuplicateProjectPathMessage(const wxString& path, wxWindow* owner);
// "Do you really want to remove this project?": Yes, No; question icon.
int AskRemoveProject(wxWindow* owner);
// "This format is not supported.": OK, no icon, framework box.
void ShowFormatNotSupportedMessage();
// ""%1" not found.": OK, information icon, framework box.
void ShowNotFoundMessage(const wxString& searchText);
// "Next occurrence of "%1" not found. Continue ...?": Yes, No; information.
int AskContinueFromBeginning(const wxString& searchText);
// "Could not save "%1": <reason>. The file was left as it was.": OK,
// warning icon, owner box (path and reason as given).
void ShowSaveFailedMessage(const wxString& path, const wxString& reason, wxWindow* owner);
// "distance: %dpx" with the distance (a negative one keeps its sign): OK,
// information icon, framework box.
void ShowDistanceMessage(int distance);

// ""%1" could not be read." with the file's path, a blank line and the
// system's reason: OK, error icon, owner box.
void ShowFileReadErrorMessage(const wxString& path, const wxString& reason, wxWindow* owner);
// ""%1" could not be saved." with the path and the reason: OK, error icon.
void ShowFileSaveErrorMessage(const wxString& path, const wxString& reason, wxWindow* owner);
// "The text cannot be written in the charset %1. ...": OK, error icon.
void ShowCharsetErrorMessage(const wxString& charset, wxWindow* owner);
// "The system's browser could not be started to open %1." with the
// address: OK, error icon, owner box.
void ShowBrowserStartFailedMessage(const wxString& address, wxWindow* owner);

// The window framework boxes (and owner boxes given no owner) are modal
// for: the main frame names itself when it is made and null when it goes.
void SetMessageBoxMainWindow(wxWindow* main);

// The text of string id with "%1" replaced by argument.
wxString FormatString1(unsigned int id, const wxString& argument);

// Shows one box with the program's caption: text, wx style flags (wxOK,
// wxYES_NO, wxCANCEL and one wxICON_*), modal for owner (null: the main
// window). The answer as above.
int QVMessageBox(wxWindow* owner, const wxString& text, long style);
