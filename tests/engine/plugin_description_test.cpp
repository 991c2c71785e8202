// Describing plugin libraries: what the engine keeps of a plugin's record,
// and how long the library stays loaded.
#include "engine/basic_ipc_plugin.h"

#include <dlfcn.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/application_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"
#include "tools/utf_conversion.h"

namespace {

std::string plugin_path(const char* name) {
  return std::string(QV_TEST_PLUGINS_DIR) + "/" + name + ".so";
}

tools::module_wstring wide(const std::string& text) {
  return tools::windows::utf8_to_utf16(text);
}

using qv_test::narrow;

// Whether the dynamic loader has the library in the process.
bool is_loaded(const std::string& path) {
  // Asks the loader without loading anything. A hit takes a reference of its own, and without the
  // dlclose below the checks for an unloaded library would fail because of this very call.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

TEST(ApplicationSettingsTest, IsEmptyBeforeTheEngineStarts) {
  // Reads the process-wide settings, so it holds only while nothing run earlier in the same
  // process has started the engine.
  const qvengine::ApplicationSettings& settings = qvengine::get_global_application_settings();
  for (const tools::module_wstring* text :
       {&settings.install_folder, &settings.plugins_folder, &settings.temp_folder, &settings.user_folder,
        &settings.data_folder, &settings.localisation_file, &settings.language, &settings.page_script}) {
    EXPECT_TRUE(text->empty());
  }
  EXPECT_FALSE(settings.flag);
  // Each call must return the same object, since callers keep references to it.
  EXPECT_EQ(&settings, &qvengine::get_global_application_settings());
}

TEST(BasicIpcPluginTest, KeepsEveryFieldOfTheRecordAndBothEntriesInOrder) {
  const std::string path = plugin_path("two_browsers");
  qvengine::BasicIpcPlugin plugin(wide(path));
  const qvengine::plugin_info& info = plugin.info();

  EXPECT_EQ(info.loaded, 1);
  EXPECT_FALSE(info.enabled);
  // Long texts are used on purpose: they need storage from the plugin's side, so keeping them also
  // exercises memory that crosses the library boundary.
  EXPECT_EQ(narrow(info.name), "Two engines plugin with a name longer than any short-string buffer");
  EXPECT_EQ(narrow(info.description), "Offers a first and a second engine, in that order");
  EXPECT_TRUE(info.process_per_browser);
  EXPECT_EQ(info.folder_mode, 1);
  ASSERT_EQ(info.browsers.size(), 2u);
  // The bytes are passed through as they are; \xff is not valid UTF-8 and would not survive a
  // conversion.
  EXPECT_EQ(std::string(info.browsers[0].init_parameters.c_str()),
            "mode=first;bytes=\xc3\xa9\xff;and enough text to need the heap");
  EXPECT_TRUE(info.browsers[0].host_suffix.empty());
  EXPECT_EQ(std::string(info.browsers[1].init_parameters.c_str()), "mode=second");

  EXPECT_EQ(narrow(plugin.file_info().path), path);
  EXPECT_EQ(narrow(plugin.file_info().file_name), "two_browsers.so");
}

TEST(BasicIpcPluginTest, KeepsTheHostSuffixOfAnEntry) {
  qvengine::BasicIpcPlugin plugin(wide(plugin_path("host_suffix")));
  ASSERT_EQ(plugin.info().loaded, 1);
  ASSERT_EQ(plugin.info().browsers.size(), 1u);
  EXPECT_EQ(narrow(plugin.info().browsers[0].host_suffix), "alt");
  EXPECT_TRUE(plugin.info().browsers[0].init_parameters.empty());
  // 2 and false are also what a plugin that sets nothing ends up with, as the next test shows.
  EXPECT_EQ(plugin.info().folder_mode, 2);
  EXPECT_FALSE(plugin.info().process_per_browser);
}

TEST(BasicIpcPluginTest, APluginThatSetsNothingKeepsThePresets) {
  qvengine::BasicIpcPlugin plugin(wide(plugin_path("silent")));
  const qvengine::plugin_info& info = plugin.info();
  EXPECT_EQ(info.loaded, 1);
  // The preset text marks a library whose export ran but left the field alone. A library that
  // could not be described has an empty name instead, so the two cases can be told apart.
  EXPECT_EQ(narrow(info.name), "UNINITIALIZED");
  EXPECT_EQ(narrow(info.description), "UNINITIALIZED");
  EXPECT_TRUE(info.browsers.empty());
  EXPECT_FALSE(info.process_per_browser);
  EXPECT_EQ(info.folder_mode, 2);
}

TEST(BasicIpcPluginTest, LibrariesThatDoNotDescribeThemselvesAreNotLoaded) {
  qv_test::temp_dir folder;
  // A real file with the right ending but no library inside, so the load fails on the content and
  // not on the name.
  const std::string text_file = folder.file("notes.so");
  std::ofstream(text_file) << "this is not a library\n";

  struct case_t {
    const char* what;
    std::string path;
  };
  const case_t cases[] = {
      {"needs a missing function", plugin_path("unloadable")},
      {"has no export", plugin_path("no_export")},
      {"is a text file", text_file},
      {"does not exist", folder.file("missing.so")},
      {"is a folder", folder.path().string() + "/"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // None of these cases may throw. The constructor reports them through loaded being 0, with the
    // description left empty and only the path kept for the caller.
    qvengine::BasicIpcPlugin plugin(wide(c.path));
    EXPECT_EQ(plugin.info().loaded, 0);
    EXPECT_TRUE(plugin.info().name.empty());
    EXPECT_TRUE(plugin.info().description.empty());
    EXPECT_TRUE(plugin.info().browsers.empty());
    EXPECT_EQ(narrow(plugin.file_info().path), c.path);
  }
  // A load that failed halfway over the missing function must not leave the library in the
  // process.
  EXPECT_FALSE(is_loaded(plugin_path("unloadable")));
}

TEST(BasicIpcPluginTest, TheLibraryStaysLoadedWhileAnyCopyExists) {
  const std::string path = plugin_path("two_browsers");
  // Other tests here load the same library; this holds only if their plugin objects have let go of
  // it.
  ASSERT_FALSE(is_loaded(path));
  {
    // Held by pointer so that the original can be destroyed before its copy. The copy alone must
    // then keep the library loaded.
    auto first = std::make_unique<qvengine::BasicIpcPlugin>(wide(path));
    EXPECT_TRUE(is_loaded(path));
    qvengine::BasicIpcPlugin copy(*first);
    first.reset();
    EXPECT_TRUE(is_loaded(path));
    // The texts the plugin made are still readable through the copy.
    EXPECT_EQ(std::string(copy.info().browsers[0].init_parameters.c_str()).substr(0, 10), "mode=first");
  }
  // The description (allocated by the library's own code) went first, then
  // the library; freeing in the other order would have crashed here.
  EXPECT_FALSE(is_loaded(path));
}

TEST(BasicIpcPluginTest, AnExceptionOfTheExportLeavesTheConstructor) {
  const std::string path = plugin_path("throwing");
  // A throwing export is treated differently from a missing one: the error goes on to the caller
  // instead of becoming loaded 0.
  try {
    qvengine::BasicIpcPlugin plugin(wide(path));
    // Reached only if nothing was thrown. An exception of a type other than runtime_error is not
    // caught here and fails the test as well.
    FAIL() << "the constructor returned";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "plugin refused to describe itself");
  }
  // The constructor did not finish, so the destructor of the plugin object does not run; the
  // library has to be released while the exception passes through.
  EXPECT_FALSE(is_loaded(path));
}

}  // namespace
