#pragma once

// PlugRunHookListener: the host's listener of the input hook library for one
// browser. It reports the browser's input as events (mouse_wheel,
// pan_origin, key, and mouse_button through the browser's PlugRunListener),
// decides which input the plugin may see, pans the page itself in pan mode
// and with the middle button, and moves the keyboard between the plugin and
// the main program.
//
//   auto hook = std::make_shared<PlugRunHookListener>(data->hookClick, browser, data->mobile,
//                                                     make_input_window_ops(hasDisplay));
//   browser->hookListener = hook;
//   hook_.register_embedder(browser->embedder, hook.get());
//
// What the plugin sees: wheel, right and middle buttons never; the left
// button only outside pan mode; moves except while a pan drags; keys except
// Alt+F4 and Ctrl combinations other than Ctrl+Left, Ctrl+Right, Ctrl+Home,
// Ctrl+End and Ctrl+A, Ctrl+Y, Ctrl+Z without left Alt or Shift. Ctrl+C, Ctrl+V and Ctrl+X are
// carried out through the plugin's ClipboardAction instead. Key-up always
// passes.
//
// Event key carries the virtual key and the flags word of the hook with
// bits 0-4 (modifiers) and 8-10 (transition, system key) only: the repeat
// count the hook puts into bits 16-31 is not part of the event.
//
// Focus shortcuts (Ctrl+L, left Alt+D, F6 going down) move the keyboard back
// to the main program: a task on the GTK main context takes the keyboard
// from the plugin's widgets, tells the plugin it lost the focus, and only
// then sends the key event, so the engine learns of the key after the
// plugin has let go. The task holds the listener and the browser record by
// shared ownership, so it is safe when the browser ends before it runs.
//
// Pan origins (event pan_origin) go as requests through an event throttle: at most one
// waits for the engine's reply, origins in between are coalesced into the
// latest, and an unchanged origin sends nothing.
//
// Threads: the HookListener operations run on the thread that routes the
// embedder's input, under the hook library's lock; set_2d_scrolling_state
// runs on the main thread under the plugin data lock. The flags are atomic;
// the pan data is reached only through the throttle's accessor and the
// record's geometry only under its geometry lock.

#include <atomic>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

#include "plugin_api/hook_listener.h"
#include "pluginhost/input_window_ops.h"
#include "tools/event_throttle.h"
#include "tools/ipc/omessage.h"

namespace pluginhost {

struct PluginBrowser;
class plugin_host;

// The pan data, reached through the throttle's accessor.
struct MouseMoveMessageData {
  int browserId = -1;
  int pressX = 0, pressY = 0;    // screen position where the drag began
  int sentX = 0, sentY = 0;      // origin last sent in event pan_origin
  int originX = 0, originY = 0;  // origin to send next
  int prevX = 0, prevY = 0;      // mouse position last applied
  int curX = 0, curY = 0;        // latest mouse position
};

// The throttle's message builder: pan_origin [id][originX][originY] when the
// origin differs from the one last sent (which then becomes it), else none.
boost::optional<tools::ipc::omessage> send_pan_origin(MouseMoveMessageData& data);

// The flags word of event key made from the hook's flags.
unsigned key_event_flags(unsigned hookFlags);

// Virtual keys the listener looks at.
namespace vk {
constexpr unsigned end = 0x23, home = 0x24, left = 0x25, right = 0x27, f4 = 0x73, f6 = 0x75;
constexpr unsigned a = 0x41, c = 0x43, d = 0x44, l = 0x4C, v = 0x56, x = 0x58, y = 0x59, z = 0x5A;
}  // namespace vk

class PlugRunHookListener final : public plugin_api::HookListener,
                                  public std::enable_shared_from_this<PlugRunHookListener> {
 public:
  using pan_event = tools::ipc::detail::message_throttle_event<MouseMoveMessageData>;
  using pan_throttle = tools::event_throttle<pan_event>;

  // The throttle is made for the browser's host channel and started with
  // (0 s, 5 s). browser must have its host and id set.
  PlugRunHookListener(bool hookClick, const std::shared_ptr<PluginBrowser>& browser, bool mobile,
                      std::shared_ptr<input_window_ops> ops);
  ~PlugRunHookListener() = default;

  bool OnMouseButton(int button, bool down, plugin_api::MouseCoords coords) override;
  bool OnMouseWheel(bool towardsUser, int notches, plugin_api::MouseCoords coords) override;
  bool OnMouseMove(int buttons, plugin_api::MouseCoords coords) override;
  bool OnMouseLeave() override;
  bool OnKey(unsigned virtualKey, unsigned flags) override;
  bool OnFocusChange(bool gained) override;

  // Request set_2d_scrolling_state.
  void set_2d_scrolling_state(bool on);

  bool pan_mode() const { return panMode_; }
  bool middle_pan() const { return middlePan_; }
  bool button_down() const { return buttonDown_; }
  pan_throttle& throttle() { return throttle_; }

 private:
  void show_pan_cursor();
  void start_pan_throttle();
  void mark_press(const plugin_api::MouseCoords& coords);
  void pan_step(int screenX, int screenY);
  void flush() { throttle_.notify(); }
  void send_key(PluginBrowser& browser, unsigned virtualKey, unsigned flags);
  bool is_focus_shortcut(unsigned virtualKey, unsigned flags) const;

  std::weak_ptr<PluginBrowser> browser_;
  std::shared_ptr<input_window_ops> ops_;
  std::atomic<bool> panMode_{false};
  std::atomic<bool> middlePan_{false};
  const bool hookClick_;
  std::atomic<bool> buttonDown_{false};
  pan_throttle throttle_;
};

}  // namespace pluginhost
