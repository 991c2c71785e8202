// The profile file: the registry's section names round-trip, the backslash
// between levels is the file's "/", every write is in the file at once, a
// failed write changes nothing, and a writer killed at any moment leaves a
// file that loads.

#include "app/shell/qv_profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProfileTest : public ::testing::Test {
 protected:
  std::string File() const { return dir.file("profile.ini"); }
  wxString Path() const { return wxString::FromUTF8(File()); }

  qv_test::temp_dir dir;
};

TEST_F(ProfileTest, RegistrySectionNamesRoundTripAndAFreshReaderSeesEveryWrite) {
  CQVProfile writer(Path());
  struct value_case {
    const char* name;
    wxString section;
    wxString entry;
    wxString value;
  };
  const value_case cases[] = {
      {"the settings", "Settings", "CheckedVerID", "7"},
      {"a nested key", "Settings\\WebTool", "WtMediaFilter", "screen"},
      {"the editor's bar state", "EditorWindowBarState", "Visible", "1"},
      {"a value with a dollar sign is not expanded", "Settings", "Path", "$HOME/a"},
      {"spaces, quotes and backslashes are kept", "Settings\\WebTool", "Text", "  a \"b\" c\\d  "},
      {"text beyond ASCII", "Settings", "Name", wxString::FromUTF8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac")},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writer.WriteProfileString(c.section, c.entry, c.value));
    // Already in the file: a reader made now sees it.
    CQVProfile reader(Path());
    EXPECT_EQ(reader.GetProfileString(c.section, c.entry, "missing"), c.value);
  }
  ASSERT_TRUE(writer.WriteProfileInt("Settings", "FindDialogMatchCase", 1));
  ASSERT_TRUE(writer.WriteProfileInt("Settings\\WebTool", "WtHtmlSplitPos", -250));

  CQVProfile reader(Path());
  EXPECT_EQ(reader.GetProfileInt("Settings", "FindDialogMatchCase", 0), 1);
  EXPECT_EQ(reader.GetProfileInt("Settings\\WebTool", "WtHtmlSplitPos", 0), -250);
  // A nested section is not its parent's entry, nor the other way round.
  EXPECT_EQ(reader.GetProfileString("Settings", "WtMediaFilter", "none"), "none");
  EXPECT_EQ(reader.GetProfileString("Settings\\WebTool", "CheckedVerID", "none"), "none");
  EXPECT_EQ(reader.GetSections(),
            (std::vector<wxString>{"EditorWindowBarState", "Settings", "Settings\\WebTool"}));

  // How the backslash is stored: the file's own level separator.
  const std::string text = FileText(File());
  EXPECT_NE(text.find("[Settings/WebTool]"), std::string::npos) << text;
  EXPECT_EQ(text.find('\\' + std::string("WebTool")), std::string::npos) << text;
}

TEST_F(ProfileTest, MissingValuesAndRefusedNamesGiveTheDefault) {
  CQVProfile profile(Path());
  EXPECT_EQ(profile.GetProfileInt("Settings", "Missing", 42), 42);
  ASSERT_TRUE(profile.WriteProfileString("Settings", "NotANumber", "abc"));
  EXPECT_EQ(profile.GetProfileInt("Settings", "NotANumber", 5), 5);

  struct refused_case {
    const char* name;
    wxString section;
    wxString entry;
  };
  const refused_case cases[] = {
      {"a slash in the section", "Settings/WebTool", "A"},
      {"a slash in the entry", "Settings", "A/B"},
      {"an empty section", "", "A"},
      {"an empty entry", "Settings", ""},
      {"an empty level", "Settings\\\\WebTool", "A"},
      {"a trailing backslash", "Settings\\", "A"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(profile.WriteProfileInt(c.section, c.entry, 1));
    EXPECT_EQ(profile.GetProfileInt(c.section, c.entry, 9), 9);
  }
  EXPECT_EQ(CQVProfile(Path()).GetSections(), std::vector<wxString>{"Settings"});
}

TEST_F(ProfileTest, AWriteThatCannotReachTheFileChangesNothing) {
  CQVProfile profile(Path());
  ASSERT_TRUE(profile.WriteProfileInt("Settings", "Kept", 1));
  // A folder where the file was: the file cannot be replaced any more.
  ASSERT_EQ(::unlink(File().c_str()), 0);
  ASSERT_EQ(::mkdir(File().c_str(), 0700), 0);
  EXPECT_FALSE(profile.WriteProfileInt("Settings", "Kept", 2));
  EXPECT_FALSE(profile.WriteProfileString("Settings\\WebTool", "New", "x"));
  EXPECT_EQ(profile.GetProfileInt("Settings", "Kept", 0), 1);
  EXPECT_EQ(profile.GetProfileString("Settings\\WebTool", "New", "absent"), "absent");
  // Once the file can be written again, the next write holds the old values
  // and the new one only.
  ASSERT_EQ(::rmdir(File().c_str()), 0);
  ASSERT_TRUE(profile.WriteProfileInt("Settings", "Other", 3));
  CQVProfile reader(Path());
  EXPECT_EQ(reader.GetProfileInt("Settings", "Kept", 0), 1);
  EXPECT_EQ(reader.GetProfileInt("Settings", "Other", 0), 3);
  EXPECT_EQ(reader.GetProfileString("Settings\\WebTool", "New", "absent"), "absent");
}

TEST_F(ProfileTest, AFileThatDoesNotParseLoadsWhatItCan) {
  std::ofstream(File(), std::ios::binary) << "[Settings]\nGood=1\n\x01\x02 garbage without equals\n[broken\n"
                                             "[Settings/WebTool]\nAlso=2\n";
  CQVProfile profile(Path());
  EXPECT_EQ(profile.GetProfileInt("Settings", "Good", 0), 1);
  EXPECT_EQ(profile.GetProfileInt("Settings\\WebTool", "Also", 0), 2);
}

// Reads lines from a pipe with a bound.
class line_reader {
 public:
  explicit line_reader(int fd) : fd_(fd) {}
  // The number of the last "wrote <n>" line once at least n lines came;
  // 0 when the bound passed first.
  int wait_for_rounds(int rounds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      int last = 0;
      for (std::size_t at = text_.rfind("wrote "); at != std::string::npos;) {
        const std::size_t end = text_.find('\n', at);
        if (end != std::string::npos) last = std::stoi(text_.substr(at + 6, end - at - 6));
        break;
      }
      if (last >= rounds) return last;
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, 100) == 1) {
        char bytes[4096];
        const ssize_t got = ::read(fd_, bytes, sizeof bytes);
        if (got <= 0) return 0;
        text_.append(bytes, static_cast<std::size_t>(got));
      }
    }
    return 0;
  }

 private:
  int fd_;
  std::string text_;
};

TEST_F(ProfileTest, AWriterKilledAtAnyMomentLeavesAFileThatLoads) {
  int last_seen = 0;
  for (int kill = 0; kill < 5; ++kill) {
    SCOPED_TRACE(kill);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    {
      qv_test::child_process writer(QV_TEST_PROFILE_WRITER, {File()}, {{out[1], 1}});
      ::close(out[1]);
      line_reader lines(out[0]);
      // Each writer runs a different number of rounds before it is killed.
      last_seen = lines.wait_for_rounds(1 + 3 * kill);
      ASSERT_GT(last_seen, 0);
      writer.kill();
      ASSERT_TRUE(writer.wait_for_exit(std::chrono::seconds(10)));
    }
    ::close(out[0]);
    CQVProfile profile(Path());
    const int round = profile.GetProfileInt("Settings", "Round", -1);
    const wxString text = profile.GetProfileString("Settings\\WebTool", "Text");
    long text_round = -1;
    ASSERT_TRUE(text.BeforeFirst(' ').ToLong(&text_round)) << text.Left(40);
    // The text of the round the integer names, or of the one before: the
    // kill may fall between the two writes, never inside one.
    EXPECT_GE(round, last_seen);
    EXPECT_TRUE(text_round == round || text_round == round - 1) << round << " " << text_round;
    EXPECT_EQ(text.length(), wxString::Format("%ld ", text_round).length() + 2000);
  }
}

}  // namespace
