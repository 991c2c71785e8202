/*
 * Filters the log by level before anything is formatted, and lets a test ask for one debug
 * message.
 */
#include "app/shell/program_log.h"

#include <cstdlib>

bool ProgramLogShows(wxLogLevel level) {
  // wx numbers levels upward as importance falls, so wxLOG_Info passes.
  return level < wxLOG_Debug;
}

void ProgramLogTarget::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) {
  if (!ProgramLogShows(level)) return;
  wxLogStderr::DoLogRecord(level, message, info);
}

wxLog* ProgramAppTraits::CreateLogTarget() {
  return new ProgramLogTarget;
}

void LogDebugForTestIfAsked() {
  if (std::getenv("QV_TEST_LOG_DEBUG") == nullptr) return;
  wxLogDebug("a debug message the program's test asked for");
}
