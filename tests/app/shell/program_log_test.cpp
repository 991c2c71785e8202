// What the program's log writes to standard error: the lines of errors,
// warnings and messages, never the toolkit's debug and trace chatter.
#include "app/shell/program_log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

TEST(ProgramLogTest, ErrorsWarningsAndMessagesShowAndDebugAndTraceDoNot) {
  const struct {
    const char* name;
    wxLogLevel level;
    bool shown;
  } cases[] = {
      {"error", wxLOG_Error, true},   {"warning", wxLOG_Warning, true},    {"message", wxLOG_Message, true},
      {"status", wxLOG_Status, true}, {"info", wxLOG_Info, true},          {"debug", wxLOG_Debug, false},
      {"trace", wxLOG_Trace, false},  {"progress", wxLOG_Progress, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProgramLogShows(c.level), c.shown);
  }
}

// What the process writes to its standard error while f runs.
std::string StandardErrorOf(const std::function<void()>& f) {
  std::fflush(stderr);
  FILE* file = std::tmpfile();
  if (file == nullptr) return "no temporary file";
  const int kept = ::dup(2);
  ::dup2(::fileno(file), 2);
  f();
  std::fflush(stderr);
  ::dup2(kept, 2);
  ::close(kept);
  std::string written;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) written += static_cast<char>(c);
  std::fclose(file);
  return written;
}

// The toolkit's focus chatter, at debug and trace level, leaves no line on
// standard error (wx writes those levels there itself, past the target's
// own text output); an error and a warning logged around it each leave
// theirs.
TEST(ProgramLogTest, StandardErrorGetsTheProgramsLinesWithoutTheChatter) {
  wxLog* before = wxLog::SetActiveTarget(new ProgramLogTarget);
  wxLog::AddTraceMask("focus");
  const std::string written = StandardErrorOf([] {
    wxLogError("the settings file is damaged");
    wxLogDebug("window %s lost focus even though it didn't have it", "wxAuiTabCtrl@0x1");
    wxLogTrace("focus", "handling focus_out event for %s", "wxAuiTabCtrl@0x1");
    wxLogWarning("a charset the converters refuse");
    wxLog::FlushActive();
  });
  wxLog::RemoveTraceMask("focus");
  delete wxLog::SetActiveTarget(before);

  EXPECT_NE(written.find("Error: the settings file is damaged\n"), std::string::npos) << written;
  EXPECT_NE(written.find("Warning: a charset the converters refuse\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("Debug"), std::string::npos) << written;
  EXPECT_EQ(written.find("focus"), std::string::npos) << written;
}

}  // namespace
