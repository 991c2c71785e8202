#pragma once

// Stand-in for the source editor's tab view, until the editor is built: an
// empty panel of the editor window. NewDocument counts its calls and
// ApplyLineNumbers sets a flag; no tab, document or editing view exists.
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include <cstdint>

class CQVEditorTabbedView : public wxPanel {
 public:
  explicit CQVEditorTabbedView(wxWindow* parent);

  // Counts a request for a new empty document.
  void NewDocument();
  // Sets lineNumbersApplied.
  void ApplyLineNumbers();

  std::int32_t newDocuments = 0;
  std::int32_t lineNumbersApplied = 0;
};
