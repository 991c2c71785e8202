#pragma once

// The country and charset database the main frame loads early in its
// creation, and the user's territory it is chosen by.
//
//   const wxString territory = LocaleTerritory();                         // "CZ" for cs_CZ.UTF-8
//   LoadLanguageData(utl::GetModuleFolder() + "data/lang.dat", territory);
//
// The territory comes from the locale variables as the C library reads
// them (LC_ALL, else LC_CTYPE, else LANG; the first one set and not
// empty): the letters after "_" up to "." or "@", upper-cased. A name with
// a language but no territory ("de", "ja.UTF-8") gives the territory where
// that language is most likely spoken (ICU's likely subtags: "DE", "JP").
// "C", "POSIX" ("C.UTF-8" too) or none give an empty territory.
//
// Without a country (no territory, or one the database does not know) the
// process-wide locale is the database's neutral one: its first list is
// Unicode alone and every area with its charsets is there, so every charset
// the database knows can still be chosen.
//
// Threads: the user-interface thread (the database's loading sets the
// process's locale).

#include <wx/string.h>

namespace tools {
class DataNode;
}

// The territory of a locale name ("cs_CZ.UTF-8" gives "CZ", "de" gives
// "DE", "C.UTF-8" none).
wxString TerritoryOfLocaleName(const wxString& name);
// The territory of this process's locale variables.
wxString LocaleTerritory();

// The "windows-id" of the first "lang" block of the data file (with its
// numbered companions) whose "iso-code" is the territory; 0 when none
// matches or the territory is empty. Errors of reading pass through.
int CountryIdOfTerritory(const wxString& dataFile, const wxString& territory);
// The same in a data tree read already.
int CountryIdOfTerritory(const tools::DataNode& root, const wxString& territory);

// Loads the database from the data file and makes the territory's
// country's locale the process-wide one (tools::loadLocaleCountryInformations),
// or, without a country, the database's neutral locale. Every exception is
// dropped: a missing or damaged file changes nothing and shows nothing.
// Returns the country id it was loaded with (0 also when reading failed).
int LoadLanguageData(const wxString& dataFile, const wxString& territory);
