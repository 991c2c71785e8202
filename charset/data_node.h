#pragma once

// The tree of a brace-format data file.
//
//   std::vector<tools::module_u16string> messages;
//   auto root = tools::DataNode::loadWithCompanions(u"/opt/quenvar/data/lang.dat", &messages);
//   const tools::DataNode& lang = root->child(u"lang");              // first "lang" block
//   tools::module_u16string id = lang.child(u"windows-id").value(0);  // "" when missing
//   for (int i = root->firstIndexOf(u"lang"); i < root->endIndexOf(u"lang"); ++i)
//     visit(root->child(i));                                         // every "lang" block
//
// The text format: statements "name = value, value;" (a parameter) and
// "name { statements }" (a block), each name optionally signed "+" (add) or
// "-" (remove) for merging into another tree; quoted names and values with
// '"' or '\''; comments "//" and "/* */"; backslash escapes. The parser never
// fails on bad text: it records diagnostics and goes on.
//
// Lookups never fail: a missing child is the shared empty node named
// "dummy" (no values, no children). Children are kept ordered by name
// (ordinal comparison of UTF-16 units, stable among equal names), so all
// children of one name sit together between firstIndexOf and endIndexOf.
//
// Ownership: a root is owned by the one caller that got it. Children are
// shared references: copying a node copies its name, values, parent and mode
// and shares the very same child nodes, so changes made through the copy to
// an existing child show in the original too. deepClone makes an independent
// tree. A tree is used by one thread at a time; the shared node "dummy" is
// only ever read.

#include <memory>
#include <vector>

#include "charset/charset_export.h"
#include "charset/u16_input_stream.h"
#include "tools/module_string.h"

namespace tools {

// Diagnostics of parsing and loading, in the order they arose.
using DataMessages = std::vector<module_u16string>;

class QVCHARSET_API DataNode {
 public:
  using String = module_u16string;

  // How a statement changes a tree it is merged into.
  enum Mode : int { Add = 0, Set = 1, Remove = 2 };

  // The empty node named "dummy" (a node of its own, not the shared one).
  DataNode();
  // Shallow copy: shares the children of other.
  DataNode(const DataNode& other);
  DataNode& operator=(const DataNode& other);
  ~DataNode();

  // Parses the whole stream into a new root. When messages is given, its
  // content is replaced by this parse's diagnostics. Never throws for bad
  // text.
  static std::unique_ptr<DataNode> readStream(U16InputStream& in, DataMessages* messages = nullptr);
  static std::unique_ptr<DataNode> readText(const String& text, DataMessages* messages = nullptr);

  // Reads one UTF-8 data file (path in UTF-16, opened as UTF-8 bytes).
  // Throws std::runtime_error("Failed to open file for reading.") when the
  // file cannot be opened or read. messages, when given, is replaced by the
  // file's diagnostics.
  static std::unique_ptr<DataNode> readFile(const String& path, DataMessages* messages = nullptr);

  // Reads the file and merges its numbered companion files into it (files
  // of the same folder and extension whose stem is the file's stem followed
  // by a number, in ascending order of that number). Appends a header
  // "file '<path>' :'" and the diagnostics of every file read to messages.
  // Errors of reading a file or listing the folder pass through.
  static std::unique_ptr<DataNode> loadWithCompanions(const String& path, DataMessages* messages = nullptr);

  const String& name() const noexcept { return name_; }
  int mode() const noexcept { return mode_; }
  const DataNode* parent() const noexcept { return parent_; }

  int valueCount() const noexcept { return static_cast<int>(values_.size()); }
  // A copy of value index, or "" when there is none.
  String value(int index) const;
  const std::vector<String>& values() const noexcept { return values_; }

  int childCount() const noexcept { return static_cast<int>(children_.size()); }
  // The child at index, or the shared node "dummy".
  const DataNode& child(int index) const;
  // The first child named name, or the shared node "dummy".
  const DataNode& child(const String& name) const;
  const DataNode& child(const char16_t* name) const { return child(String(name)); }
  // Position of the first child named name, or childCount() when none.
  int firstIndexOf(const String& name) const;
  // One past the position of the last child named name, or childCount().
  int endIndexOf(const String& name) const;

  // Adds a new empty child at the back (or the front) of the children of
  // its name and returns it.
  DataNode& addChild(const String& name, int mode, bool atFront);
  // Appends value to the first child named name, which is added at the back
  // with the given mode when there is none.
  void addValue(const String& name, const String& value, int mode);
  // Removes the child at index; nothing when out of range.
  void eraseChild(int index);

  // Merges the signed statements of source into this tree (source is not
  // changed): add statements append values or put new blocks in front, set
  // statements replace parameters or merge into the first block of their
  // name, remove statements take out matching blocks or values. Existing
  // children are changed in place, so a shallow copy's original sees it.
  void merge(const DataNode& source);

  // Whether this node matches pattern as a remove statement's target.
  bool matches(const DataNode& pattern) const;

  // An independent copy of this node and everything below it (the copy is a
  // root: no parent).
  std::unique_ptr<DataNode> deepClone() const;

  // The shared empty node named "dummy".
  static const DataNode& dummy();

 private:
  friend class DataParser;
  explicit DataNode(const String& name, int mode, DataNode* parent);
  int insertChild(std::shared_ptr<DataNode> child, bool atFront);
  DataNode& childAt(int index) { return *children_[static_cast<std::size_t>(index)]; }

  std::vector<String> values_;
  String name_;
  std::vector<std::shared_ptr<DataNode>> children_;
  DataNode* parent_ = nullptr;
  int mode_ = Set;
};

}  // namespace tools
