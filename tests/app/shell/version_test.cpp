// The program's version is written once, as the VERSION of project() in the
// top CMakeLists.txt: the generated header carries it, narrow and UTF-16,
// and the texts that show it (the About box's name line, the splash's
// version line) are built from it.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/shell/about_dlg.h"
#include "app/shell/qv_splash.h"
#include "qv_version.h"

namespace {

// The version the top CMakeLists.txt gives project(), read from the source
// tree; empty when the file has no such line.
std::string ProjectVersion() {
  std::ifstream in(QV_TEST_SOURCE_DIR "/../CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::string lists = text.str();
  std::smatch match;
  if (!std::regex_search(lists, match, std::regex(R"(project\(Quenvar\s+VERSION\s+([0-9][0-9.]*))")))
    return std::string();
  return match[1];
}

TEST(VersionTest, TheGeneratedHeaderCarriesTheProjectVersion) {
  const std::string version = ProjectVersion();
  ASSERT_FALSE(version.empty()) << "no project(Quenvar VERSION ...) in the top CMakeLists.txt";
  EXPECT_EQ(std::string(QV_VERSION), version);
  EXPECT_EQ(std::u16string(QV_VERSION_U16), std::u16string(version.begin(), version.end()));
}

TEST(VersionTest, TheAboutBoxAndTheSplashShowTheProjectVersion) {
  const std::string version = ProjectVersion();
  ASSERT_FALSE(version.empty());
  const struct {
    const char* name;
    wxString shown;
    std::string expected;
  } cases[] = {
      {"About box", CAboutDlg::NameAndVersion(), "Quenvar " + version},
      {"splash", CQVSplash::VersionText(), "ver. " + version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shown.ToStdString(), c.expected);
  }
}

}  // namespace
