#pragma once

// A compact text form of a DataNode tree for comparisons in tests:
//   name            a block or parameter (mode 1)
//   name(+) name(-) modes 0 and 2
//   =[v1|v2]        values
//   {c1 c2}         children in order
// Texts are shown as UTF-8.

#include <string>

#include "charset/data_node.h"
#include "charset/utf_text.h"
#include "tests/support/text.h"

namespace qv_test {

inline std::string dumpNode(const tools::DataNode& node) {
  std::string out = narrow(node.name());
  if (node.mode() == tools::DataNode::Add) out += "(+)";
  if (node.mode() == tools::DataNode::Remove) out += "(-)";
  if (node.valueCount() > 0) {
    out += "=[";
    for (int i = 0; i < node.valueCount(); ++i) out += (i ? "|" : "") + narrow(node.value(i));
    out += "]";
  }
  if (node.childCount() > 0) {
    out += "{";
    for (int i = 0; i < node.childCount(); ++i) out += (i ? " " : "") + dumpNode(node.child(i));
    out += "}";
  }
  return out;
}

// The children of a root, without the root's own (empty) name.
inline std::string dumpRoot(const tools::DataNode& root) {
  std::string out;
  for (int i = 0; i < root.childCount(); ++i) out += (i ? " " : "") + dumpNode(root.child(i));
  return out;
}

inline tools::module_u16string u16(const std::string& utf8Text) {
  return tools::detail::utf8ToUtf16(utf8Text);
}

}  // namespace qv_test
