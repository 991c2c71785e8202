// System facts: the system's name from os-release files.
#include "app/utl/system_facts.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

TEST(SystemFactsTest, NoBrowserComponentVersion) {
  EXPECT_EQ(utl::GetIEMajorVersion(), 0);
}

TEST(SystemFactsTest, NameFromOsRelease) {
  struct Case {
    const char* name;
    const char* content;  // null: the file does not exist
    bool result;
    const char* expected;  // the name after the call ("before" unchanged)
  };
  const Case cases[] = {
      {"double quotes",
       "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", true,
       "Debian GNU/Linux 12 (bookworm)"},
      {"single quotes", "PRETTY_NAME='Fedora Linux 39'\n", true, "Fedora Linux 39"},
      {"no quotes", "ID=x\nPRETTY_NAME=Plain\n", true, "Plain"},
      {"escapes", "PRETTY_NAME=\"A \\\"quoted\\\" \\$name\"\n", true, "A \"quoted\" $name"},
      {"utf-8", "PRETTY_NAME=\"Syst\xc3\xa8me\"\n", true, "Syst\u00e8me"},
      {"no pretty name", "NAME=Something\n", true, "before"},
      {"empty file", "", true, "before"},
      {"missing file", nullptr, false, "before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_test::temp_dir dir;
    const std::string file = dir.file("os-release");
    if (c.content != nullptr) std::ofstream(file) << c.content;
    wxString name = "before";
    int servicePack = 77;
    EXPECT_EQ(utl::GetWindowsVersionNameFrom({file}, name, &servicePack), c.result);
    EXPECT_EQ(name, wxString::FromUTF8(c.expected));
    EXPECT_EQ(servicePack, c.result ? 0 : 77);
  }
}

TEST(SystemFactsTest, SecondFileWhenTheFirstIsMissing) {
  qv_test::temp_dir dir;
  std::ofstream(dir.file("second")) << "PRETTY_NAME=\"Second\"\n";
  wxString name;
  EXPECT_TRUE(utl::GetWindowsVersionNameFrom({dir.file("missing"), dir.file("second")}, name, nullptr));
  EXPECT_EQ(name, "Second");
}

TEST(SystemFactsTest, ThisSystemHasAName) {
  wxString name;
  int servicePack = -1;
  if (!utl::GetWindowsVersionName(name, &servicePack)) GTEST_SKIP() << "no os-release on this machine";
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(servicePack, 0);
}

}  // namespace
