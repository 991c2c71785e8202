#pragma once

// What an editing view keeps of its document besides the text: the bytes it
// reads again when the user picks another charset, and the charset (a name
// the charset library knows) in which they are read and the text written.
// Which bytes those are is decided here, and only here:
//
//   a file read whole, or bytes handed over  -> those bytes
//   read again under another charset         -> the same bytes
//   a save that wrote a file                 -> the bytes just written
//   anything that failed                     -> what was kept before
//
// so reading again after a save shows what the file holds now, never the
// text of an older file that a later save would write back over it.
//
//   EditorContent content;
//   std::string utf8;
//   content.Load("/site/page.html", L"UTF-8", utf8, error);   // detected charset
//   content.Save("/site/copy.html", utf8, L"ISO-8859-1", error);
//   content.Reinterpret(L"ISO-8859-1", utf8);                 // the copy's bytes, read again
//
// Texts go in and out as UTF-8. Runs on any one thread at a time.

#include <string>
#include <system_error>

#include "app/editor/editor_file.h"

class EditorContent {
 public:
  EditorContent() : encoding_(L"UTF-8") {}

  const std::string& bytes() const { return bytes_; }
  const std::wstring& encoding() const { return encoding_; }
  bool hasBytes() const { return !bytes_.empty(); }

  // Replaces the kept bytes; the charset stays.
  void SetBytes(const std::string& bytes) { bytes_ = bytes; }
  // No bytes, and encoding as the charset: a new document's.
  void Reset(const std::wstring& encoding) {
    bytes_.clear();
    encoding_ = encoding;
  }

  // Reads the file at path (UTF-8) whole and keeps its bytes, in the charset
  // the detector finds (a page's declared one first; fallback when
  // detection fails or names a charset the converters refuse); utf8 is the
  // decoded text. On failure nothing changes (see ReadFileResult).
  ReadFileResult Load(const std::string& path, const std::wstring& fallback, std::string& utf8,
                      std::error_code& error);
  // Keeps bytes that were not read from a file, in encoding (fallback when
  // it is empty or the converters refuse it); utf8 is the decoded text.
  void Fill(const std::string& bytes, const std::wstring& encoding, const std::wstring& fallback,
            std::string& utf8);
  // The kept bytes decoded with encoding, which becomes the content's. False
  // (nothing changed) when the converters refuse it.
  bool Reinterpret(const std::wstring& encoding, std::string& utf8);
  // Writes the text utf8 encoded in encoding over the file at path (UTF-8;
  // editor_file.h says how). On success the kept bytes are the bytes
  // written and encoding is the content's; on failure nothing changes.
  SaveFailure Save(const std::string& path, const std::string& utf8, const std::wstring& encoding,
                   std::error_code& error);

 private:
  std::string bytes_;
  std::wstring encoding_;
};
