#pragma once

#include <string>

#include "halcyne/halcyne_export.h"
#include "tools/module_string.h"

namespace halcyne {

// Makes every relative address in a style sheet's text absolute against base
// (the sheet's own address), in place: url() in both its unquoted and its
// quoted form, the string form of @import, the strings of image-set(), and so
// the src lists of @font-face. Protocol-relative addresses ("//host/x") take
// base's scheme; absolute addresses, fragment references ("#id") and empty
// ones are left alone, and so is every other character of the text. A
// rewritten address keeps its form (unquoted or quoted with the same quote),
// escaped as that form needs.
HALCYNE_API void make_all_uri_absolute2(tools::module_wstring& text, const tools::module_wstring& base);

// The same for the text [begin, end), written to out in place of out's
// content. False, with out untouched, when no address needs a change (the
// text then stands as it is). Costs one pass over the text, and a second
// only where a name spelt with escapes or a possible address makes it
// read the text as the tokenizer does (without keeping its tokens).
HALCYNE_API bool write_with_absolute_uris(const char16_t* begin, const char16_t* end,
                                          const std::u16string& base, std::u16string& out);

// Resolves a reference against an absolute base address.
HALCYNE_API std::u16string resolve_uri(const std::u16string& base, const std::u16string& reference);

}  // namespace halcyne
