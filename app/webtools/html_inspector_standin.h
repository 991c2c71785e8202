#pragma once

// Stand-in for the web tool's HTML inspector, until the inspector is built:
// only its inspect-mode flag, which callers read and set. There is no
// element tree, no style, computed or layout view, no picking of elements
// in the engines and no inspected node.
//
// Threads: the user-interface thread.

#include <cstdint>

class CQVHtmlInspector {
 public:
  CQVHtmlInspector();
  ~CQVHtmlInspector();

  // 1 while element inspection is on, else 0.
  std::int32_t inspectMode = 0;
};
