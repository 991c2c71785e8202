// Engine start-up and shut-down: folders, the page script, the run's usage
// statistics.

#include <chrono>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/application_settings.h"
#include "engine/engine_initialization.h"
#include "engine/statistics/statistics_manager.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/core.h"
#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/eventually.h"
#include "tools/scrambled_stream.h"

namespace {

using qv_test::wide;
using qvengine::detail::engine_start_environment;

// Reads a statistics value as narrow text, so that it can be compared with plain literals. The
// tests below expect an empty result for a crash count that no run has set yet.
std::string value_of(const char16_t* key) {
  return qv_test::narrow(static_cast<tools::module_wstring>(qvengine::get_statistics_value(key)));
}

// Gives each test its own install, user and temp folders, so no store or script is carried from
// one test to another. TearDown runs before the members are destroyed, so the engine is stopped
// while its folders still exist. It also runs after tests that never started the engine or have
// already stopped it, so the shut-down has to accept both.
class EngineStartupTest : public ::testing::Test {
 protected:
  void TearDown() override { qvengine::uniform_engine_shutdown(); }

  // Starts through the entry point that takes the install folder from an environment, which lets a
  // temporary folder stand in for the program's own. It can be called several times in one test
  // with the same user folder to play successive runs.
  bool start(const std::string& version, const std::string& user_folder,
             const std::string& statistics_address = std::string()) {
    engine_start_environment env;
    env.install_folder = wide(install.path().string());
    qvengine::EngineInitializationSettings folders;
    folders.user_folder = wide(user_folder);
    folders.temp_folder = wide(temp.path().string());
    qvengine::StatisticsInformation information;
    information.application_version = wide(version);
    information.statistics_address = wide(statistics_address);
    return qvengine::detail::uniform_engine_initialization(env, folders, information);
  }

  // Creates the missing parent folders first, since the script test removes "data" before each
  // row. The stream is a temporary, closed at the end of the statement, so the file is complete
  // when the next line reads it.
  void write(const std::string& relative, const std::string& bytes) {
    boost::filesystem::create_directories((install.path() / relative).parent_path());
    std::ofstream(install.file(relative), std::ios::binary) << bytes;
  }

  qv_test::temp_dir install;
  qv_test::temp_dir user;
  qv_test::temp_dir temp;
};

TEST_F(EngineStartupTest, TrailingSeparatorsAreStrippedUpToTheLimit) {
  struct strip_case {
    const char16_t* text;
    int at_most;
    const char16_t* expected;
  };
  // The limit counts single separators, and slash and backslash both count. With a limit of 2,
  // "/tmp/t///" keeps one slash, while "//" is used up entirely and leaves an empty text.
  const strip_case cases[] = {
      {u"/home/u//", 1, u"/home/u/"},
      {u"/tmp/t//", 2, u"/tmp/t"},
      {u"/tmp/t///", 2, u"/tmp/t/"},
      {u"C:\\temp\\\\", 2, u"C:\\temp"},
      {u"/tmp/t/\\", 2, u"/tmp/t"},
      {u"/x", 2, u"/x"},
      {u"", 2, u""},
      {u"//", 2, u""},
  };
  for (const strip_case& c : cases) {
    SCOPED_TRACE(qv_test::narrow(c.text));
    EXPECT_EQ(qvengine::detail::strip_trailing_separators(c.text, c.at_most),
              tools::module_wstring(c.expected));
  }
}

TEST_F(EngineStartupTest, StartFillsTheApplicationSettings) {
  // Both folders are given two trailing slashes but are treated differently: the user folder loses
  // one and keeps the other, the temp folder loses both.
  const std::string user_folder = user.path().string() + "//";
  engine_start_environment env;
  env.install_folder = wide(install.path().string());
  qvengine::EngineInitializationSettings folders;
  folders.user_folder = wide(user_folder);
  folders.temp_folder = wide(temp.path().string() + "//");
  qvengine::StatisticsInformation information;
  information.application_version = u"1.3.1";
  ASSERT_TRUE(qvengine::detail::uniform_engine_initialization(env, folders, information));

  const qvengine::ApplicationSettings& s = qvengine::get_global_application_settings();
  const tools::module_wstring base = wide(install.path().string());
  EXPECT_EQ(s.install_folder, base);
  EXPECT_EQ(s.plugins_folder, base + u"/plugins");
  EXPECT_EQ(s.data_folder, base + u"/data");
  EXPECT_EQ(s.localisation_file, base + u"/data/halcyneloc.dat");
  EXPECT_EQ(s.language, u"EN");
  EXPECT_EQ(s.temp_folder, wide(temp.path().string()));
  EXPECT_EQ(s.user_folder, wide(user.path().string() + "/"));
  EXPECT_FALSE(s.flag);
  // The temporary install folder holds no script file, and the start succeeds all the same.
  EXPECT_TRUE(s.page_script.empty());
  EXPECT_TRUE(halcyne::core::engine_running());
}

TEST_F(EngineStartupTest, InstallFolderIsTheRunningProgramsFolder) {
  qvengine::EngineInitializationSettings folders;
  folders.user_folder = wide(user.path().string());
  folders.temp_folder = wide(temp.path().string());
  qvengine::StatisticsInformation information;
  information.application_version = u"1.3.1";
  // This overload takes no environment, so the install folder must come from the running test
  // program. The expected path is canonical, with symbolic links resolved.
  ASSERT_TRUE(qvengine::uniform_engine_initialization(folders, information));
  const std::string expected = boost::filesystem::canonical(QV_TEST_BINARY_DIR).string();
  EXPECT_EQ(qvengine::get_global_application_settings().install_folder, wide(expected));

  qvengine::EngineInitializationSettings local;
  local.fill_with_local_paths();
  EXPECT_EQ(local.user_folder, wide(expected + "/qvexec/user"));
  EXPECT_EQ(local.temp_folder, wide(expected + "/qvexec/temp"));
}

TEST_F(EngineStartupTest, PageScriptChoiceAndDecoding) {
  const std::string plain = "var \xc3\xa9t\xc3\xa9 = 1;\r\nx();\r\n";  // UTF-8, CRLF
  std::string packed_plain = "packed \xe2\x82\xac;\n";
  std::stringstream in(packed_plain), packed;
  // The reading function also makes the packed form here. That works because applying it again
  // with the same key gives the plain text back, which the "qvres.bin only" row depends on.
  tools::read_scrambled_stream(qvengine::kPageScriptKey, in, packed);
  // If scrambling changed nothing, that row would pass without any decoding.
  ASSERT_NE(packed.str(), packed_plain);

  struct script_case {
    const char* name;
    bool qv_js;
    bool qvres;
    const char16_t* expected;  // null: no script
  };
  // The expected texts differ from the bytes in two ways: UTF-8 is decoded, so c3 a9 becomes
  // U+00E9, and CRLF becomes a single LF.
  const script_case cases[] = {
      {"QV.js only", true, false, u"var \u00e9t\u00e9 = 1;\nx();\n"},
      {"qvres.bin only", false, true, u"packed \u20ac;\n"},
      {"both: QV.js wins", true, true, u"var \u00e9t\u00e9 = 1;\nx();\n"},
      {"neither", false, false, nullptr},
  };
  for (const script_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one install folder, so the files of the row before must go first; otherwise
    // "neither" would still find those of "both".
    boost::filesystem::remove(install.path() / "QV.js");
    boost::filesystem::remove_all(install.path() / "data");
    if (c.qv_js) write("QV.js", plain);
    if (c.qvres) write("data/qvres.bin", packed.str());
    // The marker text shows that a failed read leaves the output argument as it was.
    tools::module_wstring script = u"untouched";
    const bool read = qvengine::detail::read_page_script(wide(install.path().string()), script);
    EXPECT_EQ(read, c.expected != nullptr);
    EXPECT_EQ(script, c.expected != nullptr ? tools::module_wstring(c.expected)
                                            : tools::module_wstring(u"untouched"));
  }

  // The start stores what it read.
  write("QV.js", plain);
  ASSERT_TRUE(start("1.3.1", user.path().string()));
  EXPECT_EQ(qvengine::get_global_application_settings().page_script,
            tools::module_wstring(u"var \u00e9t\u00e9 = 1;\nx();\n"));
}

// Plays successive runs over one user folder, where the store lies. During a run the stored
// clean-exit value is "false" and the shut-down turns it to "true", so a start that finds "false"
// counts a crash. The version text has the form "current (first)".
TEST_F(EngineStartupTest, RunValuesAcrossRuns) {
  const std::string folder = user.path().string();

  // First run with an empty store.
  ASSERT_TRUE(start("1.3.1", folder));
  EXPECT_EQ(value_of(u"first_version_p"), "1.3.1");
  EXPECT_EQ(value_of(u"application_version_s"), "1.3.1 (1.3.1)");
  EXPECT_EQ(value_of(u"application_runs_n"), "1");
  EXPECT_EQ(value_of(u"application_crashes_n"), "");
  EXPECT_EQ(value_of(u"application_terminated_ok_p"), "false");
  qvengine::uniform_engine_shutdown();
  ASSERT_TRUE(boost::filesystem::exists(user.path() / "stats.dat"));

  // A clean second run of a newer version keeps the first version.
  ASSERT_TRUE(start("1.4", folder));
  EXPECT_EQ(value_of(u"application_version_s"), "1.4 (1.3.1)");
  EXPECT_EQ(value_of(u"application_runs_n"), "2");
  EXPECT_EQ(value_of(u"application_crashes_n"), "");
  // This run ends without the shut-down: its store says "false".
  qvengine::statistics_manager::instance().stop();

  // The run before was stopped without the shut-down, so this start is the third run and counts
  // the first crash.
  ASSERT_TRUE(start("1.4", folder));
  EXPECT_EQ(value_of(u"application_runs_n"), "3");
  EXPECT_EQ(value_of(u"application_crashes_n"), "1");
  EXPECT_EQ(value_of(u"application_terminated_ok_p"), "false");

  // A store of a version that kept only the version text.
  qvengine::get_statistics_value(u"first_version_p") = u"";
  // With the first version emptied, the next start falls back on the first word of this text.
  // "0.9.2 (0.9.0)" gives 0.9.2, and the version text becomes "1.5 (0.9.2)". Both values are set
  // before the shut-down so that they are in the store the next start reads.
  qvengine::get_statistics_value(u"application_version_s") = u"0.9.2 (0.9.0)";
  qvengine::uniform_engine_shutdown();
  ASSERT_TRUE(start("1.5", folder));
  EXPECT_EQ(value_of(u"first_version_p"), "0.9.2");
  EXPECT_EQ(value_of(u"application_version_s"), "1.5 (0.9.2)");
  // Still 1, because the run before this one was shut down properly.
  EXPECT_EQ(value_of(u"application_crashes_n"), "1");
}

TEST_F(EngineStartupTest, ShutDownRecordsACleanExitAndIsSafeToRepeat) {
  ASSERT_TRUE(start("1.3.1", user.path().string()));
  qvengine::uniform_engine_shutdown();
  EXPECT_FALSE(halcyne::core::engine_running());
  // The values can still be read after the engine has stopped.
  EXPECT_EQ(value_of(u"application_terminated_ok_p"), "true");
  qvengine::uniform_engine_shutdown();
  // A new start after the stop works as the first did.
  ASSERT_TRUE(start("1.3.1", user.path().string()));
  // The run is counted but no crash is: the repeated shut-down left the recorded clean exit in
  // place.
  EXPECT_EQ(value_of(u"application_runs_n"), "2");
  EXPECT_EQ(value_of(u"application_crashes_n"), "");
}

// The usage statistics go to the address the start is given (the user's
// setting): the first run's are due at once, so the start's one-shot sender
// posts them there.
TEST_F(EngineStartupTest, TheStatisticsArePostedToTheAddressTheStartIsGiven) {
  qv_test::test_http_server server(
      qv_test::test_http_server::answer(qv_test::test_http_server::status_answer(200)));
  ASSERT_TRUE(start("1.3.1", user.path().string(), server.url("/usage")));
  // The post is not made within the start call, so the server is polled, with a generous limit for
  // a slow machine.
  ASSERT_TRUE(qv_test::eventually([&] { return server.request_count() >= 1; }, std::chrono::seconds(30)));
  const std::string request = server.requests().front();
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(request.rfind("POST /usage HTTP/1.1\r\n", 0), 0u) << request;
  // The body begins after the blank line; the 4 skips the two CRLF pairs.
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  EXPECT_EQ(body.rfind("id=", 0), 0u) << body;
  EXPECT_NE(body.find("application_version_s=1.3.1 (1.3.1)"), std::string::npos) << body;
}

// Leading blanks are skipped and the word ends at the next space or tab; an empty text gives an
// empty word. A start relies on this when it takes the first version from an older version text.
TEST_F(EngineStartupTest, FirstWordOfAVersionText) {
  EXPECT_EQ(qvengine::detail::first_word(u"1.3.1 (1.2)"), u"1.3.1");
  EXPECT_EQ(qvengine::detail::first_word(u"  2.0\t(x)"), u"2.0");
  EXPECT_EQ(qvengine::detail::first_word(u""), u"");
}

}  // namespace
