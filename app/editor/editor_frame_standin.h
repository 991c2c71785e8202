#pragma once

// Stand-in for the source editor window, until the editor is built: an empty
// top-level window (title string 610, "Editor") holding the stand-in tabbed
// view. What is real: ShowEditor with the holder (made on first use, shown
// and restored afterwards), Escape closes it, the destructor clears the
// holder, and the process-wide key flag EditorKeyUnhandled. What is not: no
// menu, tool bar, status bar, encodings, documents or saved placement; a
// close is refused only through the test seam RefuseCloseForTest (the
// editor's own refusal comes from its unsaved documents).
//
//   CQVEditorFrame::ShowEditor(GetEditorFrameHolder());
//
// Threads: the user-interface thread.

#include <wx/frame.h>

#include <cstdint>

#include "app/editor/editor_frame_holder.h"

class CQVEditorTabbedView;

// 1 after the editor window's key handling passed a key on, 0 after it took
// one (Escape). The main frame's shortcut handling reads it.
extern std::int32_t EditorKeyUnhandled;

class CQVEditorFrame : public wxFrame {
 public:
  // Shows and restores the holder's window without activating it; makes it
  // and stores it in the holder first when there is none.
  static void ShowEditor(EditorFrameHolder& holder);

  ~CQVEditorFrame() override;

  CQVEditorTabbedView* GetTabbedView() const { return tabbedView_; }

  // While set, closing the window is refused (it stays open).
  void RefuseCloseForTest(bool refuse) { refuseClose_ = refuse; }

 private:
  explicit CQVEditorFrame(EditorFrameHolder& holder);

  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);

  EditorFrameHolder& holder_;
  CQVEditorTabbedView* tabbedView_ = nullptr;
  bool refuseClose_ = false;
};
