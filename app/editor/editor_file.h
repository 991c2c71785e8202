#pragma once

// Reading and writing the files the editor shows: a file is read whole
// (zero bytes included), and written through the safe replacement of users'
// files (tools/safe_file.h), so a failed save leaves the old file whole.
//
//   std::string bytes;
//   std::error_code error;
//   if (!ReadWholeFile(path, bytes, error)) report(error.message());
//   if (!WriteEditorFile(path, bytes, error)) report(error.message());
//
// Tests replace the writer to inject a failure (SetEditorFileWriter).
// Runs on any thread; the writer is set on the user-interface thread while
// no save runs.

#include <string>
#include <system_error>

// How a failed read ended: the file could not be opened (opened is false)
// or it failed while being read.
struct ReadFileResult {
  bool ok = false;
  bool opened = false;
};

// Reads every byte of the file at path (UTF-8).
ReadFileResult ReadWholeFile(const std::string& path, std::string& bytes, std::error_code& error);

using EditorFileWriter = bool (*)(const std::string& path, const std::string& bytes, std::error_code& error);

// Replaces the file's content as a whole through the current writer.
bool WriteEditorFile(const std::string& path, const std::string& bytes, std::error_code& error);

// What stopped a save of the editor's text.
enum class SaveFailure { None, Charset, File };

// The editor's save: the UTF-8 text encoded whole in charset and written
// over path as above; written (when given) receives the bytes the file
// holds after a save that worked. Charset: the charset cannot take the
// text, or one of its characters (it would not read back the same; nothing
// written); File: the write failed (error says why, the file is as it was).
SaveFailure SaveEditorText(const std::string& path, const std::string& utf8, const std::u16string& charset,
                           std::error_code& error, std::string* written = nullptr);

// Puts writer in place of the current one (null: the safe replacement) and
// returns the one it replaced.
EditorFileWriter SetEditorFileWriter(EditorFileWriter writer);
