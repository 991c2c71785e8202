// The background page validation in the real program run from the test
// tree, on the private display, with one test engine in the Design
// workspace and the session's stub of the validation service named in
// profile.ini: the server's home page (on 127.0.0.1) is not sent and the
// status bar shows "Not validated"; a typed address is asked for by
// address, and its verdict and counts show in the status bar. The status
// bar's text is read from the program's geometry report.

#include <string>
#include <vector>

#include "tests/app/shell/program_processes.h"

namespace {

using namespace std::chrono_literals;
using qv_test::validator_stub;

class PageValidationProgramTest : public qv_test::ProgramSession {
 protected:
  bool ShowsValidation(const std::string& text) {
    return qv_test::eventually([&] { return validation_text() == text; }, 60000ms);
  }
  std::size_t Loads() const {
    std::size_t n = 0;
    for (const std::string& line : qv_test::lines_of(qv_test::read_text_file(dir.file("journal.txt"))))
      n += line.rfind("LoadUri ", 0) == 0;
    return n;
  }
};

TEST_F(PageValidationProgramTest, LocalPagesStayUnvalidatedAndOthersShowTheServicesVerdict) {
  validator.on("http://pages.example/a", validator_stub::verdict("Invalid", 2, 1));
  validator.on("http://pages.example/b", validator_stub::verdict("Valid", 0, 3));
  ASSERT_TRUE(start_in_workspace(0));
  ASSERT_TRUE(activate());
  ASSERT_TRUE(click_ribbon("Test"));
  ASSERT_TRUE(qv_test::eventually([&] { return Loads() >= 1; }, 60000ms));
  // The home page lies on 127.0.0.1: it is not sent.
  EXPECT_TRUE(ShowsValidation("Not validated")) << validation_text();

  ASSERT_TRUE(type_address("http://pages.example/a"));
  EXPECT_TRUE(ShowsValidation("2 error(s)\n1 warning(s)")) << validation_text();
  ASSERT_TRUE(type_address("http://pages.example/b"));
  EXPECT_TRUE(ShowsValidation("0 error(s)\n3 warning(s)")) << validation_text();

  std::vector<std::string> asked;
  for (const std::string& request : validator.requests())
    asked.push_back(validator_stub::requested_address(request));
  EXPECT_EQ(asked, (std::vector<std::string>{"http://pages.example/a", "http://pages.example/b"}));
  EXPECT_EQ(validator.methods(), (std::vector<std::string>{"GET", "GET"}))
      << "by address only, and the home page never";
}

}  // namespace
