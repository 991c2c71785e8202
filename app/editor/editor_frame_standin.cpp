/*
 * Opens a plain frame around a tabbed view and keeps it reachable through the holder from creation
 * until its destructor. Keys enter through the character hook, and Escape takes the same close
 * path as the close box.
 */
#include "app/editor/editor_frame_standin.h"

#include <wx/sizer.h>

#include "app/editor/editor_tabbed_view_standin.h"
#include "app/utl/string_table.h"

std::int32_t EditorKeyUnhandled = 0;

void CQVEditorFrame::ShowEditor(EditorFrameHolder& holder) {
  if (holder.frame != nullptr) {
    holder.frame->ShowWithoutActivating();
    if (holder.frame->IsIconized()) holder.frame->Iconize(false);
    holder.frame->Restore();
    return;
  }
  auto* frame = new CQVEditorFrame(holder);
  holder.frame = frame;
  frame->Show();
}

CQVEditorFrame::CQVEditorFrame(EditorFrameHolder& holder)
    : wxFrame(nullptr, wxID_ANY, utl::LoadString(610), wxDefaultPosition, wxSize(800, 600)), holder_(holder) {
  tabbedView_ = new CQVEditorTabbedView(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tabbedView_, 1, wxEXPAND);
  SetSizer(sizer);
  Bind(wxEVT_CHAR_HOOK, &CQVEditorFrame::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CQVEditorFrame::OnClose, this);
}

CQVEditorFrame::~CQVEditorFrame() {
  if (holder_.frame == this) holder_.frame = nullptr;
}

void CQVEditorFrame::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    EditorKeyUnhandled = 0;
    // Sends a close event rather than destroying directly, so OnClose can still refuse.
    Close();
    return;
  }
  EditorKeyUnhandled = 1;
  // Without the skip the key would stop here and never reach the focused control.
  event.Skip();
}

void CQVEditorFrame::OnClose(wxCloseEvent& event) {
  // A close that cannot be vetoed destroys the window even while refusal is set.
  if (refuseClose_ && event.CanVeto()) {
    event.Veto();
    return;
  }
  Destroy();
}
