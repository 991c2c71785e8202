/*
 * Holds the program's shared objects, each in a LazySingleton at namespace scope that makes its
 * object in the first Get and hands out the same one afterwards. Where plain construction is not
 * enough, a maker function reads the stored data or checks the thread first. Makers may call other
 * getters, as the editor language does with the profile, so one first call can create two objects.
 */
#include "app/shell/app_singletons.h"

#include <wx/thread.h>

#include <stdexcept>

#include "app/editor/editor_frame_holder.h"
#include "app/editor/editor_language.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/project_list.h"
#include "app/shell/qv_profile.h"
#include "app/utl/instance_checker.h"
#include "app/utl/lazy_singleton.h"
#include "app/utl/shell_folders.h"

const char kPluginHolderOffUiThread[] =
    "the plugin holder is made on the user-interface thread, after wx has started";

namespace {

utl::LazySingleton<utl::InstanceChecker> g_instanceChecker("instance checker");
utl::LazySingleton<EditorFrameHolder> g_editorFrameHolder("editor frame holder");
// Read once: a changed "Lang" reaches the editor at the next start.
utl::LazySingleton<EditorLanguageHolder> g_editorLanguage("editor language", [] {
  return new EditorLanguageHolder(GetAppProfile().GetProfileInt("Settings", "Lang", 0));
});
utl::LazySingleton<CQVProfile> g_appProfile("profile", [] {
  return new CQVProfile(GetAppDataFolder() + "profile.ini");
});

utl::LazySingleton<GeneralSettings> g_generalSettings("general settings");

// wx's main thread is the user-interface thread; before wx has started
// there is none (wx then calls every thread its main one).
PluginManagerHolder* MakePluginManagerHolder() {
  // The id is tested first because IsMain alone would also be true before wx has started; throwing
  // before the new means that no holder is made on a wrong thread.
  if (wxThread::GetMainId() == 0 || !wxThread::IsMain()) throw std::logic_error(kPluginHolderOffUiThread);
  return new PluginManagerHolder();
}

utl::LazySingleton<PluginManagerHolder> g_pluginManagerHolder("plugin holder", MakePluginManagerHolder);

utl::LazySingleton<BrowserCommandList> g_browserCommandList("browser command list");

// The only object here with a last step: Load fills the list before the first caller sees it, and
// Save writes it back just before it is freed.
utl::LazySingleton<ProjectList> g_projectList(
    "project list",
    [] {
      auto* list = new ProjectList();
      list->Load();
      return list;
    },
    [](ProjectList& list) { list.Save(); });

// No last step is given, since the history is saved at each Add.
utl::LazySingleton<CQVMainAddressBarHistory> g_mainAddressBarHistory("address-bar history", [] {
  auto* history = new CQVMainAddressBarHistory();
  history->Load();
  return history;
});

}  // namespace

utl::InstanceChecker& GetInstanceChecker() {
  return g_instanceChecker.Get();
}

EditorFrameHolder& GetEditorFrameHolder() {
  return g_editorFrameHolder.Get();
}

EditorLanguageHolder& GetEditorLanguage() {
  return g_editorLanguage.Get();
}

CQVProfile& GetAppProfile() {
  return g_appProfile.Get();
}

GeneralSettings& GetGeneralSettings() {
  return g_generalSettings.Get();
}

PluginManagerHolder& GetPluginManagerHolder() {
  return g_pluginManagerHolder.Get();
}

BrowserCommandList& GetBrowserCommandList() {
  return g_browserCommandList.Get();
}

ProjectList& GetProjectList() {
  return g_projectList.Get();
}

CQVMainAddressBarHistory& GetMainAddressBarHistory() {
  return g_mainAddressBarHistory.Get();
}
