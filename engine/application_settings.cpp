/*
 * Keeps one settings object at namespace scope and returns a mutable reference.
 */
#include "engine/application_settings.h"

namespace qvengine {

namespace {
ApplicationSettings global_application_settings;
}  // namespace

ApplicationSettings& get_global_application_settings() {
  return global_application_settings;
}

}  // namespace qvengine
