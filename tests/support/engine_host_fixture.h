#pragma once

// An install folder for plugin manager tests: a temporary folder whose
// plugins/ holds one built engine plugin, the test engine unless another
// file name of the build's plugins folder is given (a link to the built one) and whose top
// holds the input hook library (the host loads it from the install folder
// it is sent), with the global
// ApplicationSettings pointing at it, and the real plugrun of the build tree
// as the host program. The test engine's browser entries come from
// QV_TESTENGINE_PARAMETERS (entries separated by a line "---").

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <boost/filesystem.hpp>

#include "engine/application_settings.h"
#include "engine/child_process.h"
#include "engine/plugin_manager.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"
#include "tools/utf_conversion.h"

namespace qv_test {

// Whether the process still exists (a reaped or never-started pid does not).
inline bool process_exists(pid_t pid) {
  if (pid <= 0) return false;
  qvengine::detail::reap_adopted();
  return ::kill(pid, 0) == 0;
}

inline bool queue_exists(const std::string& name) {
  return boost::filesystem::exists("/dev/shm/" + name);
}

class install_folder {
 public:
  explicit install_folder(std::string plugin = "testengine.so") : plugin_(std::move(plugin)) {
    boost::filesystem::create_directories(folder_.path() / "plugins");
    // The test engine is built outside the installed folder.
    const std::string built = plugin_ == "testengine.so" ? std::string(QV_TESTENGINE_DIR "/testengine.so")
                                                         : QV_OUTPUT_DIR "/plugins/" + plugin_;
    boost::filesystem::create_symlink(built, plugin_path());
    boost::filesystem::create_symlink(QV_OUTPUT_DIR "/libqvinputhook.so",
                                      folder_.path() / "libqvinputhook.so");
    qvengine::ApplicationSettings& settings = qvengine::get_global_application_settings();
    saved_ = settings;
    settings.install_folder = wide(folder_.path().string());
    settings.plugins_folder = settings.install_folder + u"/plugins";
    settings.data_folder = settings.install_folder + u"/data";
    settings.language = u"EN";
  }
  ~install_folder() {
    qvengine::get_global_application_settings() = saved_;
    ::unsetenv("QV_TESTENGINE_PARAMETERS");
  }

  std::string plugin_path() const { return (folder_.path() / "plugins" / plugin_).string(); }
  const boost::filesystem::path& path() const { return folder_.path(); }

  // The browser entries of the test engine: one parameter text per entry.
  static void set_entries(const std::vector<std::string>& entries) {
    std::string all;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) all += "---\n";
      all += entries[i];
    }
    ::setenv("QV_TESTENGINE_PARAMETERS", all.c_str(), 1);
  }

  // An environment with the build tree's plugrun and quick watchdogs.
  static qvengine::plugin_manager_environment environment() {
    qvengine::plugin_manager_environment env;
    env.host_folder = wide(QV_OUTPUT_DIR);
    env.watch.period = boost::posix_time::milliseconds(50);
    // A busy machine must not make a host look not responding or hung: with
    // rounds twenty times quicker than the real ones, the real 5 misses would
    // give a host a quarter of a second to answer, and a loaded machine keeps
    // answers back for over a second. A host must stay silent for 5 seconds.
    env.watch.not_responding_misses = 100;
    // The plugin's own kill limit (60 rounds for both engines) would
    // otherwise pass before the host even counts as not responding: a host
    // silent for 5 seconds would be killed in that very round. Twenty
    // rounds a second keep it at the plugin's 60 seconds.
    env.watch.ping_miss_limit_factor = 20;
    env.watch.starting_misses = 400;
    env.watch.initial_ping_miss_limit = 400;
    return env;
  }

 private:
  std::string plugin_;
  temp_dir folder_;
  qvengine::ApplicationSettings saved_;
};

// The engine library of this process started on one test-engine entry (its
// parameters), for tests of one engine's windows (GTK started first).
// provider is the manager's one provider, null when it did not start.
struct one_test_engine {
  explicit one_test_engine(const std::string& entry = std::string())
      : manager((install_folder::set_entries({entry}), install_folder::environment())) {
    manager.LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
    if (manager.browser_plugins().size() == 1u) provider = manager.browser_plugins().at(0);
  }

  install_folder install;
  qvengine::IpPluginManager manager;
  std::shared_ptr<qvengine::PluginProvider> provider;
};

}  // namespace qv_test
