// The engine library's loading alone, as the program does it but without
// any window: GTK starts, the engine library starts, the plugin manager
// loads the plugins of a tree. Writes "loaded <engines>" on standard output
// when loading has returned, then ends.
//
//   qv_bench_main_frame_loader <tree folder> <switched-off plugin or "">

#include <stdlib.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "engine/application_settings.h"
#include "engine/engine_initialization.h"
#include "engine/plugin_manager.h"
#include "tools/utf_conversion.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  ::setenv("GDK_BACKEND", "x11", 1);
  gtk_init(&argc, &argv);
  const std::string tree = argv[1];
  const char* temp = std::getenv("TMPDIR");
  const tools::module_wstring install = tools::windows::utf8_to_utf16(tree);
  qvengine::EngineInitializationSettings folders;
  folders.user_folder = tools::windows::utf8_to_utf16(std::string(temp != nullptr ? temp : "/tmp"));
  folders.temp_folder = folders.user_folder;
  qvengine::StatisticsInformation information;
  information.application_version = u"1.3.1";
  if (!qvengine::uniform_engine_initialization(folders, information)) return 1;
  // The plugins of the tree, as the program started from it sees them.
  qvengine::ApplicationSettings& settings = qvengine::get_global_application_settings();
  settings.install_folder = install;
  settings.plugins_folder = install + u"/plugins";
  int engines = 0;
  {
    qvengine::plugin_manager_environment environment;
    environment.host_folder = install;
    qvengine::IpPluginManager manager(environment);
    tools::module_vector<tools::module_wstring> restricted;
    if (*argv[2] != 0) restricted.push_back(tools::windows::utf8_to_utf16(std::string(argv[2])));
    unsigned invalid = 0;
    manager.LoadPlugins(restricted, &invalid, 1);
    engines = static_cast<int>(manager.browser_plugins().size());
    std::printf("loaded %d\n", engines);
    std::fflush(stdout);
    manager.ReleasePlugins();
  }
  qvengine::uniform_engine_shutdown();
  return engines > 0 ? 0 : 1;
}
