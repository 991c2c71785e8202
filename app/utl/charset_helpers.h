#pragma once

// The windows' one road to the charset library: page and file bytes to text
// and back, and the charset of a page.
//
//   wxString text = utl::DecodeText(bytes, u"windows-1250");
//   std::string utf8 = utl::ConvertPageToUtf8(page);          // for the validation service
//   std::u16string charset = utl::DetectPageCharset(page);    // "UTF-8", "ISO-8859-2", ...
//
// Charset names are the library's (ICU's) names, passed through unchanged.
// Every call makes its own converter or detector and destroys it before it
// returns, so the functions run on any thread. Detection needs the charset
// library started (tools::unicodeLibInitialize, done by the engine start).

#include <wx/string.h>

#include <string>
#include <vector>

namespace utl {

// All bytes (zero bytes included) decoded from the charset. The text ends
// at a U+0000 the bytes decode to. Any failure of the library (an unknown
// name, a conversion error) gives an empty text.
wxString DecodeText(const std::string& bytes, const std::u16string& charset);

// The text up to its first U+0000 encoded in the charset; every byte of the
// result kept (zero bytes of UTF-16 too). Any failure gives empty bytes.
std::string EncodeText(const wxString& text, const std::u16string& charset);

// The charset of an HTML page: its declared charset when the detection
// lists it among its first six candidates, else the best candidate, else
// the locale's fallback or "UTF-8". The library's exceptions pass on.
std::u16string DetectPageCharset(const std::string& bytes);

// The page decoded with DetectPageCharset's charset.
wxString DecodePageText(const std::string& bytes);

// The page as UTF-8: the bytes unchanged when detected as exactly "UTF-8",
// else decoded and encoded again.
std::string ConvertPageToUtf8(const std::string& bytes);

// The editor's forms, for files whose every byte counts: the whole text as
// UTF-8, zero bytes and U+0000 kept. False, with the output left alone,
// when the library refuses the charset or the conversion fails (an empty
// input converts to an empty output).
bool DecodeWholeText(const std::string& bytes, const std::u16string& charset, std::string& utf8);
bool EncodeWholeText(const std::string& utf8, const std::u16string& charset, std::string& bytes);
// The same, false also when a character of the text has no place in the
// charset (the converters would write a substitute for it): the bytes must
// read back as the text. The Unicode forms hold every text.
bool EncodeWholeTextExactly(const std::string& utf8, const std::u16string& charset, std::string& bytes);

// Whether the converters take the charset both ways (the detector also
// names some they refuse, UTF-32 among them).
bool IsConvertibleCharset(const std::u16string& charset);

// Replaces names by every candidate of the detection, best first.
void ListDetectedCharsets(const std::string& bytes, std::vector<std::u16string>& names);

}  // namespace utl
