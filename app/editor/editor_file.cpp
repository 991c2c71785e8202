/*
 * Reads a whole file into memory and writes the editor's text back through a replaceable function
 * pointer. A save encodes the complete text first and hands the bytes to the writer only if that
 * worked, so a charset failure never reaches the disk. Output strings change only on success.
 */
#include "app/editor/editor_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/utl/charset_helpers.h"
#include "tools/safe_file.h"

namespace {

bool ReplaceUserFile(const std::string& path, const std::string& bytes, std::error_code& error) {
  return tools::replace_user_file_contents(path, bytes, error);
}

EditorFileWriter g_writer = ReplaceUserFile;

}  // namespace

ReadFileResult ReadWholeFile(const std::string& path, std::string& bytes, std::error_code& error) {
  ReadFileResult result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::error_code(errno, std::generic_category());
    return result;
  }
  result.opened = true;
  struct stat status;
  // Opening a directory read-only succeeds on POSIX, so it has to be caught here; the result then
  // has opened true and ok false.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    error = std::error_code(EISDIR, std::generic_category());
    return result;
  }
  std::string content;
  if (status.st_size > 0) content.reserve(static_cast<std::size_t>(status.st_size));
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0) {
      // A signal can interrupt the read before any byte arrives; that is no failure, so the read
      // is repeated.
      if (errno == EINTR) continue;
      error = std::error_code(errno, std::generic_category());
      ::close(fd);
      return result;
    }
    if (got == 0) break;
    content.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // Swapped in only at end of file: a read that fails halfway leaves the caller's bytes as they
  // were.
  bytes.swap(content);
  result.ok = true;
  return result;
}

bool WriteEditorFile(const std::string& path, const std::string& bytes, std::error_code& error) {
  return g_writer(path, bytes, error);
}

SaveFailure SaveEditorText(const std::string& path, const std::string& utf8, const std::u16string& charset,
                           std::error_code& error, std::string* written) {
  // The converters put a substitute in place of a character the charset
  // lacks: a text that does not read back the same would lose it.
  std::string bytes;
  if (!utl::EncodeWholeTextExactly(utf8, charset, bytes)) return SaveFailure::Charset;
  if (!WriteEditorFile(path, bytes, error)) return SaveFailure::File;
  if (written != nullptr) written->swap(bytes);
  return SaveFailure::None;
}

EditorFileWriter SetEditorFileWriter(EditorFileWriter writer) {
  const EditorFileWriter previous = g_writer;
  // Null never gets stored, which is why WriteEditorFile can call the pointer without a test.
  g_writer = writer != nullptr ? writer : ReplaceUserFile;
  return previous;
}
