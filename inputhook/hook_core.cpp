/*
 * Finds the listener responsible for a window and hands it input messages and focus changes. A
 * message first meets the filter, then find_listener climbs from its window to the nearest
 * registered embedder, and dispatch turns it into a listener call whose result decides whether it
 * is swallowed. Cache entries point into registry nodes, which std::map keeps in place while other
 * embedders come and go; both maps change only under the recursive lock.
 */
#include "inputhook/hook_core.h"

#include <cstdlib>
#include <stdexcept>

namespace hook_core {

using plugin_api::key_flags;

// Down and up come from the message id, so wm_syskeydown sets both key_down and system_key. The
// repeat count is cut to its low 16 bits before the shift: 0x10001 counts as 1.
unsigned make_key_flags(unsigned message, const key_state& keys, unsigned repeat) {
  unsigned flags = 0;
  if (keys.ctrl) flags |= key_flags::ctrl;
  if (keys.shift) flags |= key_flags::shift;
  if (keys.left_alt) flags |= key_flags::left_alt;
  if (keys.caps_lock) flags |= key_flags::caps_lock;
  if (keys.num_lock) flags |= key_flags::num_lock;
  if (message == wm_keydown || message == wm_syskeydown) flags |= key_flags::key_down;
  if (message == wm_keyup || message == wm_syskeyup) flags |= key_flags::key_up;
  if (message == wm_syskeydown || message == wm_syskeyup) flags |= key_flags::system_key;
  flags |= (repeat & 0xFFFFu) << key_flags::repeat_shift;
  return flags;
}

input_hook_core::input_hook_core(parent_function parent, std::shared_ptr<const message_filter_impl> filter)
    : parent_(std::move(parent)), filter_(std::move(filter)) {}

void input_hook_core::register_embedder(window_handle embedder, plugin_api::HookListener* listener) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto found = registry_.find(embedder);
  if (found != registry_.end()) {
    // The entry is changed in place, so windows already cached for this embedder reach the new
    // listener at once.
    found->second.listener = listener;
  } else {
    registry_.emplace(embedder, entry{embedder, listener});
  }
}

void input_hook_core::unregister_embedder(window_handle embedder) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Cached pointers into the entry must go before the entry itself; in the opposite order this
  // loop would read freed memory.
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second->embedder == embedder) {
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
  registry_.erase(embedder);
}

void input_hook_core::forget_window(window_handle window) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  cache_.erase(window);
}

void input_hook_core::set_cache_observer(std::function<void(window_handle)> observer) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  cache_observer_ = std::move(observer);
}

bool input_hook_core::is_cached(window_handle window) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return cache_.count(window) != 0;
}

plugin_api::HookListener* input_hook_core::find_listener(window_handle window) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto cached = cache_.find(window);
  if (cached != cache_.end()) return cached->second->listener;
  return find_registered_ancestor(window);
}

// Starts at window itself, so an embedder resolves to its own listener and the nearest registered
// ancestor wins. For a button in a box in a registered plug, the button is cached but not the box.
// A failed walk caches nothing, so a later registration is still found. Called with the lock held.
plugin_api::HookListener* input_hook_core::find_registered_ancestor(window_handle window) {
  for (window_handle current = window; current != nullptr; current = parent_(current)) {
    auto registered = registry_.find(current);
    if (registered != registry_.end()) {
      cache_[window] = &registered->second;
      if (cache_observer_) cache_observer_(window);
      return registered->second.listener;
    }
  }
  return nullptr;
}

bool input_hook_core::route_message(hook_message& message) {
  if (!filter_) throw std::logic_error("Invalid operation - accessing invalid service object");
  // The common path: one bit test before any lock.
  if (!filter_->contains(message.message)) return true;

  // find_listener takes the same lock again, which works only because it is recursive.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  plugin_api::HookListener* listener = find_listener(message.window);
  if (listener == nullptr) return true;

  bool pass = true;
  try {
    pass = dispatch(*listener, message);
  } catch (...) {
    // A listener's failure never crosses the toolkit's C callback: the
    // message goes on as if the listener had let it pass.
    pass = true;
  }
  if (!pass) message.message = wm_null;
  return pass;
}

bool input_hook_core::dispatch(plugin_api::HookListener& listener, hook_message& message) {
  listener.currentMessage = static_cast<_GdkEvent*>(message.native);
  listener.currentWindow = static_cast<_GtkWidget*>(message.window);
  // Screen x 500 with the window's left edge at 420 gives a window x of 80.
  plugin_api::MouseCoords coords{message.screenX, message.screenY, message.screenX - message.windowLeft,
                                 message.screenY - message.windowTop};
  using plugin_api::mouse_button;
  switch (message.message) {
    case wm_lbuttondown:
      return listener.OnMouseButton(mouse_button::left, true, coords);
    case wm_lbuttonup:
      return listener.OnMouseButton(mouse_button::left, false, coords);
    case wm_rbuttondown:
      return listener.OnMouseButton(mouse_button::right, true, coords);
    case wm_rbuttonup:
      return listener.OnMouseButton(mouse_button::right, false, coords);
    case wm_mbuttondown:
      return listener.OnMouseButton(mouse_button::middle, true, coords);
    case wm_mbuttonup:
      return listener.OnMouseButton(mouse_button::middle, false, coords);
    case wm_mousemove:
      return listener.OnMouseMove(message.buttons, coords);
    case wm_mousewheel: {
      int delta = message.wheelDelta;
      // A remainder of the same sign adds up; one of the other sign is
      // dropped (the wheel turned back).
      if (static_cast<long long>(listener.wheelRemainder) * delta > 0) delta += listener.wheelRemainder;
      // Division truncates towards zero, so the remainder keeps its sign: a held -80 plus a new
      // -50 makes -130, one notch towards the user with -10 kept.
      int notches = delta / 120;
      listener.wheelRemainder = delta - notches * 120;
      if (notches == 0) return true;
      return listener.OnMouseWheel(notches < 0, std::abs(notches), coords);
    }
    case wm_mouseleave:
      return listener.OnMouseLeave();
    case wm_keydown:
    case wm_keyup:
    case wm_syskeydown:
    case wm_syskeyup:
      return listener.OnKey(message.virtualKey,
                            make_key_flags(message.message, message.keys, message.repeat));
    default:
      return true;
  }
}

void input_hook_core::focus_change(window_handle gaining, window_handle losing) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  plugin_api::HookListener* gained = gaining ? find_listener(gaining) : nullptr;
  plugin_api::HookListener* lost = losing ? find_listener(losing) : nullptr;
  // Also covers focus moving between two windows of one embedder, and both sides resolving to
  // none.
  if (gained == lost) return;
  // Separate try blocks, so a throw from the losing listener does not keep the gaining one from
  // being told.
  try {
    if (lost) lost->OnFocusChange(false);
  } catch (...) {
  }
  try {
    if (gained) gained->OnFocusChange(true);
  } catch (...) {
  }
}

}  // namespace hook_core
