/*
 * Tallies every view-source request twice, in a statistics counter and in a process-wide call
 * record, while a separate atomic holds the busy flag.
 */
#include "app/workspaces/page_source_standin.h"

#include <atomic>

#include "engine/statistics/statistics_value.h"

void ViewPageSource(const wxString& url) {
  qvengine::get_statistics_value(u"view_source_code_n")++;
  PageSourceCalls().Add(url);
}

namespace {

std::atomic<int> g_busy{0};

}  // namespace

int GetPageSourceBusyFlag() {
  return g_busy.load();
}

void SetPageSourceBusyFlag(int busy) {
  g_busy.store(busy);
}

// Made on the first call and never deleted, so the reference stays valid even while other statics
// are destroyed at exit.
utl::CallRecord& PageSourceCalls() {
  static utl::CallRecord* calls = new utl::CallRecord;
  return *calls;
}
