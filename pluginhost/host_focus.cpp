#include "pluginhost/host_focus.h"

#include "pluginhost/plugrun_hook_listener.h"

namespace pluginhost {

void drop_browser_focus(PluginData& data) {
  for (auto& entry : data.browsers) {
    PluginBrowser& browser = *entry.second;
    if (browser.hookListener && browser.focused) browser.hookListener->OnFocusChange(false);
  }
}

}  // namespace pluginhost
