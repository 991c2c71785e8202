#pragma once

// The application-wide user settings of the program: how it starts, its
// home page, the workspace of new tabs, the source editor's options, the
// external editor, "Track Changes", the plugins the user switched off and
// where the usage statistics are sent.
// Made with the defaults below, filled from config.ini at start-up
// (SettingsFile::LoadConfig), changed by the Options dialog and a few ribbon
// commands, and written back by SettingsFile::SaveConfig.
//
//   GeneralSettings& settings = GetGeneralSettings();
//   if (settings.AutoRefresh) monitor.Start(folder);
//   browser.Navigate(settings.GetHomePage());
//
// The per-workspace display settings (bars, rulers, browser sizes) and the
// tracked project are not here: they live in the workspace records of the
// context registry and only pass through config.ini.
//
// Threads: the user-interface thread only; no lock.

#include <wx/string.h>

#include <cstdint>
#include <vector>

// The address of the welcome page installed with the program
// ("data/welcome.html" in the program's folder), the default home page.
wxString GetWelcomePageUrl();

struct GeneralSettings {
  // Every field at its default; HomePage is GetWelcomePageUrl().
  GeneralSettings();

  // Copies of the text fields.
  wxString GetHomePage() const { return HomePage; }
  wxString GetLastPageModeDesign() const { return LastPageModeDesign; }
  wxString GetLastPageModeView() const { return LastPageModeView; }
  wxString GetExternalEditorPath() const { return ExternalEditorPath; }

  // Whole-list assignment (into RestrictedPlugins, or out of it).
  static void AssignList(std::vector<wxString>& target, const std::vector<wxString>& source) {
    target = source;
  }

  // The switches are true when not 0; the Options pages store 0 or 1.
  // "Start with empty document" in the internal editor.
  std::int32_t EditorEmptyDocument = 0;
  // The source editor shows line numbers.
  std::int32_t EditorLineNumbers = 1;
  // The Editor command and the page-source viewer start ExternalEditorPath.
  std::int32_t ExternalEditor = 0;
  // Carried through config.ini; nothing depends on them.
  std::int32_t EditorToolBar = 1;
  std::int32_t EditorStatusBar = 1;
  // "Track Changes": the tracked project's folder is watched and the
  // browsers refresh when it changes.
  std::int32_t AutoRefresh = 1;
  // A switch from the Design to the View workspace of a tab takes the
  // Design workspace's page over.
  std::int32_t SameUri = 0;
  // What the Home command opens and start-up choice 0 loads.
  wxString HomePage;
  // What start-up choice 1 loads in the Design and the View workspace.
  wxString LastPageModeDesign = wxS("about:blank");
  wxString LastPageModeView = wxS("about:blank");
  // Full path of the external editor program.
  wxString ExternalEditorPath;
  // 0 "Start with home page", 1 "Start from last time", 2 "Start with a
  // blank page".
  std::int32_t Startup = 0;
  // Workspace mode of the first tab at start-up: 0 Design, 2 Compare, any
  // other value View.
  std::int32_t LastWorkspace = 1;
  // Workspace mode of every further new tab: 0 Design, 1 View, 2 Compare.
  std::int32_t DefaultWorkspace = 1;
  // File names of the engine plugins the user switched off, as loaded at
  // start-up (a change on the Plugins page takes effect at the next start).
  std::vector<wxString> RestrictedPlugins;
  // The http:// address the usage statistics are posted to; empty (the
  // default) sends nothing. Set by the user in config.ini and read at
  // start-up, before the engine library starts the statistics.
  wxString StatisticsAddress;
};
