/*
 * Writes validation requests as lines into one shared record.
 */
#include "app/webtools/page_validation_standin.h"

void StartPageValidation(const CQVWorkspaceKey& key, const wxString& url) {
  PageValidationCalls().Add(wxString::Format("%d %d %s", key.tab, key.mode, url));
}

utl::CallRecord& PageValidationCalls() {
  // Never deleted, so it outlives static destruction.
  static utl::CallRecord* calls = new utl::CallRecord;
  return *calls;
}
