#pragma once

// Stand-in for the source editor's language, until the editor's encoding
// lists are built: what GetEditorLanguage (app/shell/app_singletons.h)
// holds. Its country id stays 0: the profile value "Settings"/"Lang" is not
// read and no locale is made from it.

#include <cstdint>

struct EditorLanguageHolder {
  EditorLanguageHolder();

  // The country whose locale names the editor's charsets.
  std::int32_t countryId = 0;
};
