#pragma once

// Which keys a tool window (the source editor, the project manager) takes
// as its own. Its frame sees the keys of its windows before they do (the
// char hook), and also a key that an open menu of its menu bar hands up to
// the bar: the toolkit does so while no item of the menu is selected (a
// menu opened with a click, one whose items are all greyed). Such a key,
// and any key while a menu, a combo box's list or a modal window outside
// the frame holds the toolkit's grab, is that menu's or popup's: the frame
// lets it go on, so an Escape there closes the menu and nothing else. A key
// of a dialog never reaches the frame at all (dialogs keep their keys).
//
// Escape closes the frame only when the frame has the key and no one-line
// field or combo box of the frame has it: those end an edit (or close their
// list) with Escape themselves.
//
//   if (EscapeClosesFrame(event.GetKeyCode(), FrameKeyPlaceOf(*this, event))) Close();
//
// User-interface thread only.

class wxKeyEvent;
class wxWindow;

struct FrameKeyPlace {
  // The window the key came from belongs to the frame (its top-level window
  // is the frame).
  bool inFrame = true;
  // The key came through the frame's menu bar: one of its menus is open.
  bool throughMenuBar = false;
  // A window of the toolkit outside the frame holds its grab: an open menu,
  // a combo box's list, a modal window.
  bool grabbedOutside = false;
  // The window with the key is a one-line text field or a combo box.
  bool fieldHasKey = false;
};

// Whether the frame's own keys (Escape, its shortcuts) may act on the key.
bool FrameHasKey(const FrameKeyPlace& place);

// Whether the key (a wx key code) closes the frame.
bool EscapeClosesFrame(int keyCode, const FrameKeyPlace& place);

// Where the key of event, seen by frame's char hook, stands now.
FrameKeyPlace FrameKeyPlaceOf(const wxWindow& frame, const wxKeyEvent& event);
