#pragma once

// Stand-in for the CSS tool of the web tool pane, until the CSS tab is
// built: an empty page of the tabbed view that records what the controller
// asks of it ("FillStyleSheetList" or "FillStyleSheetList keep" when the
// chosen sheet is kept, "Clear", "ResetForText", "CommitEditedSheets
// <flag>"); it lists no style sheet and edits nothing.
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include "app/utl/call_record.h"

class CQVWebToolCssFrame : public wxPanel {
 public:
  explicit CQVWebToolCssFrame(wxWindow* parent);

  // Refills the list of the background document's style sheets; with
  // keepSelection the chosen sheet stays chosen.
  void FillStyleSheetList(bool keepSelection);
  // Empties the tool / shows its state after a failed load.
  void Clear();
  void ResetForText();
  // Applies the sheets edited as text.
  void CommitEditedSheets(int flag);
  // The tool edits a sheet as text (never, as yet).
  bool IsTextMode() const { return false; }

  utl::CallRecord calls;
};
