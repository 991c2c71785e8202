#pragma once

// What the Validator tab shows, kept by the tab's controller: its windows
// (weak: each may go first), the busy and has-content flags, the summary
// text, and the number of the validation whose result the tab takes. The
// windows call it; MakeValidatorSummary is the summary's text rule.
//
//   CQVValidatorState& state = controller->GetValidatorState();
//   if (state.CanRestart()) ...                 // Re-start and Save As
//   state.ShowRunning(true);                    // loading, editor off, "Please wait..."
//   state.ShowResults(result);                  // list, editor on, summary
//
// A window that is not (or no longer) there is skipped. User-interface
// thread only: the workers touch none of it.

#include <wx/string.h>
#include <wx/weakref.h>

#include <cstdint>

#include "app/webtools/validator_result.h"

class CQVWebToolValidatorEditFrame;
class CQVWebToolValidatorEditView;
class CQVWebToolValidatorErrorFrame;
class CQVWebToolValidatorErrorView;
class CQVWebToolValidatorFrame;

// The status line after a validation: string 816 when the service gave no
// answer, followed by a second line with the reason when one is known
// (ValidatorFailureReason), else string 649 with the counts and "Valid"
// (the verdict word is "valid" in any case) or "Invalid".
wxString MakeValidatorSummary(const CQVValidatorResult& result);
// Why a validation gave no answer, in one sentence that names the
// service's address where it matters; empty for kNone and kCancelled.
wxString ValidatorFailureReason(const CQVValidatorResult& result);

class CQVValidatorState {
 public:
  CQVValidatorState();
  ~CQVValidatorState();
  CQVValidatorState(const CQVValidatorState&) = delete;
  CQVValidatorState& operator=(const CQVValidatorState&) = delete;

  void SetValidatorFrame(CQVWebToolValidatorFrame* frame);
  void SetErrorFrame(CQVWebToolValidatorErrorFrame* frame);
  void SetEditFrame(CQVWebToolValidatorEditFrame* frame);
  void SetErrorView(CQVWebToolValidatorErrorView* view);
  void SetEditView(CQVWebToolValidatorEditView* view);
  CQVWebToolValidatorFrame* GetValidatorFrame() const;
  CQVWebToolValidatorErrorFrame* GetErrorFrame() const;
  CQVWebToolValidatorEditFrame* GetEditFrame() const;
  CQVWebToolValidatorErrorView* GetErrorView() const;
  // Null until the Validator tab was first shown (or a validation started).
  CQVWebToolValidatorEditView* GetEditView() const;

  // Start needs an idle tab; Re-start and Save As also a text that was
  // validated.
  bool CanStart() const { return busy == 0; }
  bool CanRestart() const { return busy == 0 && hasContent == 1; }

  // A validation starts: busy, the loading indicator, the editor disabled
  // (emptied with clearEditor), the summary "Please wait...". Each of the
  // Show calls after it enables the editor, with the keyboard when the
  // editor had it here.
  void ShowRunning(bool clearEditor);
  // The service answered: its messages listed and shown, the editor
  // enabled, has-content set, the summary from the result; not busy.
  void ShowResults(const CQVValidatorResult& result);
  // No answer: the empty view, the editor enabled, the summary from the
  // result (string 816); not busy.
  void ShowFailure(const CQVValidatorResult& result);
  // Nothing was validated (no worker, or nothing to send): the empty view,
  // the editor enabled, an empty summary; not busy.
  void ShowIdle();
  // The editor holds the page's bytes, decoded with charset (the editor's
  // default when empty), unmodified; saved in that charset.
  void SetEditorContent(const std::string& bytes, const std::wstring& charset);
  void SetEditorText(const wxString& text);
  void SetSummary(const wxString& text);
  const wxString& GetSummary() const { return summary_; }
  void SetHasContent(std::int32_t flag) { hasContent = flag; }

  // 1 while a validation runs.
  std::int32_t busy = 0;
  // 1 once the editor holds text the service validated.
  std::int32_t hasContent = 0;

 private:
  // Enabling gives the editor the keyboard back when it had it at the
  // start of the validation and nothing has it now.
  void EnableEditor(bool enable);
  bool EditorHasFocus() const;
  void SendToErrorFrame(unsigned int message);

  wxWeakRef<CQVWebToolValidatorFrame> validatorFrame_;
  wxWeakRef<CQVWebToolValidatorErrorFrame> errorFrame_;
  wxWeakRef<CQVWebToolValidatorEditFrame> editFrame_;
  wxWeakRef<CQVWebToolValidatorErrorView> errorView_;
  wxWeakRef<CQVWebToolValidatorEditView> editView_;
  wxString summary_;
  bool editorHadFocus_ = false;
};
