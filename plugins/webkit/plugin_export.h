#pragma once

// Export macro of the WebKit plugin's entry points, and the ids of its
// icons: the PNG files "<id>.png" installed beside the plugin library.

#define WEBKIT_PLUGIN_API extern "C" __attribute__((visibility("default")))

namespace webkit_plugin {

constexpr int icon_id_16 = 1516;
constexpr int icon_id_32 = 1532;

}  // namespace webkit_plugin
