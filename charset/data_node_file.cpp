// Reading data files into DataNode trees: one file, or a file with its
// numbered companion files merged in.

#include <algorithm>
#include <climits>

#include "charset/data_file_io.h"
#include "charset/data_node.h"
#include "charset/data_parser.h"
#include "charset/utf_text.h"

namespace tools {

namespace detail {

// Applies Windows text-mode reading rules to raw bytes: the first Ctrl-Z ends the text and CR LF
// becomes LF, while a lone CR stays. "a\r\nb\x1Ac" gives "a\nb". The parser does not treat CR as a
// separator, so a CR left before a line feed would become part of a bare token.
std::string textModeContent(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (c == '\x1A') break;
    if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') continue;
    text.push_back(c);
  }
  return text;
}

// The extension starts at the last dot and includes it: "a.b.txt" gives ".txt". A name such as
// ".cfg" is all extension, so its stem is empty.
module_u16string fileExtension(const module_u16string& name) {
  if (name == u"." || name == u"..") return module_u16string();
  const auto dot = name.rfind(u'.');
  return dot == module_u16string::npos ? module_u16string() : name.substr(dot);
}

module_u16string fileStem(const module_u16string& name) {
  return name.substr(0, name.size() - fileExtension(name).size());
}

// Reads a leading decimal number, after optional white space and one sign, and ignores whatever
// follows it: "12.txt" gives 12 and " -3" gives -3. Text without a number, or with one outside 32
// bits, gives INT32_MIN and so sorts first.
std::int32_t companionOrderKey(const module_u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && isWideSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return INT32_MIN;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // The limit is one above INT32_MAX so that the digits of -2147483648 pass; a positive
    // 2147483648 is refused by the range check below. Leaving here also keeps a long digit run
    // from overflowing the 64-bit value.
    if (value > static_cast<std::int64_t>(INT32_MAX) + 1) return INT32_MIN;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace detail

namespace {

using String = DataNode::String;

std::unique_ptr<DataNode> readFileAt(const std::string& utf8Path, DataMessages* messages) {
  const std::string text = detail::textModeContent(detail::readFileBytes(utf8Path));
  const String wide = detail::utf8ToUtf16(text);
  U16InputStream in(wide.data(), wide.size());
  return DataNode::readStream(in, messages);
}

// The header line is added even when the file gave no messages, so the caller's list names each
// file that was read.
void appendMessages(DataMessages* to, const String& path, const DataMessages& from) {
  if (to == nullptr) return;
  to->push_back(u"file '" + path + u"' :'");
  to->insert(to->end(), from.begin(), from.end());
}

struct Companion {
  std::int32_t key;
  std::string utf8Path;
  String path;
};

}  // namespace

std::unique_ptr<DataNode> DataNode::readStream(U16InputStream& in, DataMessages* messages) {
  // The list is emptied first, so after a call it holds the messages of this parse alone.
  if (messages != nullptr) messages->clear();
  return DataParser(in, messages).parseDocument();
}

std::unique_ptr<DataNode> DataNode::readText(const String& text, DataMessages* messages) {
  U16InputStream in(text.data(), text.size());
  return readStream(in, messages);
}

std::unique_ptr<DataNode> DataNode::readFile(const String& path, DataMessages* messages) {
  return readFileAt(detail::utf16ToUtf8(path), messages);
}

std::unique_ptr<DataNode> DataNode::loadWithCompanions(const String& path, DataMessages* messages) {
  // Each read clears the list it is given, so messages are collected here and then appended to the
  // caller's list, which keeps its earlier content.
  DataMessages local;
  std::unique_ptr<DataNode> root = readFile(path, &local);
  appendMessages(messages, path, local);

  const std::string utf8Path = detail::utf16ToUtf8(path);
  const auto slash = utf8Path.rfind('/');
  std::string folder;
  if (slash != std::string::npos) folder = slash == 0 ? std::string("/") : utf8Path.substr(0, slash);
  const String mainName =
      detail::utf8ToUtf16(slash == std::string::npos ? utf8Path : utf8Path.substr(slash + 1));
  const String mainStem = detail::fileStem(mainName);
  const String mainExtension = detail::fileExtension(mainName);

  std::vector<Companion> companions;
  for (const std::string& entry : detail::listFolder(folder)) {
    const String name = detail::utf8ToUtf16(entry);
    const String stem = detail::fileStem(name);
    if (detail::fileExtension(name) != mainExtension) continue;
    // The stem must be strictly longer than the main one, which also leaves out the main file
    // itself: for "data.txt", "data2.txt" passes and "data.txt" does not.
    if (stem.size() <= mainStem.size() || stem.compare(0, mainStem.size(), mainStem) != 0) continue;
    const std::string entryPath = folder.back() == '/' ? folder + entry : folder + "/" + entry;
    // The key comes from what follows the main stem, so "data2.txt" gets 2 and "data10.txt" gets
    // 10, an order that comparing names as text would reverse.
    companions.push_back(
        {detail::companionOrderKey(name.substr(mainStem.size())), entryPath, detail::utf8ToUtf16(entryPath)});
  }
  // Companions with equal keys, such as those without a number, keep the order of the folder
  // listing.
  std::stable_sort(companions.begin(), companions.end(),
                   [](const Companion& a, const Companion& b) { return a.key < b.key; });

  for (const Companion& companion : companions) {
    std::unique_ptr<DataNode> tree = readFileAt(companion.utf8Path, &local);
    appendMessages(messages, companion.path, local);
    root->merge(*tree);
  }
  return root;
}

}  // namespace tools
