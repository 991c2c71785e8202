/*
 * Counts new-document requests and flags that line numbers were applied, in an empty panel.
 */
#include "app/editor/editor_tabbed_view_standin.h"

CQVEditorTabbedView::CQVEditorTabbedView(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}

void CQVEditorTabbedView::NewDocument() {
  ++newDocuments;
}

void CQVEditorTabbedView::ApplyLineNumbers() {
  lineNumbersApplied = 1;
}
