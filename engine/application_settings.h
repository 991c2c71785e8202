#pragma once

// The engine library's one global ApplicationSettings record.
//
// It is constructed empty when the library is loaded and destroyed when it is
// unloaded. The engine start-up fills it on the user-interface thread before
// any plugin provider exists and nothing changes it afterwards, so readers
// take no lock.

#include "engine/catalogue/application_settings.h"
#include "engine/engine_export.h"

namespace qvengine {

QVENGINE_API ApplicationSettings& get_global_application_settings();

}  // namespace qvengine
