/*
 * Takes the focus back from browsers that were given it at least settle ago.
 */
#include "pluginhost/host_focus.h"

#include "pluginhost/plugrun_hook_listener.h"

namespace pluginhost {

void drop_browser_focus(PluginData& data, std::chrono::steady_clock::time_point now,
                        std::chrono::milliseconds settle) {
  for (auto& entry : data.browsers) {
    PluginBrowser& browser = *entry.second;
    if (!browser.hookListener || !browser.focused) continue;
    // focusGivenAt holds steady_clock ticks. With settle at 300 ms, a focus given 299 ms ago stays
    // and one given 300 ms ago is dropped.
    const std::chrono::steady_clock::time_point given{
        std::chrono::steady_clock::duration(browser.focusGivenAt)};
    if (now - given < settle) continue;
    browser.hookListener->OnFocusChange(false);
  }
}

}  // namespace pluginhost
