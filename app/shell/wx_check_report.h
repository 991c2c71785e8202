#pragma once

// A failed wx check (wxASSERT, wxCHECK, wxFAIL) in the program: one line on
// standard error the first time a check of its place fails, and the program
// goes on. wx's own box, whose Stop would end the program at once, never
// shows.
//
//   int main(int argc, char** argv) {
//     ReportWxChecksOnStandardError();
//     return QuenvarMain(argc, argv);
//   }
//
// The line reads "Quenvar: <file>:<line>: wx check failed in <function>():
// <condition>: <message>" (": <message>" only when there is one). A place is
// its file and line: a check that fails again there, from any thread, adds
// nothing. Only the program's main installs this: test and benchmark
// programs keep theirs (tests/support/wx_checks.h), which fails them on a
// check.
//
// For the program's tests alone, the environment variable
// QV_TEST_FAIL_WX_CHECK (which no user sets) makes the application fail one
// check twice at one place once its main window shows
// (FailWxCheckForTestIfAsked), so that a test sees what a user would.
//
// Any thread.

#include <mutex>
#include <set>
#include <string>
#include <utility>

class WxCheckReport {
 public:
  // The line to write for a failed check, without its line end; empty when
  // a check of the same place failed before.
  std::string Take(const std::string& file, int line, const std::string& function,
                   const std::string& condition, const std::string& message);

 private:
  std::mutex mutex_;
  std::set<std::pair<std::string, int>> seen_;
};

// Makes every failed wx check of the process go through one WxCheckReport
// to standard error.
void ReportWxChecksOnStandardError();

// With QV_TEST_FAIL_WX_CHECK set: the same wx check fails twice.
void FailWxCheckForTestIfAsked();
