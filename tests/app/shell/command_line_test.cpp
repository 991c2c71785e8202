// The program's command line: the first argument is the parameter, one
// leading "-" removed and a leading "/" kept; an existing file becomes its
// file address; anything else is kept as typed, whatever bytes it holds.

#include "app/shell/custom_command_line_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/utl/module_text.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the test in the folder, as a user's working directory.
class scoped_working_directory {
 public:
  // The working directory belongs to the whole process, so the old one is noted before the change.
  // If getcwd fails, previous_ stays empty and the destructor leaves the process where it is.
  explicit scoped_working_directory(const std::string& folder) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    if (::chdir(folder.c_str()) != 0) ADD_FAILURE() << "chdir " << folder;
  }
  // Runs when the test body ends, before the fixture's members go, so the process has left the
  // temporary folder by the time dir is destroyed.
  ~scoped_working_directory() {
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) ADD_FAILURE() << "chdir back";
  }

 private:
  std::string previous_;
};

wxString Parse(const std::vector<std::string>& arguments) {
  // The first entry stands for the program's name, so the arguments start at index 1. The pointers
  // borrow from arguments, which outlives the call.
  std::vector<const char*> argv{"Quenvar"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  CCustomCommandLineInfo info;
  info.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  return info.GetParameter();
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.path().string();
    std::ofstream(folder + "/a.html") << "<p>a</p>";
    ::mkdir((folder + "/My Site").c_str(), 0700);
    // The folder has to exist by now, because ofstream creates files but no folders.
    std::ofstream(folder + "/My Site/50%.html") << "<p>50</p>";
  }

  qv_test::temp_dir dir;
  std::string folder;
};

TEST_F(CommandLineTest, TheFirstArgumentIsTheParameter) {
  struct parse_case {
    const char* name;
    std::vector<std::string> arguments;
    wxString expected;
  };
  const std::string rm = "\"; rm -rf ~; \"";
  // A lone "-" loses its dash, is then empty and so yields to the next argument, as "" does. The
  // bytes FF and FE each turn into one U+FFFD, written EF BF BD. Those literals are split before
  // the b because b is a hex digit and would join the escape.
  const parse_case cases[] = {
      {"no argument", {}, ""},
      {"an address", {"http://a.test/page.html"}, "http://a.test/page.html"},
      {"a leading dash is removed", {"-x"}, "x"},
      {"only one dash is removed", {"--x"}, "-x"},
      {"a leading slash is kept: an absolute path", {"/home/u/a.html"}, "/home/u/a.html"},
      {"a short absolute path", {"/x"}, "/x"},
      {"with two arguments only the first counts", {"http://a.test/", "http://b.test/"}, "http://a.test/"},
      {"an empty first argument gives way to the next", {"", "http://b.test/"}, "http://b.test/"},
      {"a lone dash gives way to the next", {"-", "b"}, "b"},
      {"shell text is data", {rm}, utl::FromUtf8(rm)},
      {"a folder is kept as typed", {folder}, utl::FromUtf8(folder)},
      {"invalid UTF-8 becomes replacement characters",
       {"a\xff\xfe"
        "b"},
       wxString::FromUTF8("a\xef\xbf\xbd\xef\xbf\xbd"
                          "b")},
      {"a missing relative file is kept as typed", {"missing.html"}, "missing.html"},
  };
  for (const parse_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.arguments), c.expected);
  }
  // Longer than the usual Linux path limit of 4096 bytes, so it cannot name a file, and it must
  // still come back uncut.
  const std::string long_argument(5000, 'x');
  EXPECT_EQ(Parse({long_argument}), wxString(long_argument));
}

TEST_F(CommandLineTest, AnExistingFileBecomesItsFileAddress) {
  scoped_working_directory here(folder);
  // folder begins with a slash, which makes three after "file:". It goes in unencoded, so the
  // expected addresses hold only while the temporary path has no character that needs encoding.
  const wxString base = "file://" + utl::FromUtf8(folder);
  struct file_case {
    const char* name;
    std::string argument;
    wxString expected;
  };
  const file_case cases[] = {
      {"absolute", folder + "/a.html", base + "/a.html"},
      {"relative to the working directory", "a.html", base + "/a.html"},
      {"dots resolved", "./My Site/../a.html", base + "/a.html"},
      {"a leading dash removed first", "-a.html", base + "/a.html"},
      {"blanks and percent signs encoded", "My Site/50%.html", base + "/My%20Site/50%25.html"},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse({c.argument}), c.expected);
  }
}

TEST_F(CommandLineTest, ParseParamKeepsTheFirstNonEmptyParameter) {
  CCustomCommandLineInfo info;
  EXPECT_TRUE(info.GetParameter().empty());
  // An empty text does not take the place, so the next call can still fill it; after that a later
  // address changes nothing, whatever the two flags say.
  info.ParseParam("", false, false);
  EXPECT_TRUE(info.GetParameter().empty());
  info.ParseParam("http://a.test/", true, false);
  info.ParseParam("http://b.test/", false, true);
  EXPECT_EQ(info.GetParameter(), "http://a.test/");
}

}  // namespace
