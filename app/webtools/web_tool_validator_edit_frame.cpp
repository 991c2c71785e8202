/*
 * Hosts the validator's editor view, creating it on the first request and then registering it with
 * the controller's validator state.
 */
#include "app/webtools/web_tool_validator_edit_frame.h"

#include "app/webtools/validator_state.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_validator_edit_view.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorEditFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorEditViewFrame, CViewFrameWnd);

CQVWebToolValidatorEditFrame::CQVWebToolValidatorEditFrame() = default;

CQVWebToolValidatorEditView* CQVWebToolValidatorEditFrame::GetEditView() const {
  return dynamic_cast<CQVWebToolValidatorEditView*>(GetChildView());
}

CQVWebToolValidatorEditView* CQVWebToolValidatorEditFrame::EnsureEditView() {
  if (GetChildView() == nullptr) CreateChildView(wxCLASSINFO(CQVWebToolValidatorEditView), true);
  CQVWebToolValidatorEditView* editor = GetEditView();
  // Linking happens once per editor. If the controller was still null when the view was created, a
  // later call made with one set completes the link.
  if (editor != nullptr && editor->controller == nullptr && controller != nullptr) {
    editor->controller = controller;
    controller->GetValidatorState().SetEditView(editor);
  }
  return editor;
}
