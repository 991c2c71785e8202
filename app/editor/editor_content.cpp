/*
 * Keeps a document's raw bytes and their charset in step while its text passes in and out as
 * UTF-8. Work is done on locals and the members are assigned last, so an early return leaves the
 * earlier state whole.
 */
#include "app/editor/editor_content.h"

#include "app/utl/charset_helpers.h"

namespace {

std::u16string CharsetName(const std::wstring& encoding) {
  // Copies character by character without converting, which suits names whose characters each fit
  // one UTF-16 unit.
  return std::u16string(encoding.begin(), encoding.end());
}

}  // namespace

ReadFileResult EditorContent::Load(const std::string& path, const std::wstring& fallback, std::string& utf8,
                                   std::error_code& error) {
  std::string bytes;
  const ReadFileResult read = ReadWholeFile(path, bytes, error);
  if (!read.ok) return read;
  std::u16string detected;
  try {
    detected = utl::DetectPageCharset(bytes);
  } catch (...) {
    // A detection that fails leaves the page with the fallback charset.
    detected.clear();
  }
  std::wstring charset(detected.begin(), detected.end());
  std::string text;
  // An empty name covers both a detector that found nothing and one that threw.
  if (charset.empty() || !utl::DecodeWholeText(bytes, detected, text)) {
    charset = fallback;
    utl::DecodeWholeText(bytes, CharsetName(charset), text);
  }
  bytes_.swap(bytes);
  // Records the charset actually used, which is the fallback if the detected one was refused.
  encoding_ = charset;
  utf8.swap(text);
  return read;
}

void EditorContent::Fill(const std::string& bytes, const std::wstring& encoding, const std::wstring& fallback,
                         std::string& utf8) {
  std::wstring charset = encoding.empty() ? fallback : encoding;
  std::string text;
  if (!utl::DecodeWholeText(bytes, CharsetName(charset), text)) {
    charset = fallback;
    utl::DecodeWholeText(bytes, CharsetName(charset), text);
  }
  bytes_ = bytes;
  encoding_ = charset;
  utf8.swap(text);
}

bool EditorContent::Reinterpret(const std::wstring& encoding, std::string& utf8) {
  std::string text;
  // Decodes the kept bytes, not the caller's text, so on success utf8 loses any edits not yet
  // saved.
  if (!utl::DecodeWholeText(bytes_, CharsetName(encoding), text)) return false;
  encoding_ = encoding;
  utf8.swap(text);
  return true;
}

SaveFailure EditorContent::Save(const std::string& path, const std::string& utf8,
                                const std::wstring& encoding, std::error_code& error) {
  std::string written;
  const SaveFailure failure = SaveEditorText(path, utf8, CharsetName(encoding), error, &written);
  // Returning here keeps the old bytes and charset, so they still belong together after a failed
  // save.
  if (failure != SaveFailure::None) return failure;
  // The file holds these bytes now: reading again reads them, not the ones
  // of the file this text was first read from.
  bytes_.swap(written);
  encoding_ = encoding;
  return SaveFailure::None;
}
