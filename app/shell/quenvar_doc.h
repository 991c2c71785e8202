#pragma once

// The program's one document. It holds nothing: every workspace, page and
// setting lives elsewhere (the context registry, the settings). It exists
// because the single-document template makes the main frame through it, and
// renewing it (Ctrl+N) activates the main frame again.
//
// Threads: the user-interface thread.

#include <wx/docview.h>

class CQuenvarDoc : public wxDocument {
 public:
  CQuenvarDoc();

  // The base's: the document takes the new name ("Untitled") and its views
  // the new caption.
  bool OnNewDocument() override;
};
