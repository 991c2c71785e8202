/*
 * Tests how the host binds a plugin's exported functions into a table, decides whether the plugin
 * is usable, and finds and loads the input hook library. Real shared objects are opened with
 * dlopen, and the bound pointers are compared with what dlsym returns for the same module.
 * Incomplete libraries and a missing folder cover the failures, down to the exact error texts.
 */
#include "pluginhost/plugin_binding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(PluginBindingTest, BindsEveryEntryOfTheTestEngineInTableOrder) {
  void* module = dlopen(QV_TESTENGINE_DIR "/testengine.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  plugin_api::PluginApi api;
  pluginhost::bind_plugin_api(module, api);
  EXPECT_EQ(api.module, module);
  // These fields are checked by name because the loop below goes by position alone and would not
  // notice two fields swapped in the struct.
  EXPECT_EQ(reinterpret_cast<void*>(api.LoadUri), dlsym(module, "LoadUri"));
  EXPECT_EQ(reinterpret_cast<void*>(api.QSetPtr), dlsym(module, "QSetPtr"));
  EXPECT_EQ(reinterpret_cast<void*>(api.SetEnvironmentVariables), dlsym(module, "SetEnvironmentVariables"));
  // Reading the struct as an array relies on the entry pointers standing first in PluginApi,
  // without gaps, in the order of plugin_entry_names.
  void** slots = reinterpret_cast<void**>(&api);
  for (int i = 0; i < plugin_api::plugin_entry_count; ++i) {
    EXPECT_EQ(slots[i], dlsym(module, plugin_api::plugin_entry_names[i]))
        << plugin_api::plugin_entry_names[i];
  }
  EXPECT_TRUE(pluginhost::has_required_entries(api));
}

TEST(PluginBindingTest, MissingEntriesStayNullAndMakeThePluginUnusable) {
  void* module = dlopen(QV_TEST_PLUGINHOST_DIR "/incomplete_plugin.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  plugin_api::PluginApi api;
  pluginhost::bind_plugin_api(module, api);
  EXPECT_NE(api.InitializePlugin, nullptr);
  EXPECT_EQ(api.CreateBrowser, nullptr);
  EXPECT_FALSE(pluginhost::has_required_entries(api));

  // Each required entry on its own makes the difference.
  void* full = dlopen(QV_TESTENGINE_DIR "/testengine.so", RTLD_NOW | RTLD_LOCAL);
  plugin_api::PluginApi complete;
  pluginhost::bind_plugin_api(full, complete);
  void** slots = reinterpret_cast<void**>(&complete);
  for (int i : {1, 3, 8, 13}) {
    // Each round starts from a fresh full copy, so exactly one entry is missing and the result
    // depends on that slot alone.
    plugin_api::PluginApi lacking = complete;
    reinterpret_cast<void**>(&lacking)[i] = nullptr;
    EXPECT_FALSE(pluginhost::has_required_entries(lacking)) << i;
  }
  for (int i : {0, 2, 14, 15, 16, 17, 18, 27}) {
    plugin_api::PluginApi optional = complete;
    reinterpret_cast<void**>(&optional)[i] = nullptr;
    EXPECT_TRUE(pluginhost::has_required_entries(optional)) << i;
  }
  (void)slots;
}

TEST(PluginBindingTest, HookLibraryPathDropsOneTrailingSeparator) {
  struct row {
    const char16_t* folder;
    const char* path;
  };
  // One trailing slash or backslash is dropped before "/libqvinputhook.so" is added, so
  // "/opt/quenvar//" keeps one of its two and ends up with a double slash. An empty folder gives a
  // path at the root.
  const row rows[] = {{u"/opt/quenvar", "/opt/quenvar/libqvinputhook.so"},
                      {u"/opt/quenvar/", "/opt/quenvar/libqvinputhook.so"},
                      {u"/opt/quenvar\\", "/opt/quenvar/libqvinputhook.so"},
                      {u"/opt/quenvar//", "/opt/quenvar//libqvinputhook.so"},
                      {u"", "/libqvinputhook.so"}};
  for (const row& r : rows) EXPECT_EQ(pluginhost::hook_library_path(r.folder), r.path);
}

TEST(PluginBindingTest, HookLibraryLoadsAndFailsWithItsTexts) {
  // The empty u"" literal joins with the narrow macro text and makes the whole folder a char16_t
  // string.
  pluginhost::hook_library hook = pluginhost::load_hook_library(u"" QV_OUTPUT_DIR "/", 0);
  EXPECT_NE(hook.register_embedder, nullptr);
  EXPECT_NE(hook.unregister_embedder, nullptr);
  EXPECT_NE(hook.filter_input_event, nullptr);

  try {
    pluginhost::load_hook_library(u"/no/such/folder", 0);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to load hook library dll!");
  }
  try {
    // Here the library is found but lacks functions the host looks up, which must give a different
    // text from a failed load.
    pluginhost::load_hook_library(u"" QV_TEST_PLUGINHOST_DIR "/partial_hook", 0);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Hook dll error - API functions not found");
  }
}

TEST(PluginBindingTest, LoadFailureTextQuotesTheReason) {
  tools::module_wstring text = pluginhost::load_failure_text("no such file");
  EXPECT_EQ(std::u16string(text.begin(), text.end()),
            u"Failed to load plugin dll file, error message: \"no such file\"");
}

}  // namespace
