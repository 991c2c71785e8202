#pragma once

// Integers of the program's profile ("profile.ini" in the per-user folder)
// for the windows of the control library, which cannot reach the shell that
// owns the profile. Sections keep the registry key names; a backslash
// separates key levels ("Settings\WebTool").
//
//   int width = ReadProfileInt("Settings", "ConsoleSplitWidth", 0);
//   WriteProfileInt("Settings", "ConsoleSplitWidth", width);
//
// By default the values go through wxConfigBase::Get(false), the
// application's configuration object, with "\" turned into wx's level
// separator "/"; without one, reads give the default and writes are lost.
// The shell may route both through its own profile with SetProfileIntStore.
//
// User-interface thread only.

#include <wx/string.h>

#include <functional>

struct ProfileIntStore {
  std::function<int(const wxString& section, const wxString& entry, int defaultValue)> read;
  std::function<bool(const wxString& section, const wxString& entry, int value)> write;
};

// The value, or defaultValue when it is missing or no number.
int ReadProfileInt(const wxString& section, const wxString& entry, int defaultValue);
// Whether the value was stored.
bool WriteProfileInt(const wxString& section, const wxString& entry, int value);

// Replaces the road to the profile; a store without both functions restores
// the default road.
void SetProfileIntStore(ProfileIntStore store);
