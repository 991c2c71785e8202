/*
 * Leaves new-document handling wholly to wxDocument and adds no state.
 */
#include "app/shell/quenvar_doc.h"

CQuenvarDoc::CQuenvarDoc() = default;

bool CQuenvarDoc::OnNewDocument() {
  return wxDocument::OnNewDocument();
}
