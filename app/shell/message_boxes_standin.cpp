/*
 * Shows a modal Yes/No question and answers IDYES for Yes, IDNO for anything else.
 */
#include "app/shell/message_boxes_standin.h"

#include <wx/msgdlg.h>

#include "app/utl/string_table.h"

int AskRemoveProject(wxWindow* owner) {
  wxMessageDialog box(owner, utl::LoadString(809), utl::LoadString(57344), wxYES_NO | wxICON_QUESTION);
  return box.ShowModal() == wxID_YES ? IDYES : IDNO;
}
