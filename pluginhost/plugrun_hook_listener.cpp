/*
 * Sorts one browser's mouse and key input between the engine, the plugin and the host's own
 * panning. An operation's result says whether the plugin may see the input: true lets it through,
 * false keeps it back. A drag runs from mark_press, which sets the reference point, through
 * pan_step, which moves the page and records the new origin, to flush, which wakes the throttle so
 * that send_pan_origin can build the event. panMode_ is switched by request and lasts; middlePan_
 * lasts only as long as a middle-button drag.
 */
#include "pluginhost/plugrun_hook_listener.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "engine/catalogue/catalogue_messages.h"
#include "pluginhost/plugin_data.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/plugrun_listener.h"

namespace pluginhost {

using plugin_api::key_flags;
using plugin_api::mouse_button;

namespace {

constexpr unsigned event_flag_bits = key_flags::ctrl | key_flags::shift | key_flags::left_alt |
                                     key_flags::caps_lock | key_flags::num_lock | key_flags::transition_mask |
                                     key_flags::system_key;

// The transition is a field of its own within the flags, so it is masked out and compared as a
// value: a plain bit test could not recognise a transition whose value is zero.
bool going_down(unsigned flags) {
  return (flags & key_flags::transition_mask) == key_flags::key_down;
}

}  // namespace

// The origin counts as sent as soon as its message is built, not when the reply arrives. With (0,
// 0) sent and (0, -30) recorded, the first call returns an event with 0 and -30, and a second call
// returns none until pan_step records something else.
boost::optional<tools::ipc::omessage> send_pan_origin(MouseMoveMessageData& data) {
  if (data.originX == data.sentX && data.originY == data.sentY) return boost::none;
  qvengine::pan_origin_event event;
  event.browser_id = data.browserId;
  event.first = data.originX;
  event.second = data.originY;
  data.sentX = data.originX;
  data.sentY = data.originY;
  return qvengine::make_message(event);
}

unsigned key_event_flags(unsigned hookFlags) {
  return hookFlags & event_flag_bits;
}

// The browser record owns this listener through hookListener, so the listener holds the record
// weakly; a shared pointer here would keep both alive for good. The sender lambda captures a plain
// host pointer, so the host has to outlive the throttle. With a null host it reports false and
// sends nothing.
PlugRunHookListener::PlugRunHookListener(bool hookClick, const std::shared_ptr<PluginBrowser>& browser,
                                         bool mobile, std::shared_ptr<input_window_ops> ops)
    : browser_(browser), ops_(std::move(ops)), hookClick_(hookClick) {
  isMobile = mobile;
  plugin_host* host = browser->host;
  MouseMoveMessageData data;
  data.browserId = browser->id;
  throttle_ = pan_throttle(pan_event(
      send_pan_origin,
      [host](const tools::ipc::omessage& message, const tools::ipc::cancellable_response_handler& handler) {
        return host != nullptr && host->channel().send_request(message, handler);
      },
      data));
  throttle_.start(std::chrono::seconds(0), std::chrono::seconds(5));
}

void PlugRunHookListener::show_pan_cursor() {
  if (isMobile) return;
  ops_->show_pan_cursor(currentWindow);
}

void PlugRunHookListener::start_pan_throttle() {
  throttle_.start(std::chrono::seconds(0), std::chrono::hours(48));
}

// Setting all three positions alike makes the next pan_step measure its distance from the press,
// and lets a release without movement be recognised because cur still equals press.
void PlugRunHookListener::mark_press(const plugin_api::MouseCoords& coords) {
  auto data = throttle_.access();
  data->pressX = data->prevX = data->curX = coords.screenX;
  data->pressY = data->prevY = data->curY = coords.screenY;
}

// The press is reported to the engine before the pan logic, so buttons that are kept from the
// plugin still reach the engine as events. A right click takes the focus from the plugin, while
// any other button gives it.
bool PlugRunHookListener::OnMouseButton(int button, bool down, plugin_api::MouseCoords coords) {
  std::shared_ptr<PluginBrowser> browser = browser_.lock();
  if (!browser) return true;
  OnFocusChange(button != mouse_button::right);

  // The event numbers buttons its own way: left is 0, right is 1 and whatever else arrives is 2.
  // The action is 0 for down and 1 for up.
  const int reported = button == mouse_button::left ? 0 : button == mouse_button::right ? 1 : 2;
  if (browser->listener)
    browser->listener->OnMouseButton(reported, down ? 0 : 1, coords.windowX, coords.windowY);

  // In pan mode the left button drags instead of clicking. On a mobile plugin, a press at (300,
  // 200) released with the last position still (300, 200) is delivered as a click after all;
  // otherwise the press and release stay hidden from the page.
  if (panMode_ && button == mouse_button::left) {
    if (down) {
      mark_press(coords);
      buttonDown_ = true;
    } else {
      // The inner block ends the access to the pan data before the click is delivered and the
      // throttle is notified.
      bool unmoved;
      {
        auto data = throttle_.access();
        unmoved = data->curX == data->pressX && data->curY == data->pressY;
      }
      if (unmoved && isMobile) ops_->deliver_click(currentWindow, currentMessage);
      flush();
      buttonDown_ = false;
    }
    show_pan_cursor();
    return false;
  }

  // Outside pan mode the press begins a temporary pan and the release ends it, with a flush before
  // the stop to offer the last origin to the throttle. In pan mode the throttle belongs to
  // set_2d_scrolling_state and is left running.
  if (button == mouse_button::middle) {
    if (down) {
      if (!panMode_) {
        middlePan_ = true;
        show_pan_cursor();
        start_pan_throttle();
      }
      mark_press(coords);
      // Leave events reach the hook without being asked for.
      show_pan_cursor();
      buttonDown_ = true;
    } else {
      flush();
      if (!panMode_) {
        middlePan_ = false;
        throttle_.stop();
      } else {
        show_pan_cursor();
      }
      buttonDown_ = false;
    }
    return false;
  }

  return button == mouse_button::left;
}

bool PlugRunHookListener::OnMouseWheel(bool towardsUser, int notches, plugin_api::MouseCoords) {
  std::shared_ptr<PluginBrowser> browser = browser_.lock();
  if (!browser) return false;
  qvengine::mouse_wheel_event event;
  event.browser_id = browser->id;
  // The sign carries the direction: 3 notches towards the user become -3, and 3 away from the user
  // stay 3.
  event.notches = towardsUser ? -notches : notches;
  if (browser->host) browser->host->send_event(event);
  return false;
}

bool PlugRunHookListener::OnMouseMove(int buttons, plugin_api::MouseCoords coords) {
  // A middle button can be held without its press having been seen here. The pan then starts from
  // this move, and mark_press makes its first step a distance of zero, so the page does not jump.
  if (!panMode_ && !middlePan_ && (buttons & mouse_button::middle) && hookClick_) {
    middlePan_ = true;
    show_pan_cursor();
    start_pan_throttle();
    mark_press(coords);
  }
  if (!panMode_ && !middlePan_) return true;
  show_pan_cursor();
  // Without hookClick_ a drag needs a press recorded in buttonDown_; with it, the buttons reported
  // along with the move are enough.
  if (!buttonDown_ && !hookClick_) return true;
  if (!(buttons & (mouse_button::left | mouse_button::middle))) return false;
  pan_step(coords.screenX, coords.screenY);
  flush();
  return false;
}

// Moves the page by the distance since the last applied position. With browser->x at -100 and the
// mouse going from 300 to 280, dx is -20 and x becomes -120. prevX and prevY follow the mouse even
// when the page is held at an edge, so turning back moves the page at once.
void PlugRunHookListener::pan_step(int screenX, int screenY) {
  std::shared_ptr<PluginBrowser> browser = browser_.lock();
  if (!browser) return;
  auto data = throttle_.access();
  data->curX = screenX;
  data->curY = screenY;
  const int dx = data->curX - data->prevX;
  const int dy = data->curY - data->prevY;

  int viewWidth = 0, viewHeight = 0;
  const bool haveView = ops_->view_size(browser->guiView, viewWidth, viewHeight);
  int x, y;
  {
    std::lock_guard<std::mutex> geometry(browser->geometryLock);
    x = browser->x + dx;
    y = browser->y + dy;
    if (haveView) {
      // A document limit of 0 means that none is set, and the browser's own size serves as the
      // content size.
      const int contentWidth = browser->docLimitWidth != 0 ? browser->docLimitWidth : browser->width;
      const int contentHeight = browser->docLimitHeight != 0 ? browser->docLimitHeight : browser->height;
      // Keeps the content covering the view. Content of 1000 in a view of 800 allows -200 to 0, so
      // -250 becomes -200 and 10 becomes 0; content smaller than the view is pinned at 0.
      auto clamp = [](int value, int content, int view) {
        if (content < view) return 0;
        if (value < view - content) return view - content;
        return value > 0 ? 0 : value;
      };
      x = clamp(x, contentWidth, viewWidth);
      y = clamp(y, contentHeight, viewHeight);
    }
    // A drag against an edge changes nothing and costs neither a plugin call nor a redraw. The
    // record holds the position without the base offset, which is added only for the plugin.
    // SetPositionAndSize runs with geometryLock held.
    if (x != browser->x || y != browser->y) {
      browser->x = x;
      browser->y = y;
      if (browser->api.SetPositionAndSize) {
        browser->api.SetPositionAndSize(
            browser->handle, {x + browser->baseX, y + browser->baseY, browser->width, browser->height}, 0);
      }
      ops_->redraw(browser->embedder);
    }
  }
  data->originX = x;
  data->originY = y;
  data->prevX = data->curX;
  data->prevY = data->curY;
}

// A middle-button pan ends with the pointer's leaving, since its release may never be seen here.
// Pan mode itself stays on and only the current drag is dropped.
bool PlugRunHookListener::OnMouseLeave() {
  if (middlePan_ && !panMode_) {
    middlePan_ = false;
    throttle_.stop();
  }
  buttonDown_ = false;
  return false;
}

// Only the key going down counts; its release takes the ordinary path through OnKey. F6 matches
// with or without modifiers.
bool PlugRunHookListener::is_focus_shortcut(unsigned virtualKey, unsigned flags) const {
  if (!going_down(flags)) return false;
  return ((flags & key_flags::ctrl) && virtualKey == vk::l) ||
         ((flags & key_flags::left_alt) && virtualKey == vk::d) || virtualKey == vk::f6;
}

void PlugRunHookListener::send_key(PluginBrowser& browser, unsigned virtualKey, unsigned flags) {
  qvengine::key_event event;
  event.browser_id = browser.id;
  event.virtual_key = virtualKey;
  event.flags = key_event_flags(flags);
  if (browser.host) browser.host->send_event(event);
}

// The engine gets one key event on either path: from the posted task for a focus shortcut, or
// directly below for other keys. That happens before the plugin's share is decided, so keys held
// back from the plugin are still reported.
bool PlugRunHookListener::OnKey(unsigned virtualKey, unsigned flags) {
  std::shared_ptr<PluginBrowser> browser = browser_.lock();
  if (!browser) return true;
  OnFocusChange(true);

  if (is_focus_shortcut(virtualKey, flags)) {
    // shared_from_this needs the listener to be owned by a shared_ptr already.
    std::shared_ptr<PlugRunHookListener> self = shared_from_this();
    ops_->post([self, browser, virtualKey, flags] {
      // Runs from a C callback of the main context: nothing may escape.
      try {
        self->ops_->drop_keyboard(browser->embedder);
        self->OnFocusChange(false);
        self->send_key(*browser, virtualKey, flags);
      } catch (...) {
      }
    });
    // The key takes the keyboard away from the engine: the engine's page
    // never sees it (an F6 or Alt+D of its own would act on the page too).
    return false;
  }
  send_key(*browser, virtualKey, flags);

  const bool down = going_down(flags);
  const bool ctrl = (flags & key_flags::ctrl) != 0;
  const bool leftAlt = (flags & key_flags::left_alt) != 0;
  const bool shift = (flags & key_flags::shift) != 0;
  if (leftAlt && down && virtualKey == vk::f4) return false;
  if (!ctrl || !down) return true;
  switch (virtualKey) {
    // The page's: a word to the side, or a text field's start and end
    // (the page's top and end outside one).
    case vk::left:
    case vk::right:
    case vk::home:
    case vk::end:
      return true;
    case vk::a:
    case vk::y:
    case vk::z:
      // Ctrl+Z passes, while Ctrl+Shift+Z and Ctrl+Alt+Z with the left Alt are held back.
      return !leftAlt && !shift;
    case vk::c:
    case vk::v:
    case vk::x: {
      // ClipboardAction takes 0 for C, 1 for V and 2 for X.
      const int action = virtualKey == vk::c ? 0 : virtualKey == vk::v ? 1 : 2;
      if (browser->host) {
        auto data = browser->host->plugin_data();
        if (data->loaded && data->api.ClipboardAction) data->api.ClipboardAction(browser->handle, action);
      }
      return false;
    }
    default:
      return false;
  }
}

// Only the plugin call depends on the browser's state; focused and focusGivenAt are updated in
// every state as long as the record exists.
bool PlugRunHookListener::OnFocusChange(bool gained) {
  std::shared_ptr<PluginBrowser> browser = browser_.lock();
  if (!browser) return true;
  // A browser that is closing or gone is not the plugin's any more.
  const int state = browser->state;
  if (browser->api.EnableBrowserFocus && (state == state_created || state == state_ready)) {
    browser->api.EnableBrowserFocus(browser->handle, gained);
  }
  if (gained) browser->focusGivenAt = std::chrono::steady_clock::now().time_since_epoch().count();
  browser->focused = gained;
  return true;
}

// Switching on during a middle-button pan turns that pan into lasting pan mode with the throttle
// still running. panMode_ is set before middlePan_ is cleared, so an input thread does not find
// both off in between. Switching off during such a pan is ignored, as the button's release ends
// it.
void PlugRunHookListener::set_2d_scrolling_state(bool on) {
  if (middlePan_) {
    if (on) {
      panMode_ = true;
      middlePan_ = false;
    }
    return;
  }
  panMode_ = on;
  if (on) {
    // Outside a hook call there is no current widget: the cursor goes on the
    // embedder.
    std::shared_ptr<PluginBrowser> browser = browser_.lock();
    if (!isMobile && browser) ops_->show_pan_cursor(browser->embedder);
    start_pan_throttle();
  } else {
    throttle_.stop();
  }
}

}  // namespace pluginhost
