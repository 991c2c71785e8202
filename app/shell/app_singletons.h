#pragma once

// The program's process-wide objects: one getter each, made on first use and
// torn down with the program in the reverse order of their creation
// (app/utl/lazy_singleton.h, app/utl/teardown_list.h).
//
//   utl::InstanceChecker& checker = GetInstanceChecker();
//
// To add one: declare its getter here, and in app_singletons.cpp give it one
// utl::LazySingleton object (its name, how it is made when `new T` is not
// enough, and its last step before it is freed when it has one) and a
// one-line getter. Nothing else registers it: the first Get puts its
// teardown on the program's list.
//
// Every getter may be called from any thread and never returns null; called
// after the program's teardown it throws std::logic_error
// (utl::kUsedAfterTeardown). The objects themselves say which thread uses
// them. The context registry (CQVContext::Instance, app/workspaces/context.h)
// follows the same pattern in its own folder.

class BrowserCommandList;
class CQVMainAddressBarHistory;
class CQVProfile;
class PluginManagerHolder;
class ProjectList;
struct EditorFrameHolder;
struct EditorLanguageHolder;
struct GeneralSettings;

namespace utl {
class InstanceChecker;
}

// The fixed text of the std::logic_error GetPluginManagerHolder throws when
// its first call does not come from the user-interface thread.
extern const char kPluginHolderOffUiThread[];

// The single-instance check: made at the very start of main, before GTK opens
// the display (the second-start hand-over); its teardown stops serving the
// instance socket and removes it.
utl::InstanceChecker& GetInstanceChecker();

// The holder of the one source editor window (null frame while none exists);
// its teardown frees the holder only, the window goes with the window system.
EditorFrameHolder& GetEditorFrameHolder();

// The source editor's language.
EditorLanguageHolder& GetEditorLanguage();

// The profile, "profile.ini" in the per-user folder (GetAppDataFolder), read
// when it is made (at start-up); every write has reached the file already,
// so its teardown only frees it. User-interface thread.
CQVProfile& GetAppProfile();

// The general settings, with their defaults until SettingsFile::LoadConfig
// fills them; freed at the teardown (config.ini is written when the main
// window closes, not here).
GeneralSettings& GetGeneralSettings();

// The plugin holder with a new engine plugin manager. The manager adopts the
// thread that makes it as the process's GTK thread, so the first call must
// come from the user-interface thread once wx has started (wx's main
// thread); a first call from any other thread, or before wx started, makes
// nothing and throws std::logic_error (kPluginHolderOffUiThread). Later
// calls return the holder on any thread. Its teardown destroys the manager
// (the main frame released the plugins before).
PluginManagerHolder& GetPluginManagerHolder();

// The engines numbered in name order: empty until the post-create
// initialisation fills it; freed at the teardown (the providers it points
// to are not touched).
BrowserCommandList& GetBrowserCommandList();

// The project list, read from prjmdata.dat when it is made; its teardown
// writes prjmdata.dat, so a list that was never edited is written back at
// every exit.
ProjectList& GetProjectList();

// The main window's address-bar history, read from history.dat when it is
// made (every Add saves it); freed at the teardown.
CQVMainAddressBarHistory& GetMainAddressBarHistory();
