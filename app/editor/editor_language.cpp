/*
 * Turns the profile's language number into the country the editor holds.
 */
#include "app/editor/editor_language.h"

std::int32_t EditorCountryOfLang(std::int32_t lang) {
  return lang == 1029 ? 420 : 0;
}

EditorLanguageHolder::EditorLanguageHolder(std::int32_t lang) : countryId(EditorCountryOfLang(lang)) {}
