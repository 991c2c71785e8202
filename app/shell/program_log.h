#pragma once

// Where the program's log goes: standard error, with the lines a user's
// terminal is for (errors, warnings and messages, the program's and the
// toolkit's) and without the toolkit's debug and trace chatter (focus
// bookkeeping and the like, which wx writes at debug level even in a
// release build). A failed wx check is written apart (wx_check_report.h)
// and stays.
//
//   wxAppTraits* CQuenvarApp::CreateTraits() { return new ProgramAppTraits; }
//
// wx replaces a target set before it starts with the one its application's
// traits make on first use: the traits make this one, so no message box of
// the toolkit's log (nor its debug output) ever shows.
//
// For the program's tests alone, the environment variable QV_TEST_LOG_DEBUG
// (which no user sets) makes the application log one debug message, as the
// toolkit does, once its main window shows (LogDebugForTestIfAsked), so
// that a test sees whether such a line reaches standard error.
//
// Any thread (wx serialises the log).

#include <wx/apptrait.h>
#include <wx/log.h>

// Whether a log record of level reaches the program's standard error.
bool ProgramLogShows(wxLogLevel level);

// wx writes a debug or trace record to standard error by a road of its
// own, past a target's text output: the record is dropped before it is
// formatted.
class ProgramLogTarget : public wxLogStderr {
 protected:
  void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;
};

// The application's traits, whose log target is a ProgramLogTarget.
class ProgramAppTraits : public wxGUIAppTraits {
 public:
  wxLog* CreateLogTarget() override;
};

// With QV_TEST_LOG_DEBUG set: one debug message.
void LogDebugForTestIfAsked();
