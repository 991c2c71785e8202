#pragma once

// Remembers which widget held the keyboard in a top-level window just before
// a field took it, and gives the keyboard back to that widget. The widget
// may be one that wx does not know: an engine's embedding socket.
//
//   FocusReturn back(field);        // watches field's top-level window
//   ... the user clicks into the field ...
//   back.GiveBack();                 // the widget that had the keyboard has it again
//
// The widget and the window are held weakly: a widget destroyed or taken out
// of the window in the meantime is skipped, and a window destroyed before
// this object is simply let go of. User-interface thread only.

#include <memory>

class wxWindow;

class FocusReturn {
 public:
  // Watches the top-level window that holds field (found now).
  explicit FocusReturn(wxWindow* field);
  ~FocusReturn();

  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

  // Gives the keyboard to the widget that had it before the field: true when
  // there was one and it is still in the window; false (nothing done)
  // otherwise. An embedding socket is made able to take the keyboard for
  // the moment it takes it, so the engine in it gets the keys.
  bool GiveBack();

  // Whether a widget is remembered and still alive.
  bool HasWidget() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Holds the keyboard of the top-level window that holds a window where it
// lies when the hold is made: on the hold's end a widget that took it
// meanwhile gives it back (to no widget, when none had it). For a call
// that may move the keyboard as a side effect where it must not:
//
//   { FocusHold hold(notebook); notebook->SetSelection(1); }
class FocusHold {
 public:
  explicit FocusHold(wxWindow* window);
  ~FocusHold();

  FocusHold(const FocusHold&) = delete;
  FocusHold& operator=(const FocusHold&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether the keyboard of the top-level window that holds window lies in a
// widget that is shown, a widget wx does not know (an engine's embedding
// socket) included. False while it lies nowhere: the toolkit lets go of the
// keyboard when the widget holding it is hidden, and then no key reaches
// any window of the program.
bool KeyboardInShownWidget(wxWindow* window);
