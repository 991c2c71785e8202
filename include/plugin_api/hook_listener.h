#pragma once

// The input listener contract between plugrun and the input hook library.
//
// plugrun registers one listener per embedder window (register_embedder,
// input_hook.h) and owns it; the hook library never frees a listener.
// The library calls a listener for input of the embedder and of every widget
// below it, under the library's recursive hook lock, on the GTK thread.
// Operations 1 to 5 return false to swallow the event: it then reaches
// neither the plugin nor GTK.

struct _GtkWidget;
union _GdkEvent;

namespace plugin_api {

// Pointer position of a mouse event: on the screen, and relative to the
// top-left corner of the window that got the event.
struct MouseCoords {
  int screenX;
  int screenY;
  int windowX;
  int windowY;
};

// Mouse buttons of OnMouseButton, and bits of OnMouseMove's buttons.
struct mouse_button {
  enum E { left = 1, right = 2, middle = 4 };
};

// Bits of OnKey's flags.
struct key_flags {
  enum E : unsigned {
    ctrl = 1u << 0,       // left or right Ctrl held
    shift = 1u << 1,      // Shift held
    left_alt = 1u << 2,   // left Alt held (right Alt is not reported)
    caps_lock = 1u << 3,  // Caps Lock on
    num_lock = 1u << 4,   // Num Lock on
    key_down = 1u << 8,   // transition field (bits 8-9): 1 down
    key_up = 2u << 8,     //                               2 up
    transition_mask = 3u << 8,
    system_key = 1u << 10,  // a system key (Alt held without Ctrl, or F10)
    repeat_shift = 16,      // bits 16-31: repeat count, always 1 here
  };
};

class HookListener {
 public:
  // Slot order is part of the contract; there is no destructor among them.
  virtual bool OnMouseButton(int button, bool down, MouseCoords coords) = 0;
  // notches: whole notches, at least 1; towardsUser: the wheel turned
  // towards the user (scrolling down).
  virtual bool OnMouseWheel(bool towardsUser, int notches, MouseCoords coords) = 0;
  // buttons: the mouse_button bits held during the move.
  virtual bool OnMouseMove(int buttons, MouseCoords coords) = 0;
  virtual bool OnMouseLeave() = 0;
  // virtualKey: the Windows virtual-key number of the key; flags: key_flags.
  virtual bool OnKey(unsigned virtualKey, unsigned flags) = 0;
  // The result is ignored.
  virtual bool OnFocusChange(bool gained) = 0;

  // Part of the wheel delta not yet reported; owned by the hook library.
  int wheelRemainder = 0;
  // Belongs to the implementer; the library never touches it.
  bool isMobile = false;
  // The widget and the event being routed; written by the library right
  // before each call of operations 1 to 5 and valid only during that call.
  _GtkWidget* currentWindow = nullptr;
  _GdkEvent* currentMessage = nullptr;

 protected:
  HookListener() = default;
  HookListener(const HookListener&) = default;
  HookListener& operator=(const HookListener&) = default;
  ~HookListener() = default;
};

}  // namespace plugin_api
