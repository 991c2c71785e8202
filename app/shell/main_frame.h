#pragma once

// The program's main window, the frame the single-document template makes.
// So far: the caption "Untitled - Quenvar", the accelerator table 128, the
// template's ActivateFrame at start and on every renewal of the document,
// and the single-instance record kept in step with the window (published
// once shown, its ready flag cleared when the frame goes). Its client area
// is empty; the engine start, the ribbon, the workspace tabs and the status
// bar come with the main frame's own creation.
//
// Accelerator table 128 (wx consults a frame's accelerators before the
// focused widget, and after the frame's char hook, where the main frame's
// own shortcuts go):
//   Ctrl+C, Ctrl+Insert     ID_EDIT_COPY     } act in the focused text field;
//   Ctrl+X, Shift+Delete    ID_EDIT_CUT      } without one the key goes on to
//   Ctrl+V, Shift+Insert    ID_EDIT_PASTE    } the focused widget unchanged
//   Ctrl+Z, Alt+Backspace   ID_EDIT_UNDO     }
//   Ctrl+N                  ID_FILE_NEW      renews the document (the document manager)
//   Ctrl+O                  ID_FILE_OPEN     the main frame's Open, not there yet: nothing
//   Ctrl+P                  ID_FILE_PRINT    taken, nothing done (no printing)
//   Ctrl+S                  ID_FILE_SAVE     taken, nothing done
//   F6, Shift+F6            ID_NEXT_PANE, ID_PREV_PANE   taken, nothing done
// A key typed while an engine has the keyboard (its embedding socket has the
// focus) never reaches wx, so it stays the engine's.
//
// Threads: the user-interface thread.

#include <wx/docview.h>

namespace utl {
class InstanceChecker;
}

class CQuenvarDocManager;

class CMainFrame : public wxDocParentFrame {
 public:
  explicit CMainFrame(CQuenvarDocManager* manager);
  ~CMainFrame() override;

  // Creates the window (hidden) with its caption, size and accelerators.
  // False when it cannot be created; the object is then no window and is
  // deleted by its maker.
  virtual bool Create();

  // Shows the frame (restored when minimised) and brings it to the front.
  // showCommand -1 shows it as it was; the template calls it after making
  // and after renewing the document.
  virtual void ActivateFrame(int showCommand = -1);
  // How often ActivateFrame ran.
  int GetActivationCount() const { return activations_; }

  // Publishes this window in the single-instance record
  // (utl::InstanceChecker::PublishMainWindow); the frame's destruction then
  // clears the record's ready flag.
  void PublishInstance(utl::InstanceChecker& checker);

 private:
  void OnEditCommand(wxCommandEvent& event);
  void OnNothing(wxCommandEvent& event);

  CQuenvarDocManager* manager_;
  int activations_ = 0;
  utl::InstanceChecker* published_ = nullptr;
};
