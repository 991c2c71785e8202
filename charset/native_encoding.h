#pragma once

// The system's native encoding: the charset of the user's locale (the
// codeset that LC_ALL, LC_CTYPE or LANG name, read with newlocale and
// nl_langinfo_l; the process's own locale is never changed).

#include "charset/charset_export.h"
#include "tools/module_string.h"

namespace tools {
namespace detail {

// The name of the native codeset (for example "UTF-8" or "ISO-8859-2"), or
// "utf-8" when the user's locale cannot be described.
QVCHARSET_API module_u16string get_default_charset();

// Bytes in the native encoding to UTF-16, over the string's whole length
// (zero bytes included). Empty gives empty.
QVCHARSET_API module_u16string convert_from_native_encoding(const module_std_string& bytes);

// UTF-16 to the native encoding; characters it cannot hold become "?".
QVCHARSET_API module_std_string convert_to_native_encoding(const module_u16string& text);

}  // namespace detail
}  // namespace tools
