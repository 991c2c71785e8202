/*
 * Turns each plugin report into one event that carries the engine's browser id and goes out on the
 * host's channel. The unnumbered navigation and completion calls pass through the numbered ones
 * with load 0, so the check for a closing browser sits in one place for each kind. The browser is
 * held by reference, so its record has to outlive the listener.
 */
#include "pluginhost/plugrun_listener.h"

#include "engine/catalogue/catalogue_messages.h"
#include "pluginhost/plugin_data.h"
#include "pluginhost/plugin_host.h"

namespace pluginhost {

namespace {

// A null from the plugin becomes an empty text, because a string cannot be assigned from a null
// pointer.
const char16_t* text_or_empty(const char16_t* text) {
  return text ? text : u"";
}

}  // namespace

void PlugRunListener::OnNavigate(const char16_t* url) {
  OnNavigateOfLoad(url, 0);
}

void PlugRunListener::OnDocumentComplete() {
  OnDocumentCompleteOfLoad(0);
}

void PlugRunListener::OnNavigateOfLoad(const char16_t* url, unsigned load) {
  if (browser_.state == state_closing) return;
  qvengine::navigate_event event;
  event.browser_id = browser_.id;
  event.text = text_or_empty(url);
  event.load = load;
  browser_.host->send_event(event);
}

void PlugRunListener::OnDocumentCompleteOfLoad(unsigned load) {
  if (browser_.state == state_closing) return;
  qvengine::document_complete_event event;
  event.browser_id = browser_.id;
  event.load = load;
  browser_.host->send_event(event);
}

void PlugRunListener::OnMouseButton(int button, int action, int x, int y) {
  // Button 3 and action 2 have no event and are dropped.
  if (button == 3 || action == 2) return;
  qvengine::mouse_button_event event;
  event.browser_id = browser_.id;
  event.button = button;
  event.action = action;
  event.x = x;
  event.y = y;
  browser_.host->send_event(event);
}

void PlugRunListener::OnBrowserReady(int windowHandle) {
  // The move names state_created as its starting point, but the event goes out whatever the state
  // was.
  browser_.move_state(state_created, state_ready);
  qvengine::browser_ready_event event;
  event.browser_id = browser_.id;
  event.window = windowHandle;
  browser_.host->send_event(event);
}

void PlugRunListener::OnBrowserDestroyed() {
  // The state changes before the event goes out. There is no check for closing here, since the end
  // of a closing browser is just what the engine has to hear of.
  browser_.state = state_destroyed;
  qvengine::browser_destroyed_event event;
  event.browser_id = browser_.id;
  browser_.host->send_event(event);
}

void PlugRunListener::OnConsoleMessage(const char16_t* text) {
  if (browser_.state == state_closing) return;
  qvengine::console_message_event event;
  event.browser_id = browser_.id;
  event.text = text_or_empty(text);
  browser_.host->send_event(event);
}

void PlugRunListener::set_instance_id(int handle) {
  browser_.handle = handle;
}

}  // namespace pluginhost
