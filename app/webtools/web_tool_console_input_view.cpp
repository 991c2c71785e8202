/*
 * Turns Ctrl+Enter in the script editor into WM_QV_RUNSCRIPT for the parent frame's window, and
 * passes other keys on to the edit control.
 */
#include "app/webtools/web_tool_console_input_view.h"

#include "app/controls/frame_wnd.h"
#include "app/utl/private_message.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleInputView, CExRichEditView);

CQVWebToolConsoleInputView::CQVWebToolConsoleInputView() = default;

bool CQVWebToolConsoleInputView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                        const wxSize& size, long style, const wxString& name) {
  if (!CExRichEditView::Create(parent, id, pos, size, style, name)) return false;
  // Bound after the base's key handling, so it sees the keys first.
  GetRichEditCtrl()->Bind(wxEVT_KEY_DOWN, &CQVWebToolConsoleInputView::OnKeyDown, this);
  return true;
}

wxString CQVWebToolConsoleInputView::GetText() const {
  return GetRichEditCtrl()->GetText();
}

void CQVWebToolConsoleInputView::OnKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  // The main and the keypad Enter count alike.
  const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
  if (enter && event.ControlDown() && !event.AltDown()) {
    if (CFrameWnd* frame = GetParentFrame())
      utl::SendPrivateMessage(frame->GetFrameWindow(), WM_QV_RUNSCRIPT);
    // Without Skip the key ends here, even when there is no parent frame, so running a script adds
    // no line break to it.
    return;
  }
  event.Skip();
}
