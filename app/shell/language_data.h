#pragma once

// The country and charset database the main frame loads early in its
// creation, and the user's territory it is chosen by.
//
//   const wxString territory = LocaleTerritory();                         // "CZ" for cs_CZ.UTF-8
//   LoadLanguageData(utl::GetModuleFolder() + "data/lang.dat", territory);
//
// The territory comes from the locale variables as the C library reads
// them (LC_ALL, else LC_CTYPE, else LANG; the first one set and not
// empty): the letters after "_" up to "." or "@", upper-cased. "C",
// "POSIX" or none give an empty territory.
//
// Threads: the user-interface thread (the database's loading sets the
// process's locale).

#include <wx/string.h>

namespace tools {
class DataNode;
}

// The territory of a locale name ("cs_CZ.UTF-8" gives "CZ").
wxString TerritoryOfLocaleName(const wxString& name);
// The territory of this process's locale variables.
wxString LocaleTerritory();

// The "windows-id" of the first "lang" block of the data file (with its
// numbered companions) whose "iso-code" is the territory; 0 when none
// matches or the territory is empty. Errors of reading pass through.
int CountryIdOfTerritory(const wxString& dataFile, const wxString& territory);
// The same in a data tree read already.
int CountryIdOfTerritory(const tools::DataNode& root, const wxString& territory);

// Loads the database from the data file and, for a non-zero country,
// makes that country's locale the process-wide one
// (tools::loadLocaleCountryInformations). The result and every exception
// are dropped: a missing or damaged file changes nothing and shows
// nothing. Returns the country id it was loaded with (0 also when reading
// failed).
int LoadLanguageData(const wxString& dataFile, const wxString& territory);
