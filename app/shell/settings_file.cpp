/*
 * Carries the general settings and the workspace display state between memory and one ini file,
 * through a ConfigStore that lives only as long as a single load or save. Loading reads the file
 * into the store, then hands the values to the settings struct or to a tab's workspace records,
 * with a fallback for a missing key. Saving goes the other way, but takes the last pages, the last
 * workspace and the restricted plugins from live objects instead of the settings struct. The key
 * names bind the two directions together, so a name changed in one must change in the other.
 */
#include "app/shell/settings_file.h"

#include <algorithm>
#include <utility>

#include "app/shell/config_store.h"
#include "app/shell/general_settings.h"
#include "app/utl/shell_folders.h"
#include "app/workspaces/context.h"

namespace {

// Limits applied to the browser sizes on load (never on save).
constexpr std::int32_t kMaxBrowserWidth = 4000;
constexpr std::int32_t kMaxBrowserHeight = 8000;

// Ties a workspace mode to its three key names, so that loading and saving loop over the same rows
// and use the same spelling.
struct ModeKeys {
  std::int32_t mode;
  const char* width;
  const char* height;
  const char* autoSize;
};

constexpr ModeKeys kModeKeys[] = {
    {kWorkspaceModeDesign, "BrowserWidthModeDesign", "BrowserHeightModeDesign", "AutoBrowserSizeModeDesign"},
    {kWorkspaceModeView, "BrowserWidthModeView", "BrowserHeightModeView", "AutoBrowserSizeModeView"},
    {kWorkspaceModeCompare, "BrowserWidthModeCompare", "BrowserHeightModeCompare",
     "AutoBrowserSizeModeCompare"},
};

}  // namespace

// The file name is joined on with no separator, so the folder must already end with one.
SettingsFile::SettingsFile(GeneralSettings& settings, CQVContext& context,
                           RestrictedPluginsSource restrictedPlugins)
    : SettingsFile(settings, context, std::move(restrictedPlugins), GetAppDataFolder() + "config.ini") {}

// Settings and context are kept as references and must outlive this object. The plugin source is
// only stored here; SaveConfig calls it.
SettingsFile::SettingsFile(GeneralSettings& settings, CQVContext& context,
                           RestrictedPluginsSource restrictedPlugins, const wxString& path)
    : settings_(settings),
      context_(context),
      restrictedPlugins_(std::move(restrictedPlugins)),
      file_(path, ConfigStore::kFileCap) {}

// These values match the fallbacks LoadConfig passes to GetInt, so a file that cannot be loaded
// and a file without these keys give the same display. Change both together.
void SettingsFile::ApplyDisplayDefaults() {
  std::shared_ptr<CQVContext::Impl>& tab = context_.GetTab(0);
  CQVViewLists& design = tab->GetData(kWorkspaceModeDesign)->lists;
  design.frames.ShowTitleBars(1);
  design.frames.ShowToolBars(1);
  design.views.ShowRulers(1);
  tab->GetData(kWorkspaceModeView)->lists.views.ShowRulers(0);
  CQVViewLists& compare = tab->GetData(kWorkspaceModeCompare)->lists;
  compare.frames.ShowTitleBars(1);
  compare.views.ShowRulers(1);
}

void SettingsFile::LoadConfig() {
  ConfigStore store;
  // On this path only the display flags are set: browser sizes, tracked project and general
  // settings keep the values they had before the call.
  if (!store.Load(file_)) {
    ApplyDisplayDefaults();
    return;
  }

  {
    std::shared_ptr<CQVContext::Impl>& tab = context_.GetTab(0);
    CQVViewLists& design = tab->GetData(kWorkspaceModeDesign)->lists;
    design.frames.ShowTitleBars(store.GetInt("TitleBarsModeDesign", 1));
    design.frames.ShowToolBars(store.GetInt("ToolBarsModeDesign", 1));
    design.views.ShowRulers(store.GetInt("RulersModeDesign", 1));
    tab->GetData(kWorkspaceModeView)->lists.views.ShowRulers(store.GetInt("RulersModeView", 0));
    CQVViewLists& compare = tab->GetData(kWorkspaceModeCompare)->lists;
    compare.frames.ShowTitleBars(store.GetInt("TitleBarsModeCompare", 1));
    compare.views.ShowRulers(store.GetInt("RulersModeCompare", 1));
  }

  {
    // Sizes go to the current tab, while the flags above and the tracked project go to key 0. Both
    // are the same tab only while the main frame is being made, so the load belongs there.
    std::shared_ptr<CQVContext::Impl>& tab = context_.GetCurrentTab();
    for (const ModeKeys& keys : kModeKeys) {
      CQVContextData& data = tab->GetData(keys.mode)->settings;
      // Only the top is bounded: a stored width of 5000 becomes 4000, a missing one becomes 1280,
      // and a small or negative one passes unchanged.
      data->browserWidth = std::min(store.GetInt(keys.width, 1280), kMaxBrowserWidth);
      data->browserHeight = std::min(store.GetInt(keys.height, 1024), kMaxBrowserHeight);
    }
    for (const ModeKeys& keys : kModeKeys)
      tab->GetData(keys.mode)->settings->automaticSize = store.GetInt(keys.autoSize, 1);
  }

  context_.GetTab(0)->SetTrackedProject(store.GetString("TrackedProject", wxString()));

  // A fresh struct supplies the fallbacks, so a missing key resets its setting to the built-in
  // default instead of keeping what settings_ held.
  const GeneralSettings defaults;
  settings_.HomePage = store.GetString("HomePage", defaults.HomePage);
  settings_.LastPageModeDesign = store.GetString("LastPageModeDesign", defaults.LastPageModeDesign);
  settings_.LastPageModeView = store.GetString("LastPageModeView", defaults.LastPageModeView);
  settings_.Startup = store.GetInt("Startup", defaults.Startup);
  settings_.SameUri = store.GetInt("SameUri", defaults.SameUri);
  settings_.LastWorkspace = store.GetInt("LastWorkspace", defaults.LastWorkspace);
  settings_.DefaultWorkspace = store.GetInt("DefaultWorkspace", defaults.DefaultWorkspace);
  settings_.EditorEmptyDocument = store.GetInt("EditorEmptyDocument", defaults.EditorEmptyDocument);
  settings_.EditorLineNumbers = store.GetInt("EditorLineNumbers", defaults.EditorLineNumbers);
  settings_.ExternalEditor = store.GetInt("ExternalEditor", defaults.ExternalEditor);
  settings_.ExternalEditorPath = store.GetString("ExternalEditorPath", defaults.ExternalEditorPath);
  settings_.EditorToolBar = store.GetInt("EditorToolBar", defaults.EditorToolBar);
  settings_.EditorStatusBar = store.GetInt("EditorStatusBar", defaults.EditorStatusBar);
  settings_.AutoRefresh = store.GetInt("AutoRefresh", defaults.AutoRefresh);
  settings_.StatisticsAddress = store.GetString("StatisticsAddress", defaults.StatisticsAddress);

  // This fills the settings' own list, but SaveConfig does not write that list back; it asks
  // restrictedPlugins_ instead.
  std::vector<wxString> restricted;
  store.GetRestrictedPlugins(restricted);
  GeneralSettings::AssignList(settings_.RestrictedPlugins, restricted);
}

// Reads everything from the current tab, including the flags and the tracked project that
// LoadConfig puts into key 0. With several tabs open, the tab that is current at the save decides
// what the next run starts with.
bool SettingsFile::SaveConfig() {
  std::shared_ptr<CQVContext::Impl>& tab = context_.GetCurrentTab();
  CQVContext::Impl::Data& design = *tab->GetData(kWorkspaceModeDesign);
  CQVContext::Impl::Data& view = *tab->GetData(kWorkspaceModeView);
  CQVContext::Impl::Data& compare = *tab->GetData(kWorkspaceModeCompare);

  ConfigStore store;
  store.SetInt("Version", 1);
  store.SetInt("TitleBarsModeDesign", design.lists.frames.AreTitleBarsShown());
  store.SetInt("ToolBarsModeDesign", design.lists.frames.AreToolBarsShown());
  store.SetInt("RulersModeDesign", design.lists.views.AreRulersShown());
  store.SetInt("RulersModeView", view.lists.views.AreRulersShown());
  store.SetInt("TitleBarsModeCompare", compare.lists.frames.AreTitleBarsShown());
  store.SetInt("RulersModeCompare", compare.lists.views.AreRulersShown());
  store.SetString("HomePage", settings_.HomePage);
  store.SetInt("Startup", settings_.Startup);
  // The live workspace URLs are saved, not settings_.LastPageModeDesign and LastPageModeView,
  // which this class sets only on load. LastWorkspace below likewise comes from the tab's mode.
  store.SetString("LastPageModeDesign", design.settings.GetUrl());
  store.SetString("LastPageModeView", view.settings.GetUrl());
  store.SetInt("SameUri", settings_.SameUri);
  store.SetInt("LastWorkspace", tab->mode);
  store.SetInt("DefaultWorkspace", settings_.DefaultWorkspace);
  for (const ModeKeys& keys : kModeKeys) {
    const CQVContextData& data = tab->GetData(keys.mode)->settings;
    // Sizes are written as they are: a width of 5000 is stored as 5000 and cut to 4000 by the next
    // load.
    store.SetInt(keys.width, data->browserWidth);
    store.SetInt(keys.height, data->browserHeight);
  }
  // A second pass, so that the automatic-size keys follow all the sizes instead of being mixed in
  // with them.
  for (const ModeKeys& keys : kModeKeys)
    store.SetInt(keys.autoSize, tab->GetData(keys.mode)->settings->automaticSize);
  store.SetString("TrackedProject", tab->GetTrackedProject());
  store.SetInt("EditorEmptyDocument", settings_.EditorEmptyDocument);
  store.SetInt("EditorLineNumbers", settings_.EditorLineNumbers);
  store.SetInt("ExternalEditor", settings_.ExternalEditor);
  store.SetString("ExternalEditorPath", settings_.ExternalEditorPath);
  store.SetInt("EditorToolBar", settings_.EditorToolBar);
  store.SetInt("EditorStatusBar", settings_.EditorStatusBar);
  store.SetString("StatisticsAddress", settings_.StatisticsAddress);
  store.SetInt("AutoRefresh", settings_.AutoRefresh);
  // Calling an empty std::function throws, so a missing source is treated as an empty list. An
  // empty list leaves the key out altogether.
  const wxString restricted = restrictedPlugins_ ? restrictedPlugins_() : wxString();
  if (!restricted.empty()) store.SetString("RestrictedPlugins", restricted);
  return store.Save(file_);
}
