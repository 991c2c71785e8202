#pragma once

// config.ini in the per-user folder: the general settings, the display
// settings of the three workspace modes, the tracked project and the
// plugins the user switched off, kept between runs.
//
//   SettingsFile file(GetGeneralSettings(), CQVContext::Instance(),
//                     [] { return GetPluginManagerHolder().GetRestrictedPlugins(); });
//   file.LoadConfig();      // once, in the main frame's creation, before the plugins load
//   ...
//   file.SaveConfig();      // on WM_QV_HOMEPAGECHANGED and when the main window closes
//
// LoadConfig fills the general settings, and the workspace records of tab
// key 0 (the current tab while the main frame is being made): display
// flags through the frame and view lists' show operations, browser sizes
// (widths above 4000 and heights above 8000 are cut to those, nothing
// else is changed), automatic size and the tracked project. A missing,
// unreadable or damaged file gives the display defaults and leaves the
// general settings at their defaults; a damaged one is reported on
// standard error and kept as config.ini.damaged by the next save.
//
// SaveConfig writes the whole file anew, in this order: "Version" 1, the
// display flags, "HomePage", "Startup", the current URLs of the Design and
// View workspaces, "SameUri", "LastWorkspace" (the current tab's mode),
// "DefaultWorkspace", the browser sizes and automatic-size flags, the
// tracked project, the editor settings, "StatisticsAddress" (empty unless
// the user set one), "AutoRefresh", and "RestrictedPlugins" only when the
// plugin holder has switched-off plugins.
// Everything is taken from the current tab and the general settings at the
// moment of the save; a key the file held but the list lacks is gone
// after it. The file is replaced in one step (a crash or a full disk
// leaves the old one); a failed save is silent and the next one writes
// everything again.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <functional>

#include "app/shell/per_user_file.h"

class CQVContext;
struct GeneralSettings;

class SettingsFile {
 public:
  // The switched-off plugins joined with "," (empty when none).
  using RestrictedPluginsSource = std::function<wxString()>;

  // The file GetAppDataFolder() + "config.ini".
  SettingsFile(GeneralSettings& settings, CQVContext& context, RestrictedPluginsSource restrictedPlugins);
  SettingsFile(GeneralSettings& settings, CQVContext& context, RestrictedPluginsSource restrictedPlugins,
               const wxString& path);

  void LoadConfig();
  // True when the file was replaced (the program does not look).
  bool SaveConfig();

  const PerUserFile& GetFile() const { return file_; }

 private:
  // Design title bars, tool bars and rulers shown, View rulers hidden,
  // Compare title bars and rulers shown, in the records of tab key 0.
  void ApplyDisplayDefaults();

  GeneralSettings& settings_;
  CQVContext& context_;
  RestrictedPluginsSource restrictedPlugins_;
  PerUserFile file_;
};
