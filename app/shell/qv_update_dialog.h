#pragma once

// The question that offers a newer build: caption "New Version", the
// program's icon, the message in a read-only edit the mouse cannot reach,
// and the buttons Yes, Later and No.
//
//   switch (AskDownloadNewVersion(frame, "1.3.2")) { case kUpdateYes: ... }
//
// User-interface thread only.

#include <wx/dialog.h>

class CStaticEdit;

// The dialog's answers: each button ends the modal loop with its own id;
// the close box and Escape end it with kUpdateClosed.
constexpr int kUpdateClosed = 2;
constexpr int kUpdateYes = 6;
constexpr int kUpdateNo = 7;
constexpr int kUpdateLater = 1003;
constexpr int IDC_UPDATE_MESSAGE = 1200;

class CQVUpdateDialog : public wxDialog {
 public:
  CQVUpdateDialog(wxWindow* parent, const wxString& message);
  ~CQVUpdateDialog() override;

  CStaticEdit* GetMessageEdit() const { return edit_; }

 private:
  void OnButton(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);

  CStaticEdit* edit_ = nullptr;
  wxString message_;
};

// String 802 with the version for "%1".
wxString UpdateQuestionText(const wxString& version);

// Runs CQVUpdateDialog modally with string 802 formatted with the version
// (for "%1") and returns its answer: kUpdateYes, kUpdateLater, kUpdateNo or kUpdateClosed.
int AskDownloadNewVersion(wxWindow* parent, const wxString& version);
