#include "app/shell/app_singletons.h"

#include "app/editor/editor_frame_holder.h"
#include "app/editor/editor_language_standin.h"
#include "app/shell/qv_profile.h"
#include "app/utl/instance_checker.h"
#include "app/utl/lazy_singleton.h"
#include "app/utl/shell_folders.h"

namespace {

utl::LazySingleton<utl::InstanceChecker> g_instanceChecker("instance checker");
utl::LazySingleton<EditorFrameHolder> g_editorFrameHolder("editor frame holder");
utl::LazySingleton<EditorLanguageHolder> g_editorLanguage("editor language");
utl::LazySingleton<CQVProfile> g_appProfile("profile", [] {
  return new CQVProfile(GetAppDataFolder() + "profile.ini");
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
