#pragma once

// The engine library's folders, language and page script: the record the
// engine start-up fills once and every plugin host receives (its first eight
// fields) as the first message on a new channel. It is the record plugins
// are handed, so the engine uses the plugin interface's declaration.

#include "plugin_api/plugin_types.h"

namespace qvengine {

using ApplicationSettings = plugin_api::ApplicationSettings;

}  // namespace qvengine
