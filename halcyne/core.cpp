/*
 * Keeps the engine's process-wide state, a running flag and the start settings, behind one mutex,
 * and drives start and stop. Stopping goes in a fixed order: the flag is cleared, the loads are
 * stopped, the sink's threads are joined and only then are retired targets released.
 */
#include "halcyne/core.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "halcyne/css/document_css.h"
#include "halcyne/document.h"
#include "halcyne/settings.h"

namespace halcyne {
namespace core {

namespace {
std::mutex g_engine_mutex;
bool g_running = false;
// Stays true after a stop, so a later start does not initialise curl a second time.
bool g_curl_started = false;
HalcyneInitializationSettings g_settings;
}  // namespace

void initialize_engine(const HalcyneInitializationSettings& settings) {
  std::lock_guard<std::mutex> lock(g_engine_mutex);
  if (!g_curl_started) {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw std::runtime_error("The network library could not be started");
    g_curl_started = true;
  }
  detail::reset_debug_settings();
  const char* debug = std::getenv("HALCYNE_DEBUG_SETTINGS");
  ::settings::show_debug_settings = debug != nullptr && std::string(debug) == "1";
  g_settings = settings;
  g_running = true;
  css_side::install();
}

void deinitialize_engine() {
  {
    // The lock ends with this block, so a thread being joined below can still call engine_running
    // or engine_settings without a deadlock.
    std::lock_guard<std::mutex> lock(g_engine_mutex);
    g_running = false;
  }
  try {
    detail::DocumentCore::stop_all();
  } catch (...) {
  }
  halcyne_thread_sink().join_all();
  detail::release_retired_targets();
}

bool engine_running() {
  std::lock_guard<std::mutex> lock(g_engine_mutex);
  return g_running;
}

HalcyneInitializationSettings engine_settings() {
  std::lock_guard<std::mutex> lock(g_engine_mutex);
  return g_settings;
}

tools::thread_sink& halcyne_thread_sink() {
  static tools::thread_sink sink;
  return sink;
}

}  // namespace core
}  // namespace halcyne
