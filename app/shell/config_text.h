#pragma once

// How a key or a value of config.ini is written as bytes of its
// single-byte lines, and read back.
//
//   config_text::Encode("C:/Programme", false)        // "C:/Programme" (ISO 8859-1 bytes)
//   config_text::Encode("/opt/\u7F16/ed", false)       // "%%UTF-8:/opt/%E7%BC%96/ed"
//   config_text::Decode("%%UTF-8:/opt/%E7%BC%96/ed", false)   // "/opt/\u7F16/ed"
//
// The plain form: every character U+0001 to U+00FF is the one byte of the
// same value (ISO 8859-1); nothing is trimmed or escaped.
//
// The escaped form, for a text the plain form cannot carry: the marker
// "%%UTF-8:" followed by the text's UTF-8 bytes, where the bytes 0x00-0x1F,
// 0x7F-0xFF, "%" and "=" are written as "%" and two upper-case hex digits
// and every other byte stands for itself. A text is written in it exactly
// when its plain form would not read back as the same text:
//  - it holds a character beyond U+00FF, a line feed (it would end the
//    line), U+001A (it would end the file), U+0000 (it would make the file
//    damaged), or, in a key, "=" (it would end the key);
//  - or its plain form is itself an escaped form that reads back as
//    another text (a text that merely begins with the marker stays plain).
// A carriage return needs no escape: only CR LF and a lone LF end a line,
// and the line end's CR is the one before the LF.
//
// Reading takes a text for an escaped form only when it is exactly what
// the writer makes for some text (upper-case digits, nothing escaped that
// needs no escape, valid UTF-8, and a result that needs the form);
// anything else is a plain text. So every file made only of characters
// U+0001-U+00FF without those line-breaking ones loads and saves byte for
// byte, and every text round-trips. Code points that are no Unicode scalar
// value (surrogates, above U+10FFFF) are written as U+FFFD.
//
// Pure functions; any thread.

#include <wx/string.h>

#include <string>

namespace config_text {

// The start of every escaped text.
constexpr char kMarker[] = "%%UTF-8:";

// The bytes of text in a key (key true) or a value.
std::string Encode(const wxString& text, bool key);

// The text of bytes read as a key or a value (never holds a line end).
wxString Decode(const std::string& bytes, bool key);

// Whether Encode writes text in the escaped form.
bool NeedsEscapedForm(const wxString& text, bool key);

}  // namespace config_text
