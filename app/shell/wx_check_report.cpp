/*
 * Installs a wx assert handler that writes a failed check to standard error as one line and
 * returns. WriteWxCheck turns wx's strings into UTF-8 and asks one shared WxCheckReport for the
 * line; an empty answer means the place was already reported.
 */
#include "app/shell/wx_check_report.h"

#include <wx/debug.h>
#include <wx/string.h>

#include <cstdio>
#include <cstdlib>

std::string WxCheckReport::Take(const std::string& file, int line, const std::string& function,
                                const std::string& condition, const std::string& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // insert reports false in second for a file and line already present. The lock covers only
    // this set; the text is built from the arguments alone.
    if (!seen_.insert({file, line}).second) return std::string();
  }
  std::string text = "Quenvar: " + file + ":" + std::to_string(line) + ": wx check failed in " + function +
                     "(): " + condition;
  if (!message.empty()) text += ": " + message;
  // One line, whatever the message holds.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

namespace {

WxCheckReport& Report() {
  // Never destroyed: a check may fail while the process's statics go.
  static WxCheckReport* report = new WxCheckReport;
  return *report;
}

void WriteWxCheck(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
  const std::string text = Report().Take(file.utf8_string(), line, function.utf8_string(),
                                         condition.utf8_string(), message.utf8_string());
  if (text.empty()) return;
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

void FailTestCheck() {
  wxFAIL_MSG("a check the program's test asked for");
}

}  // namespace

void ReportWxChecksOnStandardError() {
  wxSetAssertHandler(WriteWxCheck);
}

void FailWxCheckForTestIfAsked() {
  if (std::getenv("QV_TEST_FAIL_WX_CHECK") == nullptr) return;
  // Both failures come from the same source line, so only the first is written.
  for (int i = 0; i < 2; ++i) FailTestCheck();
}
