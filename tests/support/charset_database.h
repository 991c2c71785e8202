#pragma once

// The build's charset database (data/lang.dat of the output folder) loaded
// for the user's country the editor's and the workspaces' tests assume, the
// United Kingdom, once a process: the charset lists and detection read it.
//
//   static void SetUpTestSuite() { ASSERT_TRUE(qv_test::load_charset_database()); }
//
// Needs QV_OUTPUT_DIR, which the test's target defines.

#include <string>

#include "charset/charsets_database.h"
#include "charset/unicode_library.h"

namespace qv_test {

// The United Kingdom's country code in the database.
constexpr int kUnitedKingdom = 44;

inline bool load_charset_database() {
  static const bool loaded = [] {
    tools::unicodeLibInitialize();
    const std::string path = QV_OUTPUT_DIR "/data/lang.dat";
    return tools::loadLocaleCountryInformations(tools::module_u16string(path.begin(), path.end()),
                                                kUnitedKingdom);
  }();
  return loaded;
}

}  // namespace qv_test
