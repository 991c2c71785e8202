// Saves numbered versions of one page through the source editor's save
// (the text encoded in windows-1250 and written whole) in a loop until it is
// killed. On standard output it writes "+" when a save starts (for
// "direct", once its bytes are ready) and the version's number once it
// finished.
//
//   qv_test_editor_save_writer FILE FIRST [direct]
//
// Version n is EditorSaveVersion(n) (editor_save_versions.h). With "direct"
// the same bytes are written straight into the file, truncated first and
// then in blocks of 4096 bytes, so the crash test can show it sees a torn
// file.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "app/editor/editor_file.h"
#include "app/utl/charset_helpers.h"
#include "tests/support/direct_write.h"
#include "tests/support/editor_save_versions.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const std::string path = argv[1];
  const bool direct = argc == 4 && std::string(argv[3]) == "direct";
  for (long n = std::atol(argv[2]);; ++n) {
    const std::string text = editor_save_versions::Text(n);
    bool saved = false;
    if (direct) {
      std::string bytes;
      if (!utl::EncodeWholeText(text, u"windows-1250", bytes)) return 1;
      if (::write(1, "+\n", 2) != 2) return 1;
      saved = qv_test::write_directly(path, bytes, 0644);
    } else {
      if (::write(1, "+\n", 2) != 2) return 1;
      std::error_code error;
      saved = SaveEditorText(path, text, u"windows-1250", error) == SaveFailure::None;
    }
    if (!saved) return 1;
    const std::string line = std::to_string(n) + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
