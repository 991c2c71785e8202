// What the program writes for a failed wx check: one line per place, the
// first time only, from any thread.
#include "app/shell/wx_check_report.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Pins the text that Take returns for a failed wx check, and that it returns it once for each pair
// of file and line. The first test runs its rows in order against one shared report, so what a row
// expects depends on the rows above it. The second lets eight threads race for a single place.
TEST(WxCheckReportTest, OneLinePerPlaceTheFirstTimeItsCheckFails) {
  struct Case {
    const char* name;
    const char* file;
    int line;
    const char* message;
    const char* written;  // empty: nothing
  };
  const Case cases[] = {
      {"a first failure", "tree.cpp", 12, "bad item",
       "Quenvar: tree.cpp:12: wx check failed in Expand(): item.IsOk(): bad item"},
      {"the same place again", "tree.cpp", 12, "another text", ""},
      {"another line of the file", "tree.cpp", 13, "",
       "Quenvar: tree.cpp:13: wx check failed in Expand(): item.IsOk()"},
      {"the same line of another file", "splitter.cpp", 12, "two\nlines",
       "Quenvar: splitter.cpp:12: wx check failed in Expand(): item.IsOk(): two lines"},
      {"that file's place again", "splitter.cpp", 12, "", ""},
  };
  WxCheckReport report;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(report.Take(c.file, c.line, "Expand", "item.IsOk()", c.message), c.written);
  }
}

TEST(WxCheckReportTest, APlaceFailingOnManyThreadsAtOnceIsWrittenOnce) {
  WxCheckReport report;
  // Each thread writes only its own element and the vector keeps its size while they run, so the
  // test needs no lock.
  std::vector<std::string> lines(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < lines.size(); ++i)
    threads.emplace_back([&, i] {
      // A thread that got the line stops at once; another round would overwrite it with an empty
      // result.
      for (int round = 0; round < 100 && lines[i].empty(); ++round)
        lines[i] = report.Take("capture.cpp", 40, "CaptureMouse", "!HasCapture()", "");
    });
  for (std::thread& thread : threads) thread.join();
  int written = 0;
  for (const std::string& line : lines) written += !line.empty();
  EXPECT_EQ(written, 1);
}

}  // namespace
