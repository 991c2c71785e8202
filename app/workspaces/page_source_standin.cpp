#include "app/workspaces/page_source_standin.h"

#include "engine/statistics/statistics_value.h"

void ViewPageSource(const wxString& url) {
  qvengine::get_statistics_value(u"view_source_code_n")++;
  PageSourceCalls().Add(url);
}

int GetPageSourceBusyFlag() {
  return 0;
}

utl::CallRecord& PageSourceCalls() {
  static utl::CallRecord* calls = new utl::CallRecord;
  return *calls;
}
