#pragma once

// The source editor's language: the country whose locale names the
// charsets and areas of the encoding menus (encoding_lists.h). The shell
// makes it once, on first use, from the profile value "Settings"/"Lang"
// (GetEditorLanguage, app/shell/app_singletons.h), so a changed setting
// takes effect at the next start.

#include <cstdint>

// The country of a "Lang" value: 1029 (Czech) gives 420, the Czech
// Republic; every other value gives 0, the database's default names.
std::int32_t EditorCountryOfLang(std::int32_t lang);

struct EditorLanguageHolder {
  explicit EditorLanguageHolder(std::int32_t lang = 0);

  // The country whose locale names the editor's charsets.
  std::int32_t countryId = 0;
};
