// The plugin holder with the real plugrun and the test engine (no display:
// window work does nothing): records, switched-off plugins, failed engines,
// release, and the engine numbering of the browser command list.

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/settings_file.h"
#include "app/utl/module_text.h"
#include "app/workspaces/context.h"
#include "engine/plugin_process.h"
#include "engine/plugin_process_registry.h"
#include "engine/plugin_provider.h"
#include "tests/app/shell/shell_files_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/process_state.h"
#include "tools/ipc/binary_message_queue.h"

namespace {

namespace fs = boost::filesystem;
using qv_test::install_folder;

class PluginManagerHolderTest : public ::testing::Test {
 protected:
  // The plugins folder holds links to the test engine under the given file
  // names only.
  void LinkPlugins(const std::vector<std::string>& names) {
    const fs::path plugins = install.path() / "plugins";
    fs::remove(plugins / "testengine.so");
    for (const std::string& name : names)
      fs::create_symlink(QV_TESTENGINE_DIR "/testengine.so", plugins / name);
  }
  std::string PluginPath(const std::string& name) const {
    return (install.path() / "plugins" / name).string();
  }

  install_folder install;
};

TEST_F(PluginManagerHolderTest, SwitchedOffPluginsAreListedWithoutEnginesAndFailedEnginesAreCounted) {
  LinkPlugins({"a.so", "b.so", "c.so"});
  // Every plugin offers two engines; the second fails its start.
  install_folder::set_entries({"short_name=Good\n", "short_name=Bad\nfail_init=cannot start\n"});
  PluginManagerHolder holder(install_folder::environment());
  EXPECT_FALSE(holder.IsLoaded());
  holder.LoadPlugins({"b.so", wxString::FromUTF8(PluginPath("c.so")), "nothing.so", "A.SO"});
  ASSERT_TRUE(holder.IsLoaded());

  // One record per plugin, in the manager's order.
  qvengine::IpPluginManager& manager = holder.GetManager();
  ASSERT_EQ(holder.GetRecordCount(), 3u);
  ASSERT_EQ(manager.plugins().size(), 3u);
  std::vector<std::string> offNames;
  for (std::size_t i = 0; i < 3; ++i) {
    const PluginRecord& record = holder.GetRecord(i);
    const auto& plugin = *manager.plugins().at(static_cast<unsigned>(i));
    EXPECT_EQ(record.fileName, utl::ToWxString(plugin.file_info().file_name));
    EXPECT_EQ(record.name, utl::ToWxString(plugin.info().name));
    EXPECT_EQ(record.description, utl::ToWxString(plugin.info().description));
    EXPECT_EQ(record.enabled, record.fileName == "a.so" ? 1 : 0) << record.fileName;
    if (record.enabled == 0) offNames.push_back(std::string(record.fileName.ToUTF8()));
  }
  // Only a.so started engines: the good one stays, the failed one is counted.
  ASSERT_EQ(holder.GetEngines().size(), 1u);
  EXPECT_EQ(holder.GetEngines()[0], manager.browser_plugins().at(0).get());
  EXPECT_EQ(holder.GetEngines()[0]->short_browser_name(), u"Good");
  EXPECT_EQ(holder.GetInvalidCount(), 1u);
  // Hosts were started for a.so's two engines only.
  const std::size_t hosts = manager.registry().processes().size();
  EXPECT_EQ(hosts, 2u);
  // File names, in record order; the name that matched nothing is gone.
  ASSERT_EQ(offNames.size(), 2u);
  EXPECT_EQ(holder.GetRestrictedPlugins(), wxString::FromUTF8(offNames[0] + "," + offNames[1]));

  // A second load changes nothing.
  qvengine::PluginProvider* engine = holder.GetEngines()[0];
  holder.LoadPlugins({});
  EXPECT_EQ(holder.GetRecordCount(), 3u);
  ASSERT_EQ(holder.GetEngines().size(), 1u);
  EXPECT_EQ(holder.GetEngines()[0], engine);
  EXPECT_EQ(holder.GetInvalidCount(), 1u);
  EXPECT_EQ(manager.registry().processes().size(), hosts);

  // The Plugins page switches a.so off: the next save lists it too.
  holder.SetRecordEnabled(0, 0);
  holder.SetRecordEnabled(1, 0);
  holder.SetRecordEnabled(2, 0);
  EXPECT_EQ(holder.GetRestrictedPlugins().Freq(','), 2);
}

// The main frame's road: the records once the plugins are described, the
// hosts once they are started, the engines and the count only once loading
// has finished; each step once, and only after the one before it.
TEST_F(PluginManagerHolderTest, LoadingInStepsGivesRecordsThenHostsThenEngines) {
  LinkPlugins({"a.so", "b.so"});
  install_folder::set_entries({"short_name=Good\n", "short_name=Bad\nfail_init=cannot start\n"});
  PluginManagerHolder holder(install_folder::environment());
  qvengine::IpPluginManager& manager = holder.GetManager();

  // Out of order: nothing.
  holder.StartPlugins();
  holder.FinishLoadingPlugins();
  EXPECT_EQ(holder.GetRecordCount(), 0u);
  EXPECT_FALSE(holder.IsLoaded());

  holder.DescribePlugins({"b.so"});
  ASSERT_EQ(holder.GetRecordCount(), 2u);
  EXPECT_EQ(holder.GetRestrictedPlugins(), "b.so");
  EXPECT_TRUE(manager.registry().processes().empty());
  EXPECT_TRUE(holder.GetEngines().empty());
  EXPECT_FALSE(holder.IsLoaded());
  // A second description, or finishing before the start, changes nothing.
  holder.DescribePlugins({});
  holder.FinishLoadingPlugins();
  EXPECT_EQ(holder.GetRecordCount(), 2u);
  EXPECT_TRUE(manager.registry().processes().empty());

  holder.StartPlugins();
  EXPECT_EQ(manager.registry().processes().size(), 2u);
  EXPECT_TRUE(holder.GetEngines().empty());
  EXPECT_EQ(holder.GetInvalidCount(), 0u);
  EXPECT_FALSE(holder.IsLoaded());

  holder.FinishLoadingPlugins();
  ASSERT_TRUE(holder.IsLoaded());
  ASSERT_EQ(holder.GetEngines().size(), 1u);
  EXPECT_EQ(holder.GetEngines()[0]->short_browser_name(), u"Good");
  EXPECT_EQ(holder.GetInvalidCount(), 1u);

  // LoadPlugins after the steps: nothing more.
  holder.LoadPlugins({});
  EXPECT_EQ(holder.GetRecordCount(), 2u);
  EXPECT_EQ(holder.GetEngines().size(), 1u);
  EXPECT_EQ(manager.registry().processes().size(), 2u);

  // Released after a description only: the next load starts from nothing.
  holder.ReleasePlugins();
  holder.DescribePlugins({"a.so", "b.so"});
  holder.ReleasePlugins();
  holder.LoadPlugins({"b.so"});
  EXPECT_EQ(holder.GetRecordCount(), 2u);
  EXPECT_EQ(holder.GetEngines().size(), 1u);
  EXPECT_EQ(holder.GetInvalidCount(), 2u);
  EXPECT_EQ(manager.registry().processes().size(), 2u);
}

// The program's own road: describing and starting in one pass gives the
// enabled plugins' records and hosts at once; the plugin switched off is
// described, and recorded last, while the hosts start; the engines come
// once loading has finished.
TEST_F(PluginManagerHolderTest, DescribingAndStartingInOnePassStandsForTheFirstTwoSteps) {
  LinkPlugins({"a.so", "b.so", "c.so"});
  install_folder::set_entries({"short_name=Good\n", "short_name=Bad\nfail_init=cannot start\n"});
  PluginManagerHolder holder(install_folder::environment());
  qvengine::IpPluginManager& manager = holder.GetManager();

  holder.DescribeAndStartPlugins({"a.so"});
  ASSERT_EQ(holder.GetRecordCount(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(holder.GetRecord(i).fileName, "a.so");
    EXPECT_EQ(holder.GetRecord(i).enabled, 1);
  }
  // Two entries for each of the two enabled plugins; a.so starts none.
  EXPECT_EQ(manager.registry().processes().size(), 4u);
  EXPECT_TRUE(holder.GetEngines().empty());
  EXPECT_FALSE(holder.IsLoaded());
  // The separate steps do nothing after it.
  holder.DescribePlugins({});
  holder.StartPlugins();
  holder.DescribeAndStartPlugins({});
  EXPECT_EQ(holder.GetRecordCount(), 2u);
  EXPECT_EQ(manager.registry().processes().size(), 4u);

  holder.FinishLoadingPlugins();
  ASSERT_TRUE(holder.IsLoaded());
  ASSERT_EQ(holder.GetRecordCount(), 3u);
  EXPECT_EQ(holder.GetRecord(2).fileName, "a.so");
  EXPECT_EQ(holder.GetRecord(2).enabled, 0);
  EXPECT_EQ(holder.GetRestrictedPlugins(), "a.so");
  EXPECT_EQ(manager.registry().processes().size(), 4u);
  ASSERT_EQ(holder.GetEngines().size(), 2u);
  for (qvengine::PluginProvider* engine : holder.GetEngines())
    EXPECT_EQ(engine->short_browser_name(), u"Good");
  EXPECT_EQ(holder.GetInvalidCount(), 2u);
}

TEST_F(PluginManagerHolderTest, ReleaseEndsEveryHostAndEmptiesTheLists) {
  install_folder::set_entries({"short_name=One\n", "short_name=Two\n"});
  PluginManagerHolder holder(install_folder::environment());
  holder.LoadPlugins({});
  ASSERT_EQ(holder.GetEngines().size(), 2u);
  ASSERT_EQ(holder.GetRecordCount(), 1u);
  std::vector<pid_t> hosts;
  std::vector<std::string> queues;
  for (const auto& process : holder.GetManager().registry().processes()) {
    hosts.push_back(process->pid());
    queues.push_back(tools::ipc::binary_message_queue::owner_to_user_name(process->channel_name()));
    queues.push_back(tools::ipc::binary_message_queue::user_to_owner_name(process->channel_name()));
  }
  ASSERT_EQ(hosts.size(), 2u);
  for (pid_t host : hosts) EXPECT_FALSE(qv_test::process_ended(host));
  for (const std::string& queue : queues) EXPECT_TRUE(qv_test::queue_exists(queue)) << queue;

  holder.ReleasePlugins();
  EXPECT_FALSE(holder.IsLoaded());
  EXPECT_EQ(holder.GetRecordCount(), 0u);
  EXPECT_TRUE(holder.GetEngines().empty());
  EXPECT_TRUE(holder.GetRestrictedPlugins().empty());
  for (pid_t host : hosts) EXPECT_TRUE(qv_test::eventually([host] { return qv_test::process_ended(host); }));
  for (const std::string& queue : queues) EXPECT_FALSE(qv_test::queue_exists(queue)) << queue;
}

TEST_F(PluginManagerHolderTest, PluginsFolderThatIsMissingOrCannotBeListedGivesNoPlugins) {
  struct folder_case {
    const char* name;
    bool file;
  };
  const folder_case cases[] = {{"no plugins folder", false}, {"a file in its place", true}};
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(install.path() / "plugins");
    if (c.file) qv_test::write_bytes((install.path() / "plugins").string(), "not a folder");
    PluginManagerHolder holder(install_folder::environment());
    holder.LoadPlugins({"x.so"});
    EXPECT_TRUE(holder.IsLoaded());
    EXPECT_EQ(holder.GetRecordCount(), 0u);
    EXPECT_TRUE(holder.GetEngines().empty());
    EXPECT_EQ(holder.GetInvalidCount(), 0u);
    EXPECT_TRUE(holder.GetRestrictedPlugins().empty());
  }
}

TEST_F(PluginManagerHolderTest, TheSwitchedOffListGoesFromConfigIniThroughTheHolderBackToConfigIni) {
  CQVContext::Teardown();
  LinkPlugins({"a.so", "b.so"});
  install_folder::set_entries({""});
  qv_test::temp_dir user;
  qv_test::write_bytes(user.file("config.ini"),
                       "Version=1\r\nRestrictedPlugins=gone.so," + PluginPath("b.so") + ",,also-gone.so\r\n");
  GeneralSettings settings;
  PluginManagerHolder holder(install_folder::environment());
  SettingsFile file(
      settings, CQVContext::Instance(), [&holder] { return holder.GetRestrictedPlugins(); },
      wxString::FromUTF8(user.file("config.ini")));
  file.LoadConfig();
  ASSERT_EQ(settings.RestrictedPlugins.size(), 3u);
  holder.LoadPlugins(settings.RestrictedPlugins);
  ASSERT_EQ(holder.GetEngines().size(), 1u);
  ASSERT_TRUE(file.SaveConfig());
  const std::string saved = qv_test::read_bytes(user.file("config.ini"));
  EXPECT_NE(saved.find("\r\nAutoRefresh=1\r\nRestrictedPlugins=b.so\r\n"), std::string::npos) << saved;
  CQVContext::Teardown();
}

TEST_F(PluginManagerHolderTest, EnginesGetTheirCommandsInNameOrder) {
  install_folder::set_entries({"short_name=Engine 10\n", "short_name=Engine 9\n", "short_name=abc\n"});
  PluginManagerHolder holder(install_folder::environment());
  holder.LoadPlugins({});
  ASSERT_EQ(holder.GetEngines().size(), 3u);
  BrowserCommandList list;
  list.Fill(holder.GetEngines());
  ASSERT_EQ(list.GetCount(), 3u);
  const char16_t* expected[] = {u"abc", u"Engine 9", u"Engine 10"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].commandId, 32784u + i);
    ASSERT_NE(list[i].provider, nullptr);
    EXPECT_EQ(list[i].provider->short_browser_name(), expected[i]);
    EXPECT_EQ(list[i].name, utl::ToWxString(std::u16string(expected[i])));
    EXPECT_NE(std::find(holder.GetEngines().begin(), holder.GetEngines().end(), list[i].provider),
              holder.GetEngines().end());
  }
  // A view made for engine index 1 gets the second engine in that order.
  EXPECT_EQ(list.GetProvider(BrowserCommandList::IndexOfCommand(32785))->short_browser_name(), u"Engine 9");
  holder.ReleasePlugins();
}

TEST_F(PluginManagerHolderTest, EachEngineIndexGivesItsProvidersDisplayName) {
  install_folder::set_entries(
      {"name=Zeta Engine 2.1\nshort_name=Zeta\n", "name=Alpha Edition 1.0\nshort_name=Alpha\n"});
  PluginManagerHolder holder(install_folder::environment());
  holder.LoadPlugins({});
  ASSERT_EQ(holder.GetEngines().size(), 2u);
  GetBrowserCommandList().Fill(holder.GetEngines());
  // Index order is the short names' order; the display name is the
  // provider's own browser name.
  EXPECT_EQ(GetPluginBrowserName(0), utl::ToWxString(GetBrowserCommandList()[0].provider->browser_name()));
  EXPECT_EQ(GetPluginBrowserName(0), "Alpha Edition 1.0");
  EXPECT_EQ(GetPluginBrowserName(1), "Zeta Engine 2.1");
  EXPECT_EQ(GetPluginBrowserName(2), "");
  EXPECT_EQ(GetPluginBrowserName(-1), "");
  holder.ReleasePlugins();
}

}  // namespace
