// config.ini between the general settings, the workspace records of the
// context registry and the file: its keys, their order, the limits on
// load, the defaults, and the byte-for-byte round trip.

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <string>
#include <vector>

#include "app/shell/general_settings.h"
#include "app/shell/settings_file.h"
#include "app/utl/folders.h"
#include "app/utl/url_helpers.h"
#include "app/workspaces/context.h"
#include "tests/app/shell/shell_files_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using qv_test::points;
using qv_test::points_of;
using qv_test::read_bytes;
using qv_test::write_bytes;

// Runs SettingsFile against a config.ini in a temporary folder and checks both ends: the values in
// memory and the raw bytes on disk. A load fills the shared GeneralSettings and the records of the
// process-wide CQVContext. A save does not simply reverse this: it takes the workspace and page
// addresses from the current tab and the switched-off plugins from a callback. Round-trip tests
// therefore copy those loaded values across before they save. The last two tests need no
// config.ini and check the built-in defaults and the installed welcome page.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The comma goes in front of a name once the result holds text, so {"webkit.so", "other.so"} gives
// "webkit.so,other.so" with no comma at either end. An empty list gives an empty string, which a
// save answers by leaving out the RestrictedPlugins key.
wxString Join(const std::vector<wxString>& names) {
  wxString out;
  for (const wxString& name : names) out += (out.empty() ? "" : ",") + name;
  return out;
}

// The settings, the plugin answer and the folder are new for each test, but the context registry
// belongs to the process. It is torn down on both sides of a test so that no tab record leaks in
// or out.
class SettingsFileTest : public ::testing::Test {
 protected:
  SettingsFileTest() { CQVContext::Teardown(); }
  ~SettingsFileTest() override { CQVContext::Teardown(); }

  // The callback captures the fixture, not the text, so a save sees the value restricted has at
  // that moment; a test may change it after making the file. The result depends on the fixture's
  // members and must not outlive it.
  SettingsFile MakeFile() {
    return SettingsFile(
        settings, CQVContext::Instance(), [this] { return restricted; }, wxString::FromUTF8(path()));
  }
  std::string path() const { return dir.file("config.ini"); }
  // Gives a reference into the registry, so writes through it change what the next save finds.
  // Tests look a record up again after CQVContext::Teardown instead of keeping the reference.
  CQVContext::Impl::Data& Record(std::int32_t tab, std::int32_t mode) {
    return *CQVContext::Instance().GetTab(tab)->GetData(mode);
  }

  qv_test::temp_dir dir;
  GeneralSettings settings;
  // What the plugin holder would answer for its switched-off plugins.
  wxString restricted;
};

TEST_F(SettingsFileTest, FileWithEveryKeyLoadsIntoTheRecordsAndSavesBackByteForByte) {
  const std::string fixture = read_bytes(QV_TEST_SOURCE_DIR "/app/shell/fixtures/config_every_key.ini");
  // Checked before anything is loaded: a checkout that turned CR LF into LF would otherwise
  // surface as a puzzling byte difference at the end of the test.
  ASSERT_EQ(fixture.size(), 889u) << "the fixture's CR LF line ends must stay as committed";
  write_bytes(path(), fixture);
  SettingsFile file = MakeFile();
  file.LoadConfig();

  CQVContext::Impl::Data& design = Record(0, kWorkspaceModeDesign);
  CQVContext::Impl::Data& view = Record(0, kWorkspaceModeView);
  CQVContext::Impl::Data& compare = Record(0, kWorkspaceModeCompare);
  EXPECT_EQ(design.lists.frames.AreTitleBarsShown(), 0);
  EXPECT_EQ(design.lists.frames.AreToolBarsShown(), 1);
  EXPECT_EQ(design.lists.views.AreRulersShown(), 0);
  EXPECT_EQ(view.lists.views.AreRulersShown(), 1);
  EXPECT_EQ(compare.lists.frames.AreTitleBarsShown(), 0);
  EXPECT_EQ(compare.lists.views.AreRulersShown(), 1);
  EXPECT_EQ(design.settings->browserWidth, 1024);
  EXPECT_EQ(design.settings->browserHeight, 768);
  EXPECT_EQ(view.settings->browserWidth, 800);
  EXPECT_EQ(view.settings->browserHeight, 600);
  // 3999 lies just under the width limit of 4000, and a negative height is not raised. Both pass
  // the load unchanged, which the byte-for-byte save below relies on.
  EXPECT_EQ(compare.settings->browserWidth, 3999);
  EXPECT_EQ(compare.settings->browserHeight, -20);
  EXPECT_EQ(design.settings->automaticSize, 0);
  EXPECT_EQ(view.settings->automaticSize, 1);
  EXPECT_EQ(compare.settings->automaticSize, 0);
  EXPECT_EQ(points_of(CQVContext::Instance().GetTab(0)->GetTrackedProject()), U"Caf\u00E9 site");

  EXPECT_EQ(settings.HomePage, "http://start.test/Home.html");
  EXPECT_EQ(settings.Startup, 1);
  // The address has equals signs of its own, so the key must end at the first one in the line; the
  // capital P and A must survive too.
  EXPECT_EQ(settings.LastPageModeDesign, "http://design.test/Page.html?q=A&b=2");
  EXPECT_EQ(settings.LastPageModeView, "file:///home/me/site/index.html");
  EXPECT_EQ(settings.SameUri, 1);
  EXPECT_EQ(settings.LastWorkspace, 2);
  EXPECT_EQ(settings.DefaultWorkspace, 0);
  EXPECT_EQ(settings.EditorEmptyDocument, 1);
  EXPECT_EQ(settings.EditorLineNumbers, 0);
  EXPECT_EQ(settings.ExternalEditor, 1);
  EXPECT_EQ(points_of(settings.ExternalEditorPath), U"/opt/\u7F16\u8F91 tools/editor");
  EXPECT_EQ(settings.EditorToolBar, 0);
  EXPECT_EQ(settings.EditorStatusBar, 0);
  EXPECT_EQ(settings.StatisticsAddress, "http://127.0.0.1:8080/usage");
  EXPECT_EQ(settings.AutoRefresh, 0);
  EXPECT_EQ(settings.RestrictedPlugins, (std::vector<wxString>{"webkit.so", "other.so"}));

  // The program then shows the loaded pages in the loaded workspace, and the
  // plugin holder switched both plugins off.
  CQVContext::Instance().GetTab(0)->mode = settings.LastWorkspace;
  // The save reads the page addresses from these records, not from settings. Without the two calls
  // the file would get whatever addresses the tab holds, and the comparison with the fixture would
  // fail.
  design.settings.SetUrl(settings.LastPageModeDesign);
  view.settings.SetUrl(settings.LastPageModeView);
  restricted = Join(settings.RestrictedPlugins);
  ASSERT_TRUE(file.SaveConfig());
  EXPECT_EQ(read_bytes(path()), fixture);
}

TEST_F(SettingsFileTest, SaveFromTheDefaultsWritesTheKeysInOrder) {
  SettingsFile file = MakeFile();
  // The folder is still empty here, so this load meets no file and puts the defaults in place,
  // among them rulers off in the View workspace.
  file.LoadConfig();
  // The first tab shows the start-up workspace.
  CQVContext::Instance().GetTab(0)->mode = settings.LastWorkspace;
  ASSERT_TRUE(file.SaveConfig());
  // The whole file is compared, so a key added, dropped or moved in the save must be matched here
  // at the same place. Not every workspace has every display key: View has rulers alone, and
  // Compare has no ToolBars key.
  const std::string expected = Lines({
      "Version=1",
      "TitleBarsModeDesign=1",
      "ToolBarsModeDesign=1",
      "RulersModeDesign=1",
      "RulersModeView=0",
      "TitleBarsModeCompare=1",
      "RulersModeCompare=1",
      "HomePage=" + std::string(GetWelcomePageUrl().ToUTF8()),
      "Startup=0",
      "LastPageModeDesign=about:blank",
      "LastPageModeView=about:blank",
      "SameUri=0",
      "LastWorkspace=1",
      "DefaultWorkspace=1",
      "BrowserWidthModeDesign=1280",
      "BrowserHeightModeDesign=1024",
      "BrowserWidthModeView=1280",
      "BrowserHeightModeView=1024",
      "BrowserWidthModeCompare=1280",
      "BrowserHeightModeCompare=1024",
      "AutoBrowserSizeModeDesign=1",
      "AutoBrowserSizeModeView=1",
      "AutoBrowserSizeModeCompare=1",
      "TrackedProject=",
      "EditorEmptyDocument=0",
      "EditorLineNumbers=1",
      "ExternalEditor=0",
      "ExternalEditorPath=",
      "EditorToolBar=1",
      "EditorStatusBar=1",
      "StatisticsAddress=",
      "AutoRefresh=1",
  });
  const std::string saved = read_bytes(path());
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(saved.find("RestrictedPlugins"), std::string::npos);

  // With a switched-off plugin the list comes last.
  restricted = "webkit.so,a b.so";
  // settings.RestrictedPlugins is still empty from the load, so the list can come only from the
  // callback. The name with a space is written without quotes.
  ASSERT_TRUE(file.SaveConfig());
  EXPECT_EQ(read_bytes(path()), expected + "RestrictedPlugins=webkit.so,a b.so\r\n");
}

TEST_F(SettingsFileTest, BrowserSizesAreLimitedOnLoadOnly) {
  // One number in the file and the number expected after the load; width tells which of the two
  // sizes it is for. Widths stop at 4000 and heights at 8000, with values at, below and above each
  // limit, while zero and negative values are kept.
  struct size_case {
    std::int32_t inFile;
    bool width;
    std::int32_t loaded;
  };
  const size_case cases[] = {
      {5000, true, 4000},  {4000, true, 4000},  {3999, true, 3999},  {-20, true, -20},  {0, true, 0},
      {9000, false, 8000}, {8000, false, 8000}, {7999, false, 7999}, {-20, false, -20},
  };
  const struct {
    std::int32_t mode;
    const char* name;
  } modes[] = {
      {kWorkspaceModeDesign, "Design"}, {kWorkspaceModeView, "View"}, {kWorkspaceModeCompare, "Compare"}};
  for (const size_case& c : cases) {
    for (const auto& mode : modes) {
      SCOPED_TRACE(std::string(c.width ? "width " : "height ") + std::to_string(c.inFile) + " " + mode.name);
      // Each of the 27 combinations starts from new records, so a size from the round before
      // cannot pass for a loaded one.
      CQVContext::Teardown();
      const std::string key = std::string(c.width ? "BrowserWidthMode" : "BrowserHeightMode") + mode.name;
      write_bytes(path(), Lines({"Version=1", key + "=" + std::to_string(c.inFile)}));
      MakeFile().LoadConfig();
      const CQVContextData& data = Record(0, mode.mode).settings;
      EXPECT_EQ(c.width ? data->browserWidth : data->browserHeight, c.loaded);
      // The size missing from the file must keep its default. For "BrowserWidthModeDesign=5000"
      // the width becomes 4000 and the height stays 1024; in a height case the width stays 1280.
      EXPECT_EQ(c.width ? data->browserHeight : data->browserWidth, c.width ? 1024 : 1280);
    }
  }
  // Nothing is limited on save.
  CQVContext::Teardown();
  Record(0, kWorkspaceModeDesign).settings->browserWidth = 5000;
  Record(0, kWorkspaceModeDesign).settings->browserHeight = 9000;
  ASSERT_TRUE(MakeFile().SaveConfig());
  const std::string saved = read_bytes(path());
  // The line ends around the text make it match whole lines, and searching for both keys at once
  // also checks that the height directly follows the width.
  EXPECT_NE(saved.find("\r\nBrowserWidthModeDesign=5000\r\nBrowserHeightModeDesign=9000\r\n"),
            std::string::npos);
}

TEST_F(SettingsFileTest, MissingFileAndMissingKeysGiveTheDisplayDefaults) {
  struct display_case {
    const char* name;
    bool fileExists;
  };
  const display_case cases[] = {{"missing file", false}, {"file without display keys", true}};
  for (const display_case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVContext::Teardown();
    // Removing a file that is not there is no error, so the same call serves the first round,
    // which has no file yet.
    boost::filesystem::remove(path());
    if (c.fileExists) write_bytes(path(), Lines({"Version=1", "Startup=2"}));
    // Records that show the opposite before the load.
    Record(0, kWorkspaceModeDesign).lists.frames.ShowTitleBars(0);
    Record(0, kWorkspaceModeDesign).lists.frames.ShowToolBars(0);
    Record(0, kWorkspaceModeDesign).lists.views.ShowRulers(0);
    Record(0, kWorkspaceModeView).lists.views.ShowRulers(1);
    Record(0, kWorkspaceModeCompare).lists.frames.ShowTitleBars(0);
    Record(0, kWorkspaceModeCompare).lists.views.ShowRulers(0);
    GeneralSettings fresh;
    // Assigned in place because MakeFile hands this very member to the SettingsFile; each round
    // then starts from default settings.
    settings = fresh;
    MakeFile().LoadConfig();
    EXPECT_EQ(Record(0, kWorkspaceModeDesign).lists.frames.AreTitleBarsShown(), 1);
    EXPECT_EQ(Record(0, kWorkspaceModeDesign).lists.frames.AreToolBarsShown(), 1);
    EXPECT_EQ(Record(0, kWorkspaceModeDesign).lists.views.AreRulersShown(), 1);
    EXPECT_EQ(Record(0, kWorkspaceModeView).lists.views.AreRulersShown(), 0);
    EXPECT_EQ(Record(0, kWorkspaceModeCompare).lists.frames.AreTitleBarsShown(), 1);
    EXPECT_EQ(Record(0, kWorkspaceModeCompare).lists.views.AreRulersShown(), 1);
    EXPECT_EQ(Record(0, kWorkspaceModeView).settings->browserWidth, 1280);
    EXPECT_EQ(Record(0, kWorkspaceModeView).settings->automaticSize, 1);
    // Startup is the one setting given in the second round's file. The 2 shows that the file was
    // really read, so the display defaults there come from missing keys and not from a failed
    // load.
    EXPECT_EQ(settings.Startup, c.fileExists ? 2 : 0);
    EXPECT_EQ(settings.HomePage, GetWelcomePageUrl());
    EXPECT_TRUE(settings.RestrictedPlugins.empty());
  }
}

// A load is not a merge: a key missing from the file resets its setting instead of leaving the old
// value. EditorLineNumbers=0 differs from its default of 1 and so proves that the file was read.
TEST_F(SettingsFileTest, AbsentKeysSetTheGeneralSettingsToTheirDefaults) {
  settings.Startup = 2;
  settings.HomePage = "http://old.test/";
  settings.AutoRefresh = 0;
  settings.RestrictedPlugins = {"old.so"};
  write_bytes(path(), Lines({"Version=1", "EditorLineNumbers=0"}));
  MakeFile().LoadConfig();
  EXPECT_EQ(settings.Startup, 0);
  EXPECT_EQ(settings.HomePage, GetWelcomePageUrl());
  EXPECT_EQ(settings.AutoRefresh, 1);
  EXPECT_EQ(settings.EditorLineNumbers, 0);
  EXPECT_TRUE(settings.RestrictedPlugins.empty());
}

TEST_F(SettingsFileTest, EmptyRestrictedPluginsLeavesEveryPluginEnabledAndIsNotWrittenBack) {
  write_bytes(path(), Lines({"Version=1", "AutoRefresh=1", "RestrictedPlugins="}));
  SettingsFile file = MakeFile();
  file.LoadConfig();
  EXPECT_TRUE(settings.RestrictedPlugins.empty());
  ASSERT_TRUE(file.SaveConfig());
  const std::string saved = read_bytes(path());
  EXPECT_EQ(saved.find("RestrictedPlugins"), std::string::npos);
  // "AutoRefresh=1" with its CR LF is 15 bytes, so this takes the end of the file and shows that
  // AutoRefresh is the last line when no plugin is switched off.
  EXPECT_EQ(saved.substr(saved.size() - 15), "AutoRefresh=1\r\n");
}

TEST_F(SettingsFileTest, LinesOutsideTheKeyListLoadWithoutEffectAndAreGoneAfterTheSave) {
  // Startup appears twice and the first line wins. The leading space makes " SameUri" a different
  // key, and HOMEPAGE does not match HomePage because case counts.
  write_bytes(path(), Lines({"Version=1", "UnknownKey=5", "Startup=2", "Startup=1", "no equals sign",
                             " SameUri=1", "HOMEPAGE=http://caps.test/"}));
  SettingsFile file = MakeFile();
  file.LoadConfig();
  GeneralSettings expected;
  expected.Startup = 2;
  EXPECT_EQ(settings.Startup, 2);
  EXPECT_EQ(settings.SameUri, expected.SameUri);
  EXPECT_EQ(settings.HomePage, expected.HomePage);
  ASSERT_TRUE(file.SaveConfig());
  const std::string saved = read_bytes(path());
  for (const char* gone : {"UnknownKey", "Startup=1", "no equals sign", " SameUri", "HOMEPAGE"})
    EXPECT_EQ(saved.find(gone), std::string::npos) << gone;
  EXPECT_NE(saved.find("\r\nStartup=2\r\n"), std::string::npos);
  // With a start position of 0, rfind can match only at the very beginning, so this checks that
  // the file starts with the version line.
  EXPECT_EQ(saved.rfind("Version=1\r\n", 0), 0u);
}

TEST_F(SettingsFileTest, SaveTakesTheCurrentTabAtTheMomentOfTheSave) {
  write_bytes(path(), Lines({"Version=1", "LastWorkspace=0", "LastPageModeDesign=http://loaded.test/"}));
  // One SettingsFile serves the load and all three saves, so the test also shows that it keeps no
  // copy of the tab state from the load.
  SettingsFile file = MakeFile();
  file.LoadConfig();
  EXPECT_EQ(settings.LastWorkspace, 0);
  const std::int32_t modes[] = {kWorkspaceModeDesign, kWorkspaceModeView, kWorkspaceModeCompare};
  for (std::int32_t mode : modes) {
    SCOPED_TRACE(mode);
    CQVContext& context = CQVContext::Instance();
    // The file was loaded with tab 0; from here tab 5 is current, and the save must follow the
    // key. Only the mode differs from round to round, so LastWorkspace changes while both page
    // addresses are written whichever workspace is showing.
    context.SetCurrentTabKey(5);
    context.GetTab(5)->mode = mode;
    context.GetTab(5)->SetTrackedProject("Tab five");
    Record(5, kWorkspaceModeDesign).settings.SetUrl("http://five.test/design");
    Record(5, kWorkspaceModeView).settings.SetUrl("http://five.test/view");
    Record(5, kWorkspaceModeView).lists.views.ShowRulers(1);
    Record(5, kWorkspaceModeCompare).settings->browserHeight = 333;
    ASSERT_TRUE(file.SaveConfig());
    const std::string saved = read_bytes(path());
    EXPECT_NE(saved.find("\r\nLastWorkspace=" + std::to_string(mode) + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nLastPageModeDesign=http://five.test/design\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nLastPageModeView=http://five.test/view\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nRulersModeView=1\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nBrowserHeightModeCompare=333\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nTrackedProject=Tab five\r\n"), std::string::npos);
  }
}

TEST_F(SettingsFileTest, TextsBeyondLatin1RoundTripThroughTheFile) {
  settings.HomePage = points(U"file:///home/\u0434\u043E\u043C/index.html");
  // A line feed and the control character \x1A are awkward in a file made of text lines, yet both
  // must come back unchanged and must not cut the value short.
  settings.ExternalEditorPath = points(U"/opt/ed\nitor\x1A/\u00E9");
  CQVContext::Instance().GetTab(0)->SetTrackedProject(points(U"\u9879\u76EE"));
  SettingsFile file = MakeFile();
  ASSERT_TRUE(file.SaveConfig());
  // Copies, because settings is reset on the next line. With the registry torn down as well, the
  // values checked afterwards can come only from the file.
  const wxString home = settings.HomePage, editor = settings.ExternalEditorPath;
  settings = GeneralSettings();
  CQVContext::Teardown();
  // A new SettingsFile is made because the first one was given the registry that has just been
  // torn down.
  MakeFile().LoadConfig();
  EXPECT_EQ(points_of(settings.HomePage), points_of(home));
  EXPECT_EQ(points_of(settings.ExternalEditorPath), points_of(editor));
  EXPECT_EQ(points_of(CQVContext::Instance().GetTab(0)->GetTrackedProject()), U"\u9879\u76EE");
  EXPECT_EQ(settings.AutoRefresh, 1);
}

TEST(GeneralSettingsTest, DefaultsWithoutConfigIni) {
  const GeneralSettings settings;
  EXPECT_EQ(settings.EditorEmptyDocument, 0);
  EXPECT_EQ(settings.EditorLineNumbers, 1);
  EXPECT_EQ(settings.ExternalEditor, 0);
  EXPECT_EQ(settings.EditorToolBar, 1);
  EXPECT_EQ(settings.EditorStatusBar, 1);
  EXPECT_EQ(settings.AutoRefresh, 1);
  EXPECT_TRUE(settings.StatisticsAddress.empty()) << "nothing is sent unless the user sets an address";
  EXPECT_EQ(settings.SameUri, 0);
  EXPECT_EQ(settings.HomePage, GetWelcomePageUrl());
  EXPECT_EQ(settings.LastPageModeDesign, "about:blank");
  EXPECT_EQ(settings.LastPageModeView, "about:blank");
  EXPECT_TRUE(settings.ExternalEditorPath.empty());
  EXPECT_EQ(settings.Startup, 0);
  EXPECT_EQ(settings.LastWorkspace, 1);
  EXPECT_EQ(settings.DefaultWorkspace, 1);
  EXPECT_TRUE(settings.RestrictedPlugins.empty());
  EXPECT_EQ(settings.GetHomePage(), settings.HomePage);

  // The vector starts with an entry so that the check tells replacing from appending.
  std::vector<wxString> out{"stale"};
  GeneralSettings::AssignList(out, {"a.so", "b.so"});
  EXPECT_EQ(out, (std::vector<wxString>{"a.so", "b.so"}));
}

TEST(GeneralSettingsTest, TheHomePageIsTheWelcomePageInstalledWithTheProgram) {
  // The address names data/welcome.html in the running program's folder.
  wxString expected;
  // The folder and the relative path are joined as they are, so GetModuleFolder must end with a
  // separator for the address to match.
  utl::PathToFileUrl(expected, utl::GetModuleFolder() + "data/welcome.html");
  EXPECT_EQ(GetWelcomePageUrl(), expected);
  EXPECT_TRUE(GetWelcomePageUrl().StartsWith("file:///"));
  // The page is installed beside the program and says what it is.
  const std::string page = read_bytes(QV_OUTPUT_DIR "/data/welcome.html");
  // These are plain byte searches in the page's source, so a phrase broken over two lines or split
  // by a tag is not found, even if a browser would show it the same.
  EXPECT_NE(page.find("<title>Welcome to Quenvar</title>"), std::string::npos);
  EXPECT_NE(page.find("How to start"), std::string::npos);
  // Any "http" fails this, including one in a namespace attribute or an HTML comment.
  EXPECT_EQ(page.find("http"), std::string::npos) << "the page names no site";
  // It promises what the program does: the design image lies beside the
  // pages, never over them.
  EXPECT_NE(page.find("design image in a pane of its own beside the pages"), std::string::npos);
  // The spaces belong to the search: "hover" passes, but the separate word between two spaces
  // fails anywhere in the page, whatever its sentence is about.
  EXPECT_EQ(page.find(" over "), std::string::npos) << "the page offers a design image laid over a page";
}

}  // namespace
