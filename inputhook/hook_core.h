#pragma once

// The input hook's routing, independent of the toolkit: the embedder
// registry, the resolved-window cache, the hook lock, and what happens to one
// input message or one focus change.
//
//   hook_core::input_hook_core core(parent_of, hook_core::build_message_filter());
//   core.register_embedder(plug, &listener);
//   hook_core::hook_message m = ...;          // a button press in a child of plug
//   if (!core.route_message(m)) { /* swallowed: m.message is now wm_null */ }
//
// Windows are opaque handles; the parent of a window comes from the function
// given at construction (gtk_widget_get_parent in the library). Listeners are
// owned by the caller of register_embedder and must stay alive until
// unregister_embedder of their embedder has returned.
//
// Threads: every operation may be called from any thread. One recursive lock
// (the hook lock) guards the registry and the cache and is held across every
// listener call, so listener calls are serialised and a listener may call
// register_embedder or unregister_embedder on the same thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "inputhook/message_filter.h"
#include "plugin_api/hook_listener.h"

namespace hook_core {

using window_handle = void*;

// Modifier keys at the time of a key message.
struct key_state {
  bool ctrl = false;       // left or right Ctrl held
  bool shift = false;      // Shift held
  bool left_alt = false;   // left Alt held
  bool caps_lock = false;  // Caps Lock on
  bool num_lock = false;   // Num Lock on
};

// One input message as the toolkit side classified it.
struct hook_message {
  unsigned message = wm_null;
  window_handle window = nullptr;
  // Pointer position on the screen, and the top-left corner of the window's
  // outer rectangle on the screen.
  int screenX = 0;
  int screenY = 0;
  int windowLeft = 0;
  int windowTop = 0;
  // wm_mousewheel: signed delta, 120 per notch, negative towards the user.
  int wheelDelta = 0;
  // wm_mousemove: plugin_api::mouse_button bits held.
  int buttons = 0;
  // Key messages: virtual key, modifiers and repeat count.
  unsigned virtualKey = 0;
  key_state keys;
  unsigned repeat = 1;
  // The toolkit's own event, shown to the listener as currentMessage.
  void* native = nullptr;
};

// The flags word of OnKey for a key message (plugin_api::key_flags).
unsigned make_key_flags(unsigned message, const key_state& keys, unsigned repeat);

class input_hook_core {
 public:
  using parent_function = std::function<window_handle(window_handle)>;

  input_hook_core(parent_function parent, std::shared_ptr<const message_filter_impl> filter);

  // Sets the listener of embedder, replacing an earlier one.
  void register_embedder(window_handle embedder, plugin_api::HookListener* listener);
  // Drops every cached window that resolved to embedder, then embedder
  // itself. Nothing happens for an embedder that is not registered.
  void unregister_embedder(window_handle embedder);
  // Drops a window from the cache (the window is being destroyed).
  void forget_window(window_handle window);

  // The listener window resolves to, or null: from the cache, else by
  // walking the parent chain (find_registered_ancestor).
  plugin_api::HookListener* find_listener(window_handle window);
  bool is_cached(window_handle window) const;

  // Routes one message. Returns true when it is to be passed on; false when
  // the listener swallowed it (message is then wm_null). Messages outside the
  // filter, of unregistered windows, and messages whose listener throws pass
  // on unchanged. Raises std::logic_error "Invalid operation - accessing
  // invalid service object" when built without a filter.
  bool route_message(hook_message& message);

  // Keyboard focus moved from losing to gaining (either may be null). When
  // they resolve to different listeners, losing's gets OnFocusChange(false),
  // then gaining's OnFocusChange(true).
  void focus_change(window_handle gaining, window_handle losing);

  // Called with each window that enters the cache (to watch its lifetime).
  void set_cache_observer(std::function<void(window_handle)> observer);

  void set_input_thread_id(std::uint32_t id) { input_thread_id_ = id; }
  std::uint32_t input_thread_id() const { return input_thread_id_; }

 private:
  struct entry {
    window_handle embedder;
    plugin_api::HookListener* listener;
  };

  plugin_api::HookListener* find_registered_ancestor(window_handle window);
  bool dispatch(plugin_api::HookListener& listener, hook_message& message);

  parent_function parent_;
  std::shared_ptr<const message_filter_impl> filter_;
  std::function<void(window_handle)> cache_observer_;
  mutable std::recursive_mutex lock_;
  std::map<window_handle, entry> registry_;
  std::map<window_handle, entry*> cache_;
  std::uint32_t input_thread_id_ = 0;
};

}  // namespace hook_core
