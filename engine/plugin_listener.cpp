/*
 * Supplies default listener callbacks, and the body derived destructors need from the pure virtual
 * one.
 */
#include "engine/plugin_listener.h"

namespace qvengine {

void PluginListener::OnListenerDetach() {}

void PluginListener::XOnBrowserReady(void*) {
  OnBrowserReady();
}

PluginListener::~PluginListener() {}

}  // namespace qvengine
