/*
 * Checks the text, error and process helpers of tools::windows, here backed by errno and a /proc
 * style directory, together with scope_guard. The conversion tests compare exact code units,
 * including replacements for malformed input. The process tests either start a real program under
 * a random name through DummyProcess or point the helpers at a made-up process directory. That
 * directory setting is shared by the whole program, so the ProcessHelpersTest fixture puts it back
 * after each test.
 */
#include "tools/windows_helpers.h"
#include "tools/utf_conversion.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tools/scope_guard.h"

// POSIX leaves it to the program to declare this variable; posix_spawn gets it so that the child
// inherits the environment.
extern char** environ;

namespace {

namespace tw = tools::windows;
using tools::module_wstring;

// Copies by size rather than up to the first zero, which the embedded zero case depends on.
std::string bytes(const tools::module_string& s) {
  return std::string(s.data(), s.size());
}

struct utf8_case {
  const char* name;
  std::u16string utf16;
  std::string utf8;
};

TEST(WindowsHelpersTest, Utf16ToUtf8) {
  const utf8_case cases[] = {
      {"empty", u"", ""},
      {"ascii", u"plugrun", "plugrun"},
      {"two and three bytes", u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac"},
      {"surrogate pair", u"\U0001F600x", "\xf0\x9f\x98\x80x"},
      {"lone high surrogate", std::u16string(1, char16_t(0xD800)) + u"a",
       "\xef\xbf\xbd"
       "a"},
      {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), "\xef\xbf\xbd"},
      {"high surrogate at end", u"a" + std::u16string(1, char16_t(0xDBFF)), "a\xef\xbf\xbd"},
      {"embedded zero", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const module_wstring in(c.utf16.data(), c.utf16.data() + c.utf16.size());
    EXPECT_EQ(bytes(tw::utf16_to_utf8(in)), c.utf8);
  }
}

TEST(WindowsHelpersTest, Utf8ToUtf16RoundTripsAndReplacesBadBytes) {
  const module_wstring text = u"Gr\u00fc\u00dfe \U0001F600 \u4e2d";
  const std::string utf8 = tw::utf16_to_utf8(text.data(), text.size());
  EXPECT_EQ(tw::utf8_to_utf16(utf8), text);
  // A truncated sequence, an overlong form and a stray continuation byte.
  EXPECT_EQ(tw::utf8_to_utf16(std::string("a\xe2\x82")), module_wstring(u"a\ufffd"));
  // Replacements follow the malformed pieces, not the sequence as a whole. The cut-off E2 82 above
  // gives one U+FFFD because it is a valid beginning. C0 can never start a character, so C0 and AF
  // give one each, and so do the three bytes of ED A0 80, which would encode the surrogate D800.
  EXPECT_EQ(tw::utf8_to_utf16(std::string("\xc0\xaf")), module_wstring(u"\ufffd\ufffd"));
  EXPECT_EQ(tw::utf8_to_utf16(std::string("\x80z")), module_wstring(u"\ufffdz"));
  EXPECT_EQ(tw::utf8_to_utf16(std::string("\xed\xa0\x80")), module_wstring(u"\ufffd\ufffd\ufffd"));
}

TEST(WindowsHelpersTest, IsLineBreak) {
  for (char16_t unit : {0x000A, 0x000B, 0x000C, 0x000D, 0x0085, 0x2028, 0x2029}) {
    SCOPED_TRACE(static_cast<int>(unit));
    EXPECT_TRUE(tw::is_line_break(unit));
  }
  // Includes direct neighbours of the accepted ranges: 0x0009 and 0x0084 lie just below one,
  // 0x2027 and 0x202A on either side of the two separators.
  for (char16_t unit : {0x0009, 0x0020, 0x0041, 0x0084, 0x2027, 0x202A, 0x0000}) {
    SCOPED_TRACE(static_cast<int>(unit));
    EXPECT_FALSE(tw::is_line_break(unit));
  }
}

TEST(WindowsHelpersTest, ErrorMessages) {
  // The helper takes its code from errno, so the test sets it directly before each call.
  errno = 0;
  EXPECT_EQ(tw::last_error_message(), u"GetLastError reports OK state");
  errno = ENOENT;
  EXPECT_EQ(tw::last_error_message(), u"No such file or directory");
  // A code the system has no text for: the fallback names why formatting failed.
  EXPECT_EQ(tw::error_message(987654),
            u"{Error message creation failed because of the following error: \"Invalid argument\"}");
}

TEST(WindowsHelpersTest, ModuleFolderIsTheFolderOfThisProgram) {
  const auto folder = tw::module_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), u'/');
  // /proc/self/exe is a link to the running program; canonical() resolves it so that both sides
  // name the real folder.
  const std::string expected = boost::filesystem::canonical("/proc/self/exe").parent_path().string();
  const module_wstring wide(folder.data(), folder.size());
  EXPECT_EQ(bytes(tw::utf16_to_utf8(wide)), expected);
}

TEST(ScopeGuardTest, RunsOnceUnlessDismissed) {
  int runs = 0;
  {
    tools::detail::scope_guard guard([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  {
    tools::detail::scope_guard guard([&] { ++runs; });
    guard.dismiss();
  }
  EXPECT_EQ(runs, 1);
  {
    tools::detail::scope_guard guard([&] { ++runs; });
    // Emptying the stored function is a second way to disarm the guard, which must then skip the
    // call instead of invoking an empty function.
    guard.function().clear();
  }
  EXPECT_EQ(runs, 1);
}

// A copy of a small program under a unique random name, started by the test
// and always reaped.
class DummyProcess {
 public:
  explicit DummyProcess(const qv_test::temp_dir& dir) {
    std::random_device random;
    std::mt19937_64 generator(random());
    const auto id = std::to_string(generator() % 1000000000000ULL);
    // Up to 7 + 12 + 4 = 23 characters, more than the 15 that Linux keeps in a process's comm
    // entry, so comm alone is not enough to find such a process by its whole name.
    name_ = "QvDummy" + id + "Proc";
    path_ = dir.file(name_);
    boost::filesystem::copy_file(QV_TEST_SLEEPER, path_);
    // The copy has to be executable by its owner, whatever mode the source file had.
    boost::filesystem::permissions(path_, boost::filesystem::owner_all);
    char* argv[] = {const_cast<char*>(path_.c_str()), nullptr};
    if (posix_spawn(&pid_, path_.c_str(), nullptr, nullptr, argv, environ) != 0) {
      // An exception from the constructor means the destructor does not run, so nothing is killed
      // or waited for after a failed start.
      throw std::runtime_error("spawn failed");
    }
  }
  ~DummyProcess() {
    // wait() sets pid_ to -1, so a process the test has already reaped is skipped. The check
    // matters: kill() with -1 would signal every process this user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  // Waits for the process to end; returns its wait status.
  int wait() {
    int status = 0;
    // A signal can interrupt waitpid() before the child has ended; only that case is retried.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the number may be given to another process, so it must not be used again.
    pid_ = -1;
    return status;
  }
  const std::string& name() const { return name_; }
  module_wstring name_in_other_case() const {
    std::string other = name_;
    // Swaps the case of each letter and leaves digits alone: "QvDummy7Proc" becomes
    // "qVdUMMY7pROC".
    for (char& c : other) c = std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c);
    return tw::utf8_to_utf16(other);
  }

 private:
  std::string name_;
  std::string path_;
  pid_t pid_ = -1;
};

class ProcessHelpersTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ended the test early, so a made-up directory cannot leak into the
  // next test.
  void TearDown() override { tw::detail::set_proc_root_for_testing("/proc"); }
  qv_test::temp_dir dir_;
};

TEST_F(ProcessHelpersTest, FindsAndEndsAProcessByNameInAnotherLetterCase) {
  DummyProcess dummy(dir_);
  // The process may not have replaced its image yet; wait on the event itself.
  qv_test::eventually([&] { return tw::is_process_running(dummy.name_in_other_case()); },
                      std::chrono::seconds(10), [] { std::this_thread::yield(); });
  ASSERT_TRUE(tw::is_process_running(dummy.name_in_other_case()));
  // Starts with old text to show that success clears the message rather than leaving it untouched.
  module_wstring error = u"stale text";
  EXPECT_TRUE(tw::kill_process_by_name(&error, dummy.name_in_other_case()));
  EXPECT_TRUE(error.empty());
  // Reaping comes before the last lookup because a killed child stays listed in /proc as a zombie
  // until its parent has waited for it.
  const int status = dummy.wait();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_FALSE(tw::is_process_running(dummy.name_in_other_case()));
}

TEST_F(ProcessHelpersTest, NameThatMatchesNothing) {
  // The test's own process id makes it unlikely that a running program has this name.
  const module_wstring name = u"QvNoSuchProcess" + tw::utf8_to_utf16(std::to_string(::getpid()));
  module_wstring error;
  EXPECT_FALSE(tw::kill_process_by_name(&error, name));
  EXPECT_EQ(error, u"Specified process (" + name + u") wasn't found.");
  // The message pointer is optional; a null one just means that no text is delivered.
  EXPECT_FALSE(tw::kill_process_by_name(nullptr, name));
  EXPECT_FALSE(tw::is_process_running(name));
}

TEST_F(ProcessHelpersTest, PartialNamesDoNotMatch) {
  DummyProcess dummy(dir_);
  const module_wstring whole = tw::utf8_to_utf16(dummy.name());
  // Drops only the last character, the closest a partial name can get to the whole one.
  const module_wstring prefix(whole.begin(), whole.end() - 1);
  module_wstring error;
  EXPECT_FALSE(tw::kill_process_by_name(&error, prefix));
  EXPECT_EQ(error, u"Specified process (" + prefix + u") wasn't found.");
}

TEST_F(ProcessHelpersTest, UnreadableProcessList) {
  tw::detail::set_proc_root_for_testing(dir_.file("missing").c_str());
  module_wstring error;
  EXPECT_FALSE(tw::kill_process_by_name(&error, u"x"));
  EXPECT_EQ(error, u"Failed to create process snapshot (No such file or directory)");
  // The two helpers report the same failure differently: kill_process_by_name returns false and
  // fills in a text, while is_process_running throws, since its false would wrongly mean "not
  // running".
  try {
    tw::is_process_running(u"x");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to obtain snapshot");
  }
}

TEST_F(ProcessHelpersTest, EmptyProcessList) {
  // The directory exists and can be opened but holds no entries, so the failure comes at the
  // iteration step and has its own message.
  tw::detail::set_proc_root_for_testing(dir_.path().c_str());
  module_wstring error;
  EXPECT_FALSE(tw::kill_process_by_name(&error, u"x"));
  EXPECT_EQ(error, u"Failed to iterate process snapshot (No such file or directory)");
  try {
    tw::is_process_running(u"x");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to iterate snapshot");
  }
}

TEST_F(ProcessHelpersTest, ProcessThatCannotBeEndedIsReportedAndSkipped) {
  // A fake process list whose only entry names a pid that does not exist.
  const auto entry = dir_.path() / "999999999";
  // Linux process ids stay at or below 4194304, so no real process can have this number and be hit
  // by the kill.
  boost::filesystem::create_directories(entry);
  {
    // The inner block closes the file, so its content is written out before the lookup reads it.
    // The trailing line feed is how the kernel writes comm, and it must not count as part of the
    // name.
    std::ofstream comm((entry / "comm").string());
    comm << "QvGhost\n";
  }
  tw::detail::set_proc_root_for_testing(dir_.path().c_str());
  module_wstring error;
  EXPECT_FALSE(tw::kill_process_by_name(&error, u"qvghost"));
  // The walk ended without a termination: the not-found text replaces the
  // access failure.
  EXPECT_EQ(error, u"Specified process (qvghost) wasn't found.");
  // This lookup compares names in the list and does not probe the process, so the entry counts as
  // running although nothing could be ended.
  EXPECT_TRUE(tw::is_process_running(u"QVGHOST"));
}

}  // namespace
