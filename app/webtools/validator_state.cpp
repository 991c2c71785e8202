/*
 * Drives the tab's windows through one validation and words its outcome. ShowRunning opens a run,
 * and ShowResults, ShowFailure or ShowIdle closes it; both ends go through the same helpers for
 * the editor, the error frame and the summary. The run's state is the busy flag plus a note of
 * whether the editor had the keyboard, so an opening call needs a closing one, or CanStart keeps
 * answering no. Windows are held weakly and looked up at each use.
 */
#include "app/webtools/validator_state.h"

#include <wx/stc/stc.h>

#include "app/utl/private_message.h"
#include "app/utl/string_table.h"
#include "app/webtools/validator_request.h"
#include "app/webtools/web_tool_validator_edit_frame.h"
#include "app/webtools/web_tool_validator_edit_view.h"
#include "app/webtools/web_tool_validator_error_frame.h"
#include "app/webtools/web_tool_validator_error_view.h"
#include "app/webtools/web_tool_validator_frame.h"

wxString ValidatorFailureReason(const CQVValidatorResult& result) {
  // A result with no address recorded is reported under the default one, so the sentence never has
  // a gap where the address belongs.
  const wxString service = result.service.empty() ? wxString(kDefaultValidatorAddress) : result.service;
  switch (result.failure) {
    // Empty here means that MakeValidatorSummary adds no second line.
    case ValidatorFailure::kNone:
    case ValidatorFailure::kCancelled:
      return wxString();
    case ValidatorFailure::kUnreachable:
      return wxString::Format("The validation service at %s could not be reached.", service);
    case ValidatorFailure::kNoAnswer:
      return wxString::Format("The validation service at %s did not answer in time.", service);
    case ValidatorFailure::kNotAService:
      return wxString::Format("The service at %s answered, but not as a validation service.", service);
    case ValidatorFailure::kAborted:
      return wxString::Format("The validation service at %s could not check this page.", service);
    case ValidatorFailure::kPageUnreadable:
      return "The page could not be read.";
    case ValidatorFailure::kPrivatePage:
      return "This page is on this machine or a private network, and Options does not send such pages to the "
             "validation service.";
    case ValidatorFailure::kBadServiceAddress:
      return wxString::Format("The validation service's address in Options, %s, cannot be used.", service);
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return wxString();
}

wxString MakeValidatorSummary(const CQVValidatorResult& result) {
  if (result.answered == 0) {
    const wxString reason = ValidatorFailureReason(result);
    return reason.empty() ? utl::LoadString(816) : utl::LoadString(816) + "\n" + reason;
  }
  // String 649 is itself the format, so its placeholders must take two ints and a string in this
  // order. With 3 errors, 1 warning and the status "INVALID" it receives 3, 1 and "Invalid"; an
  // empty status also reads "Invalid".
  return wxString::Format(utl::LoadString(649), static_cast<int>(result.errors),
                          static_cast<int>(result.warnings),
                          result.status.CmpNoCase("valid") == 0 ? wxString("Valid") : wxString("Invalid"));
}

// Defined here, where the window classes held by the weak references are complete; the header only
// declares them.
CQVValidatorState::CQVValidatorState() = default;
CQVValidatorState::~CQVValidatorState() = default;

void CQVValidatorState::SetValidatorFrame(CQVWebToolValidatorFrame* frame) {
  validatorFrame_ = frame;
}
void CQVValidatorState::SetErrorFrame(CQVWebToolValidatorErrorFrame* frame) {
  errorFrame_ = frame;
}
void CQVValidatorState::SetEditFrame(CQVWebToolValidatorEditFrame* frame) {
  editFrame_ = frame;
}
void CQVValidatorState::SetErrorView(CQVWebToolValidatorErrorView* view) {
  errorView_ = view;
}
void CQVValidatorState::SetEditView(CQVWebToolValidatorEditView* view) {
  editView_ = view;
}
CQVWebToolValidatorFrame* CQVValidatorState::GetValidatorFrame() const {
  return validatorFrame_.get();
}
CQVWebToolValidatorErrorFrame* CQVValidatorState::GetErrorFrame() const {
  return errorFrame_.get();
}
CQVWebToolValidatorEditFrame* CQVValidatorState::GetEditFrame() const {
  return editFrame_.get();
}
CQVWebToolValidatorErrorView* CQVValidatorState::GetErrorView() const {
  return errorView_.get();
}
CQVWebToolValidatorEditView* CQVValidatorState::GetEditView() const {
  return editView_.get();
}

bool CQVValidatorState::EditorHasFocus() const {
  CQVWebToolValidatorEditView* editor = editView_.get();
  wxWindow* focus = wxWindow::FindFocus();
  // The keyboard usually sits in the text control inside the view, so a focused descendant counts
  // as well as the view itself.
  return editor != nullptr && focus != nullptr && (focus == editor || editor->IsDescendant(focus));
}

void CQVValidatorState::EnableEditor(bool enable) {
  CQVWebToolValidatorEditView* editor = editView_.get();
  if (editor == nullptr) return;
  editor->Enable(enable);
  if (!enable || !editorHadFocus_) return;
  // Cleared before the focus test, so one run hands the keyboard back at most once, even when it
  // has moved elsewhere.
  editorHadFocus_ = false;
  // Disabling the editor took the keyboard from it; it gets it back, so
  // that the user types on where the validation interrupted, unless the
  // keyboard went elsewhere meanwhile.
  if (wxWindow::FindFocus() == nullptr) editor->GetRichEditCtrl()->SetFocus();
}

void CQVValidatorState::SendToErrorFrame(unsigned int message) {
  if (CQVWebToolValidatorErrorFrame* frame = errorFrame_.get()) utl::SendPrivateMessage(frame, message);
}

void CQVValidatorState::ShowRunning(bool clearEditor) {
  busy = 1;
  // Must be read before the editor is disabled below, because disabling takes the keyboard away
  // and the answer would be lost.
  editorHadFocus_ = EditorHasFocus();
  SendToErrorFrame(WM_QV_SHOWLOADINGVIEW);
  EnableEditor(false);
  if (clearEditor) SetEditorText(wxString());
  SetSummary(utl::LoadString(648) + "...");
}

void CQVValidatorState::ShowResults(const CQVValidatorResult& result) {
  // Filled before the list view is shown, so it doesn't appear with the previous run's messages.
  if (CQVWebToolValidatorErrorView* list = errorView_.get()) list->FillMessages(result);
  EnableEditor(true);
  SendToErrorFrame(WM_QV_SHOWERRORLISTVIEW);
  hasContent = 1;
  SetSummary(MakeValidatorSummary(result));
  busy = 0;
}

// Leaves hasContent as it was: after a failure, CanRestart answers yes only if the flag was
// already 1.
void CQVValidatorState::ShowFailure(const CQVValidatorResult& result) {
  EnableEditor(true);
  SendToErrorFrame(WM_QV_SHOWCONTENTVIEW);
  SetSummary(MakeValidatorSummary(result));
  busy = 0;
}

void CQVValidatorState::ShowIdle() {
  EnableEditor(true);
  SendToErrorFrame(WM_QV_SHOWCONTENTVIEW);
  SetSummary(wxString());
  busy = 0;
}

void CQVValidatorState::SetEditorContent(const std::string& bytes, const std::wstring& charset) {
  if (CQVWebToolValidatorEditView* editor = editView_.get()) editor->SetContent(bytes, charset);
}

void CQVValidatorState::SetEditorText(const wxString& text) {
  if (CQVWebToolValidatorEditView* editor = editView_.get()) {
    // The charset named must match the bytes made here, since SetContent decodes them by it.
    editor->SetContent(std::string(text.utf8_str()), L"UTF-8");
  }
}

void CQVValidatorState::SetSummary(const wxString& text) {
  // Kept even without an error frame, so GetSummary still returns the latest text.
  summary_ = text;
  if (CQVWebToolValidatorErrorFrame* frame = errorFrame_.get()) frame->SetSummary(text);
}
