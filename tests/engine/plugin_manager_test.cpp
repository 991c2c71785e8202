// The plugin manager and the providers' start-up with the real plugrun and
// the test engine (no display: window work does nothing).

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "engine/engine_initialization.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_process.h"
#include "engine/plugin_process_registry.h"
#include "halcyne/core.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/queue_lock.h"
#include "tools/ipc/binary_message_queue.h"

namespace {

using qv_test::install_folder;
using qv_test::wide;
using qvengine::IpPluginManager;
using qvengine::PluginProvider;

// The empty list of switched-off plugins: passed to LoadPlugins or DescribePlugins it leaves every
// plugin found enabled.
tools::module_vector<tools::module_wstring> none() {
  return tools::module_vector<tools::module_wstring>();
}

// Drops the folders, so expectations need not know where the install folder lies. The order is
// kept: names[i] belongs to paths[i], which lets a test slice the result by discovery pass.
std::vector<std::string> names_of(const tools::module_vector<tools::module_wstring>& paths) {
  std::vector<std::string> names;
  for (const auto& path : paths)
    names.push_back(boost::filesystem::path(qv_test::narrow(path)).filename().string());
  return names;
}

// GoogleTest builds a new fixture object for each test, so files that one test adds to or removes
// from its plugins folder are not carried over through this member.
class PluginManagerTest : public ::testing::Test {
 protected:
  // Outlives every local of a test body, so a manager made there is destroyed while its install
  // folder object still exists.
  install_folder install;
};

// ---------------------------------------------------------------------------
// Discovery

TEST_F(PluginManagerTest, DiscoveryTakesLibrariesThenSubfolderPlugins) {
  namespace fs = boost::filesystem;
  // Both passes start here: libraries are taken from this folder itself, .qvplugin files from the
  // folders directly below it.
  const fs::path plugins = install.path() / "plugins";
  // The fixture's own plugin would be found as a third library and spoil the counts below.
  fs::remove(plugins / "testengine.so");
  for (const char* name : {"a.so", "b.SO", "readme.txt", "c.qvplugin"})
    std::ofstream((plugins / name).string());
  // One folder level deeper than discovery goes: x.qvplugin, created in it below, must not turn
  // up.
  fs::create_directories(plugins / "s" / "deeper");
  // In a subfolder only the .qvplugin ending counts, in either letter case: s.qvplugin and
  // U.QvPlugin are found, t.so is not. In the plugins folder it is the other way round, so
  // c.qvplugin is left out there.
  for (const char* name : {"s.qvplugin", "t.so", "U.QvPlugin"})
    std::ofstream((plugins / "s" / name).string());
  std::ofstream((plugins / "s" / "deeper" / "x.qvplugin").string());
  // A folder with a library's ending: the ending alone is not enough to be listed.
  fs::create_directories(plugins / "dir.so");

  IpPluginManager manager(install_folder::environment());
  tools::module_vector<tools::module_wstring> found;
  // An entry that is there before the call shows that discovery appends to the vector and does not
  // clear it.
  found.push_back(u"kept");
  ASSERT_TRUE(manager.LoadAllAvaiblePluginNames(found));

  // One entry kept, two libraries (a.so, b.SO) and two subfolder plugins (s.qvplugin, U.QvPlugin):
  // 1 + 2 + 2 = 5. It is an ASSERT because the iterator ranges below rely on this size.
  ASSERT_EQ(found.size(), 5u);
  EXPECT_EQ(found[0], u"kept");
  std::vector<std::string> names = names_of(found);
  // Listing order within a pass is the file system's.
  std::vector<std::string> libraries(names.begin() + 1, names.begin() + 3);
  // Entry 0 is the kept one, 1 and 2 are the libraries, the rest come from subfolders. Cutting
  // before sorting is what checks that the passes do not mix.
  std::vector<std::string> nested(names.begin() + 3, names.end());
  std::sort(libraries.begin(), libraries.end());
  std::sort(nested.begin(), nested.end());
  EXPECT_EQ(libraries, (std::vector<std::string>{"a.so", "b.SO"}));
  // Sorting goes by character code, so the capital U comes before the small s.
  EXPECT_EQ(nested, (std::vector<std::string>{"U.QvPlugin", "s.qvplugin"}));
  // rfind with position 0 can match only at the start, so this asks whether the path begins with
  // the plugins folder: discovery returns full paths, not bare names.
  EXPECT_EQ(qv_test::narrow(found[1]).rfind(install.path().string() + "/plugins/", 0), 0u);
}

TEST_F(PluginManagerTest, NoPluginsFolderLoadsNothingAndCountsNothing) {
  boost::filesystem::remove_all(install.path() / "plugins");
  IpPluginManager manager(install_folder::environment());
  tools::module_vector<tools::module_wstring> found;
  EXPECT_FALSE(manager.LoadAllAvaiblePluginNames(found));
  EXPECT_TRUE(found.empty());
  // A start value other than 0 tells a count left alone from one reset to 0.
  unsigned invalid = 7;
  manager.LoadPlugins(none(), &invalid, 1);
  EXPECT_EQ(invalid, 7u);
  EXPECT_EQ(manager.plugins().size(), 0u);
}

// Only a missing folder is taken as having no plugins. A plain file in its place lets the file
// system's exception through to the caller of LoadPlugins.
TEST_F(PluginManagerTest, PluginsPathThatIsAFileRaisesTheFileSystemError) {
  boost::filesystem::remove_all(install.path() / "plugins");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // manager looks at it.
  std::ofstream((install.path() / "plugins").string()) << "not a folder";
  IpPluginManager manager(install_folder::environment());
  EXPECT_THROW(manager.LoadPlugins(none(), nullptr, 1), boost::filesystem::filesystem_error);
}

// ---------------------------------------------------------------------------
// Start-up with the real host

TEST_F(PluginManagerTest, StartUpConversationRunsInOrderAndTheProviderIsReady) {
  // Each string describes one browser of the test engine, as key=value lines. It has to be set
  // before the load, since it decides how many providers appear and what their hosts answer.
  install_folder::set_entries({"name=Alpha Engine\nshort_name=Alpha\nmobile=1\nping_miss_limit=7\n"});
  std::mutex lock;
  std::vector<std::pair<std::int32_t, std::uint32_t>> sent;
  auto env = install_folder::environment();
  // Records every start-up request as a pair of kind and query key. The mutex covers calls from
  // other threads than the test's. The hook refers to locals declared before the manager, so they
  // outlive it.
  env.on_startup_send = [&](std::int32_t kind, std::uint32_t key) {
    std::lock_guard<std::mutex> guard(lock);
    sent.emplace_back(kind, key);
  };
  IpPluginManager manager(env);
  unsigned invalid = 0;
  manager.LoadPlugins(none(), &invalid, 4242);

  EXPECT_EQ(invalid, 0u);
  ASSERT_EQ(manager.plugins().size(), 1u);
  EXPECT_TRUE(manager.plugins().at(0)->info().enabled);
  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  PluginProvider& provider = *manager.browser_plugins().at(0);
  EXPECT_TRUE(provider.ready());
  EXPECT_EQ(provider.process_status(), qvengine::process_status::running);
  EXPECT_TRUE(provider.is_process_running());

  // Kind 3 comes first, then 6 and 4, all with key 0; after them six requests of kind 19, told
  // apart by their keys. The comparison is exact, so a request that is added, lost or moved fails
  // here, including 1006 being sent before 1004.
  const std::vector<std::pair<std::int32_t, std::uint32_t>> expected = {
      {3, 0}, {6, 0}, {4, 0}, {19, 1001}, {19, 1002}, {19, 1003}, {19, 1006}, {19, 1004}, {19, 1008}};
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(sent, expected);
  }

  // The summary and the flags.
  EXPECT_EQ(provider.browser_name(), u"Alpha Engine");
  EXPECT_EQ(provider.short_browser_name(), u"Alpha");
  // With a short name given, the debug name is the same as the short name.
  EXPECT_EQ(provider.debug_name(), u"Alpha");
  EXPECT_TRUE(provider.is_mobile_browser());
  EXPECT_EQ(provider.flags().ie_version, 0.0f);
  EXPECT_FALSE(provider.flags().ie_conditional_comments);
  EXPECT_TRUE(provider.flags().page_size_query);
  // 7 comes from the entry above; a host that does not answer leaves this flag at 60, as the
  // silent host test shows.
  EXPECT_EQ(provider.flags().ping_miss_limit, 7);
  // The watchdog got the plugin's limit.
  ASSERT_EQ(manager.registry().processes().size(), 1u);
  EXPECT_EQ(manager.registry().processes()[0]->checker().ping_miss_limit(), 7);
  EXPECT_TRUE(manager.registry().processes()[0]->checker().ready());

  // The host got the settings before the plugin was initialised, and the
  // settings were ours.
  bool found = false;
  // The test engine answers key 9001 with a journal of the calls made to it, so the order seen
  // inside the host can be checked from here.
  const std::string journal = qv_test::narrow(provider.q_get_string(9001, u"", &found));
  ASSERT_TRUE(found);
  const std::size_t settings_at = journal.find("SetEnvironmentVariables");
  const std::size_t init_at = journal.find("InitializePlugin");
  // Both searches must have hit before they are compared: npos is the largest size_t, so a missing
  // InitializePlugin would otherwise pass the less-than check.
  ASSERT_NE(settings_at, std::string::npos);
  ASSERT_NE(init_at, std::string::npos);
  EXPECT_LT(settings_at, init_at);
  // Key 9002 gives back the settings the plugin received. Looking for the install folder's path
  // shows that they are this test's own.
  const std::string settings = qv_test::narrow(provider.q_get_string(9002, u"", &found));
  EXPECT_NE(settings.find(install.path().string()), std::string::npos) << settings;
  EXPECT_NE(settings.find("EN"), std::string::npos) << settings;
}

TEST_F(PluginManagerTest, TwoBrowserEntriesGiveTwoProvidersWithTheirOwnHosts) {
  install_folder::set_entries({"name=First\n", "name=Second\n"});
  IpPluginManager manager(install_folder::environment());
  unsigned invalid = 0;
  manager.LoadPlugins(none(), &invalid, 1);
  ASSERT_EQ(manager.browser_plugins().size(), 2u);
  EXPECT_EQ(invalid, 0u);
  std::vector<std::string> names;
  for (unsigned i = 0; i < 2; ++i)
    names.push_back(qv_test::narrow(manager.browser_plugins().at(i)->browser_name()));
  // Sorted so that the check does not depend on the order in which the two providers are listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
  // Two process ids that differ and both exist prove one host per browser entry, not one shared by
  // the plugin.
  const pid_t first = manager.browser_plugins().at(0)->host_pid();
  const pid_t second = manager.browser_plugins().at(1)->host_pid();
  EXPECT_NE(first, second);
  EXPECT_TRUE(qv_test::process_exists(first));
  EXPECT_TRUE(qv_test::process_exists(second));
}

// A switched-off plugin may be named by its file name or by its full path, and the letter case
// must match. It stays in plugins() with enabled false, but no provider and no host process is
// made for it.
TEST_F(PluginManagerTest, SwitchedOffPluginIsLoadedButGetsNoProvider) {
  struct off_case {
    const char* name;
    // A function and not a plain string, because the full path is known only once the fixture has
    // made its install folder.
    std::function<tools::module_wstring(const install_folder&)> entry;
    bool enabled;
  };
  const off_case cases[] = {
      {"file name", [](const install_folder&) { return tools::module_wstring(u"testengine.so"); }, false},
      {"full path", [](const install_folder& f) { return wide(f.plugin_path()); }, false},
      {"other letter case", [](const install_folder&) { return tools::module_wstring(u"TestEngine.so"); },
       true},
  };
  // One empty string still counts as one browser, with nothing set for it. No string at all would
  // be a different case.
  install_folder::set_entries({""});
  for (const off_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new manager for each case, so the plugin and provider lists start out empty.
    IpPluginManager manager(install_folder::environment());
    tools::module_vector<tools::module_wstring> disabled;
    disabled.push_back(c.entry(install));
    manager.LoadPlugins(disabled, nullptr, 1);
    ASSERT_EQ(manager.plugins().size(), 1u);
    EXPECT_EQ(manager.plugins().at(0)->info().enabled, c.enabled);
    EXPECT_EQ(manager.browser_plugins().size(), c.enabled ? 1u : 0u);
    EXPECT_EQ(manager.registry().processes().size(), c.enabled ? 1u : 0u);
  }
}

TEST_F(PluginManagerTest, ProvidersThatAreNotReadyAreDroppedAndCounted) {
  // Two entries whose plugin fails to initialise, one whose host crashes
  // while loading, between two good ones.
  install_folder::set_entries(
      {"name=Good1\n", "fail_init=no\n", "crash=InitializePlugin\n", "fail_init=\n", "name=Good2\n"});
  IpPluginManager manager(install_folder::environment());
  // Starts at 1 to show that LoadPlugins adds to the caller's count and does not overwrite it.
  unsigned invalid = 1;
  manager.LoadPlugins(none(), &invalid, 1);
  // Three of the five entries fail, and 1 + 3 = 4. The entry with an empty fail_init value is
  // among them: the key's presence is enough to make the plugin fail.
  EXPECT_EQ(invalid, 4u);
  // The dropped providers leave no gaps: the first and the last entry now stand at indexes 0 and
  // 1.
  ASSERT_EQ(manager.browser_plugins().size(), 2u);
  for (unsigned i = 0; i < 2; ++i) EXPECT_TRUE(manager.browser_plugins().at(i)->ready());
  // The plugin stays, marked enabled.
  ASSERT_EQ(manager.plugins().size(), 1u);
  EXPECT_TRUE(manager.plugins().at(0)->info().enabled);

  // Without a count nothing is counted and nothing fails.
  install_folder::set_entries({"fail_init=x\n"});
  IpPluginManager second(install_folder::environment());
  second.LoadPlugins(none(), nullptr, 1);
  EXPECT_EQ(second.browser_plugins().size(), 0u);
}

// Loading in three steps: describing starts no host, starting returns while
// the hosts still answer, waiting ends as LoadPlugins does.
TEST_F(PluginManagerTest, LoadingInStepsStartsHostsOnlyAtTheStartAndDropsThemOnlyAtTheWait) {
  // The slow engine's plugin takes 2 s to initialise: it cannot be ready
  // before that, however long the start takes on a busy machine.
  install_folder::set_entries(
      {"short_name=Slow\nhang=InitializePlugin\nhang_ms=2000\n", "short_name=Bad\nfail_init=x\n"});
  IpPluginManager manager(install_folder::environment());

  // Describing fills the plugin list and settles the enabled flag, but makes no provider and
  // registers no process.
  manager.DescribePlugins(none());
  ASSERT_EQ(manager.plugins().size(), 1u);
  EXPECT_TRUE(manager.plugins().at(0)->info().enabled);
  EXPECT_EQ(manager.browser_plugins().size(), 0u);
  EXPECT_TRUE(manager.registry().processes().empty());

  // Makes a provider and a process for each entry, including the one that is going to fail. Which
  // of them are usable is known only after WaitForPlugins.
  manager.StartPlugins(1);
  ASSERT_EQ(manager.browser_plugins().size(), 2u);
  EXPECT_EQ(manager.registry().processes().size(), 2u);
  EXPECT_FALSE(manager.browser_plugins().at(0)->ready());

  unsigned invalid = 0;
  // Blocks until the slow entry has answered, then drops and counts the provider that failed. Slow
  // itself is kept: taking long is not a failure.
  manager.WaitForPlugins(&invalid);
  EXPECT_EQ(invalid, 1u);
  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  EXPECT_TRUE(manager.browser_plugins().at(0)->ready());
  EXPECT_EQ(manager.browser_plugins().at(0)->short_browser_name(), u"Slow");

  // Every described plugin has started: a second start makes no provider.
  manager.StartPlugins(1);
  EXPECT_EQ(manager.browser_plugins().size(), 1u);
}

// Covers the two ways in which StartPlugins finds nothing to do: the plugin is disabled, or it was
// released after it had been described.
TEST_F(PluginManagerTest, DescribedPluginsThatAreSwitchedOffOrReleasedStartNothing) {
  install_folder::set_entries({""});
  {
    SCOPED_TRACE("switched off");
    IpPluginManager manager(install_folder::environment());
    tools::module_vector<tools::module_wstring> disabled;
    disabled.push_back(u"testengine.so");
    manager.DescribePlugins(disabled);
    ASSERT_EQ(manager.plugins().size(), 1u);
    EXPECT_FALSE(manager.plugins().at(0)->info().enabled);
    manager.StartPlugins(1);
    unsigned invalid = 0;
    manager.WaitForPlugins(&invalid);
    // A switched-off plugin is not a failed one, so it does not add to the count.
    EXPECT_EQ(invalid, 0u);
    EXPECT_EQ(manager.browser_plugins().size(), 0u);
    EXPECT_TRUE(manager.registry().processes().empty());
  }
  {
    SCOPED_TRACE("described twice, released before the start");
    IpPluginManager manager(install_folder::environment());
    manager.DescribePlugins(none());
    manager.DescribePlugins(none());
    // The second description finds the plugin already in the list and adds no duplicate.
    ASSERT_EQ(manager.plugins().size(), 1u);
    // Besides emptying the lists, the release has to forget what was waiting to be started;
    // otherwise the next start would still launch a host.
    manager.ReleasePlugins();
    manager.StartPlugins(1);
    EXPECT_EQ(manager.browser_plugins().size(), 0u);
    EXPECT_TRUE(manager.registry().processes().empty());
    // Described twice before one start: one provider, not two.
    manager.DescribePlugins(none());
    manager.DescribePlugins(none());
    manager.StartPlugins(1);
    manager.WaitForPlugins(nullptr);
    EXPECT_EQ(manager.browser_plugins().size(), 1u);
    EXPECT_EQ(manager.registry().processes().size(), 1u);
  }
}

// Compares two plugins with three browsers each. One asks for its hosts to be started in turn, the
// other lets them start together; the difference shows in the order of the recorded request kinds.
TEST_F(PluginManagerTest, ProcessPerBrowserStartsTheEntriesOneAfterAnother) {
  struct order_case {
    const char* name;
    bool sequential;
  };
  const order_case cases[] = {{"process_per_browser", true}, {"all together", false}};
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.name);
    namespace fs = boost::filesystem;
    // Both links are removed in each round so that exactly one plugin is present. Removing a path
    // that does not exist is no error for boost::filesystem.
    fs::remove(install.path() / "plugins" / "testengine.so");
    fs::remove(install.path() / "plugins" / "sequential.so");
    if (c.sequential) {
      // This plugin is a library of its own, and the test sets no entries for it. The last of its
      // three browsers is the one named Three below.
      fs::create_symlink(QV_TEST_SEQUENTIAL_PLUGIN, install.path() / "plugins" / "sequential.so");
    } else {
      fs::create_symlink(QV_TESTENGINE_DIR "/testengine.so", install.plugin_path());
      // Three empty entries give three browsers, so both rounds expect the same totals.
      install_folder::set_entries({"", "", ""});
    }
    std::mutex lock;
    std::vector<std::int32_t> kinds;
    auto env = install_folder::environment();
    env.on_startup_send = [&](std::int32_t kind, std::uint32_t) {
      std::lock_guard<std::mutex> guard(lock);
      kinds.push_back(kind);
    };
    IpPluginManager manager(env);
    unsigned invalid = 0;
    manager.LoadPlugins(none(), &invalid, 1);
    EXPECT_EQ(invalid, 0u);
    ASSERT_EQ(manager.browser_plugins().size(), 3u);
    // Taken after the manager was made, so it is released before the manager is destroyed. A hook
    // call during that destruction could not get the mutex otherwise.
    std::lock_guard<std::mutex> guard(lock);
    // Three hosts with nine requests each: 3 * 9 = 27. The slices below rely on this size.
    ASSERT_EQ(kinds.size(), 27u);
    if (c.sequential) {
      // Each host's whole conversation before the next host starts.
      const std::vector<std::int32_t> one = {3, 6, 4, 19, 19, 19, 19, 19, 19};
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::vector<std::int32_t>(kinds.begin() + 9 * i, kinds.begin() + 9 * (i + 1)), one) << i;
      EXPECT_EQ(qv_test::narrow(manager.browser_plugins().at(2)->browser_name()), "Three");
    } else {
      // Every host was started before any of them was described.
      const auto first_summary = std::find(kinds.begin(), kinds.end(), 4);
      EXPECT_EQ(std::count(kinds.begin(), first_summary, 3), 3);
    }
  }
}

// After a failed initialisation the conversation stops at kind 6: neither the summary request,
// kind 4, nor any of the queries is sent.
TEST_F(PluginManagerTest, FailedLoadIsNeverAskedForItsSummary) {
  install_folder::set_entries({"fail_init=cannot start\n"});
  std::mutex lock;
  std::vector<std::int32_t> kinds;
  auto env = install_folder::environment();
  env.on_startup_send = [&](std::int32_t kind, std::uint32_t) {
    std::lock_guard<std::mutex> guard(lock);
    kinds.push_back(kind);
  };
  IpPluginManager manager(env);
  unsigned invalid = 0;
  manager.LoadPlugins(none(), &invalid, 1);
  EXPECT_EQ(invalid, 1u);
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{3, 6}));
}

// Builds the provider by hand, without a manager, so that the test alone decides when it is
// destroyed, here in the middle of its start-up.
TEST_F(PluginManagerTest, DestroyingAProviderWhoseStartUpRunsReleasesItsWork) {
  // The host blocks in the plugin's initialisation: the start-up never ends
  // by itself.
  install_folder::set_entries({"hang=InitializePlugin\nhang_ms=60000\n"});
  qvengine::BasicIpcPlugin described(wide(install.plugin_path()));
  ASSERT_EQ(described.info().loaded, 1);
  // The registry, the queues and the work block are handed over as plain pointers or as work to
  // release. They are declared before the provider so that they outlive it.
  qvengine::plugin_process_registry registry(install_folder::environment().watch);
  tools::windows::windows_task_queue window_queue;
  window_queue.start();
  tools::task_queue notifications;
  tools::work_block startup;
  std::atomic<bool> released{false};

  qvengine::provider_start start;
  start.entry = described.info().browsers[0];
  start.registry = &registry;
  start.plugin_path = wide(install.plugin_path());
  start.plugin_name = described.info().name;
  start.folder_mode = described.info().folder_mode;
  start.window_queue = &window_queue;
  start.notification_queue = &notifications;
  // The provider holds this piece of work until its start-up ends, one way or the other;
  // startup.wait() cannot return before it is released.
  start.startup_work = startup.add();
  start.host_folder = wide(QV_OUTPUT_DIR);
  auto provider = std::make_shared<PluginProvider>(std::move(start));
  // Read now because the provider is gone by the time the host has to be killed.
  const pid_t host = provider->host_pid();
  ASSERT_GT(host, 0);

  // Waits on a thread of its own, so that the test can go on to destroy the provider and watch the
  // flag.
  std::thread waiter([&] {
    startup.wait();
    released = true;
  });
  // The host hangs for 60 s, so the start-up is certain to be still running at this point.
  EXPECT_FALSE(provider->ready());
  EXPECT_EQ(provider->process_status(), qvengine::process_status::starting);
  // Must release the start-up work although the host has not answered. Otherwise whoever waits for
  // the start-up would wait as long as the host hangs.
  provider.reset();
  EXPECT_TRUE(qv_test::eventually([&] { return released.load(); }));
  ::kill(host, SIGKILL);
  // The thread uses startup and released by reference, so it has to end before they go out of
  // scope.
  waiter.join();
}

TEST_F(PluginManagerTest, ProviderWithoutAHostProgramHasNoChannel) {
  install_folder::set_entries({""});
  qvengine::BasicIpcPlugin described(wide(install.plugin_path()));
  qvengine::plugin_process_registry registry(install_folder::environment().watch);
  tools::windows::windows_task_queue window_queue;
  tools::task_queue notifications;
  tools::work_block startup;
  // An existing folder with no plugrun in it, so the host cannot be started.
  qv_test::temp_dir empty;

  qvengine::provider_start start;
  start.entry = described.info().browsers[0];
  start.registry = &registry;
  start.plugin_path = wide(install.plugin_path());
  start.window_queue = &window_queue;
  start.notification_queue = &notifications;
  start.startup_work = startup.add();
  start.host_folder = wide(empty.path().string());
  PluginProvider provider(std::move(start));
  // The work was released during the construction.
  EXPECT_EQ(startup.current()->outstanding(), 1u);  // the block's own guard
  EXPECT_FALSE(provider.ready());
  // -1 stands for no host process. The registry stays empty too: a host that failed to start is
  // not registered.
  EXPECT_EQ(provider.host_pid(), -1);
  EXPECT_TRUE(registry.processes().empty());
  EXPECT_EQ(provider.host_path(), wide(empty.path().string() + "/plugrun"));
  // Comparing addresses shows that the provider uses the registry's fiber host and does not make
  // one of its own.
  EXPECT_EQ(&provider.fiber_host(), &registry.fiber_host());
  try {
    provider.ipc_channel();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "IPC channel is not available");
  }
  // Queries and focus requests without a channel: defaults, done at once.
  bool found = true;
  // Without a channel the caller's default comes back, and found is set to false. It starts as
  // true above so that the change can be seen.
  EXPECT_EQ(provider.q_get_int(1008, 60, &found), 60);
  EXPECT_FALSE(found);
  int done = 0;
  // The callback runs before the call returns, so a plain int checked right afterwards is enough.
  provider.GlobalLoseFocus([&done] { ++done; });
  EXPECT_EQ(done, 1);
}

TEST_F(PluginManagerTest, DispatchedTasksRunOneAtATimeOnTheNotificationThread) {
  install_folder::set_entries({""});
  IpPluginManager manager(install_folder::environment());
  manager.LoadPlugins(none(), nullptr, 1);
  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  PluginProvider& provider = *manager.browser_plugins().at(0);
  std::mutex lock;
  std::vector<std::thread::id> threads;
  std::atomic<int> running{0};
  std::atomic<int> overlaps{0};
  std::vector<tools::detail::task_handler> handlers;
  for (int i = 0; i < 20; ++i) {
    handlers.push_back(provider.dispatch_asynchronously([&] {
      // The counter goes up on entry and down on exit, so a value above 1 means that two tasks
      // were inside at once.
      if (++running > 1) ++overlaps;
      {
        std::lock_guard<std::mutex> guard(lock);
        threads.push_back(std::this_thread::get_id());
      }
      --running;
    }));
  }
  // Waiting for all 20 tasks comes first: after that nothing appends to threads any more, and it
  // can be read without the mutex.
  for (auto& handler : handlers) ASSERT_TRUE(handler.wait_for(boost::chrono::seconds(20)));
  EXPECT_EQ(overlaps.load(), 0);
  ASSERT_EQ(threads.size(), 20u);
  for (const auto& id : threads) EXPECT_EQ(id, threads[0]);
  // The tasks share one thread, and it is not the caller's: dispatching does not run the task in
  // place.
  EXPECT_NE(threads[0], std::this_thread::get_id());
}

// Goes through the whole life of the engine: initialise, load, release, shut down. The manager
// lives in an inner scope so that it is gone before the engine is shut down.
TEST_F(PluginManagerTest, EngineStartLoadReleaseAndShutDownLeaveNothingBehind) {
  qv_test::temp_dir user;
  qvengine::detail::engine_start_environment start;
  start.install_folder = wide(install.path().string());
  qvengine::EngineInitializationSettings folders;
  folders.user_folder = wide(user.path().string());
  folders.temp_folder = wide(user.path().string());
  qvengine::StatisticsInformation information;
  information.application_version = u"1.3.1";
  ASSERT_TRUE(qvengine::detail::uniform_engine_initialization(start, folders, information));

  install_folder::set_entries({"", ""});
  std::vector<pid_t> hosts;
  std::vector<std::string> queues;
  {
    auto env = install_folder::environment();
    IpPluginManager manager(env);
    manager.LoadPlugins(none(), nullptr, 1);
    ASSERT_EQ(manager.browser_plugins().size(), 2u);
    // Names and process ids are copied out while the processes are still registered. Each channel
    // has two queues, one for each direction.
    for (const auto& process : manager.registry().processes()) {
      hosts.push_back(process->pid());
      queues.push_back(tools::ipc::binary_message_queue::owner_to_user_name(process->channel_name()));
      queues.push_back(tools::ipc::binary_message_queue::user_to_owner_name(process->channel_name()));
    }
    manager.ReleasePlugins();
  }
  qvengine::uniform_engine_shutdown();
  // The watchdog thread went to the document engine's sink and was joined.
  EXPECT_EQ(halcyne::core::halcyne_thread_sink().size(), 0u);
  // The queues must be gone at this point, while the hosts are polled below, since a process may
  // take a moment to disappear.
  for (const std::string& queue : queues) EXPECT_FALSE(qv_test::queue_exists(queue)) << queue;
  for (pid_t host : hosts)
    EXPECT_TRUE(qv_test::eventually([host] { return !qv_test::process_exists(host); }));
}

TEST_F(PluginManagerTest, MissingHostProgramIsNotReadyAtOnceAndStartsNoProcess) {
  install_folder::set_entries({""});
  qv_test::temp_dir empty;
  auto env = install_folder::environment();
  // Only the host program is missing; the plugin is still found and described, so its single entry
  // is counted as invalid.
  env.host_folder = wide(empty.path().string());
  IpPluginManager manager(env);
  unsigned invalid = 0;
  const auto before = std::chrono::steady_clock::now();
  manager.LoadPlugins(none(), &invalid, 1);
  // Not ready at once: no watchdog round or query wait was needed.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(invalid, 1u);
  EXPECT_EQ(manager.browser_plugins().size(), 0u);
  EXPECT_TRUE(manager.registry().processes().empty());
}

TEST_F(PluginManagerTest, PathsTheProviderBuilds) {
  using namespace qvengine::detail;
  // Without an engine suffix no dot is added; with one, the name becomes plugrun.gecko.
  EXPECT_EQ(host_program_path(u"/opt/q", u""), u"/opt/q/plugrun");
  EXPECT_EQ(host_program_path(u"/opt/q", u"gecko"), u"/opt/q/plugrun.gecko");

  // Modes 0 and 2 give the base folder and mode 1 the folder of the plugin file. Anything else,
  // such as 3 or -1, gives an empty path.
  EXPECT_EQ(plugin_library_folder(0, u"/q/plugins/a.so", u"/q"), u"/q");
  EXPECT_EQ(plugin_library_folder(1, u"/q/plugins/s/a.qvplugin", u"/q"), u"/q/plugins/s");
  EXPECT_EQ(plugin_library_folder(2, u"/q/plugins/a.so", u"/q"), u"/q");
  EXPECT_EQ(plugin_library_folder(3, u"/q/plugins/a.so", u"/q"), u"");
  EXPECT_EQ(plugin_library_folder(-1, u"/q/plugins/a.so", u"/q"), u"");

  // The file's ending is replaced by the size and .png: testengine.so with size 16 becomes
  // testengine.16.png.
  EXPECT_EQ(icon_file_path(u"/q/plugins/testengine.so", 16), u"/q/plugins/testengine.16.png");
  EXPECT_EQ(icon_file_path(u"/q/plugins/s/x.qvplugin", 32), u"/q/plugins/s/x.32.png");
  // Only a dot in the file name counts as the start of an ending. The one in the folder a.b stays,
  // and x, which has no ending, just gets the size appended.
  EXPECT_EQ(icon_file_path(u"/q/plugins/a.b/x", 7), u"/q/plugins/a.b/x.7.png");
}

TEST_F(PluginManagerTest, IconsComeFromPngFilesBesideThePlugin) {
  // The test engine names icons 16 and 32; only the 16-pixel one exists.
  GdkPixbuf* image = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
  // gdk_pixbuf_new does not clear the pixels. The colour is given as RGBA, so the last byte, ff,
  // makes it opaque.
  gdk_pixbuf_fill(image, 0x3366ccff);
  // Saved before the load, under the name that icon_file_path builds for this plugin and size 16.
  ASSERT_TRUE(gdk_pixbuf_save(image, (install.path() / "plugins" / "testengine.16.png").c_str(), "png",
                              nullptr, nullptr));
  g_object_unref(image);

  install_folder::set_entries({""});
  IpPluginManager manager(install_folder::environment());
  manager.LoadPlugins(none(), nullptr, 1);
  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  const PluginProvider& provider = *manager.browser_plugins().at(0);
  // Stops here on null, since the next lines dereference the icon.
  ASSERT_NE(provider.browser_icon(16), nullptr);
  EXPECT_EQ(provider.browser_icon(16)->width(), 16);
  EXPECT_EQ(provider.browser_icon(16)->height(), 16);
  // Null both for a size that the engine names but that has no file, 32, and for one it does not
  // name, 24.
  EXPECT_EQ(provider.browser_icon(32), nullptr);
  EXPECT_EQ(provider.browser_icon(24), nullptr);
}

TEST_F(PluginManagerTest, ConditionNamesAskTheEngine) {
  install_folder::set_entries({""});
  IpPluginManager manager(install_folder::environment());
  manager.LoadPlugins(none(), nullptr, 1);
  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  const PluginProvider& provider = *manager.browser_plugins().at(0);
  EXPECT_TRUE(provider.has_condition_target());
  // A value that no expected answer has, so a result that was written can be told from one left
  // alone. It is set again before each call.
  float value = 5.0f;
  // The test engine knows key 1001 and answers 0.
  EXPECT_TRUE(provider.evaluate_condition(u"IE", &value));
  EXPECT_EQ(value, 0.0f);
  value = 5.0f;
  EXPECT_TRUE(provider.evaluate_condition(u"supports_ie_conditional_comments", &value));
  EXPECT_EQ(value, 0.0f);
  value = 5.0f;
  // Names are matched with their letter case, so "ie" is unknown; the call returns false and
  // leaves the value at 5.
  EXPECT_FALSE(provider.evaluate_condition(u"ie", &value));
  EXPECT_EQ(value, 5.0f);
  // Set values come back through the query requests.
  bool ok = false;
  provider.q_set_float(10001, 2.5f, &ok);
  EXPECT_TRUE(ok);
  bool found = false;
  // 2.5 has an exact binary form, so comparing with == is sound.
  EXPECT_EQ(provider.q_get_float(10001, 0.0f, &found), 2.5f);
  EXPECT_TRUE(found);
  // Nothing was set under 10002, so the default -3 comes back and found turns false.
  EXPECT_EQ(provider.q_get_int(10002, -3, &found), -3);
  EXPECT_FALSE(found);
}

TEST_F(PluginManagerTest, SilentHostLeavesTheFlagsAtTheirDefaults) {
  // The host answers 7 for the ping miss limit and true for page sizes, but
  // it is stopped once the version summary arrived: every query times out.
  install_folder::set_entries({"ping_miss_limit=7\npage_size_query=1\n"});
  // Atomic because the hook may run on another thread than the one that reads it; -1 means that
  // the hook has not been called.
  std::atomic<pid_t> stopped{-1};
  auto env = install_folder::environment();
  env.watch.period = boost::posix_time::seconds(1);
  // 100000 microseconds are 100 ms for each query, which keeps six timeouts short.
  env.query_wait_microseconds = 100000;
  // SIGSTOP freezes the host without ending it, so the queries meet silence and not a process that
  // has gone.
  env.after_version_summary = [&](pid_t host) {
    ::kill(host, SIGSTOP);
    stopped = host;
  };
  IpPluginManager manager(env);
  unsigned invalid = 0;
  const auto before = std::chrono::steady_clock::now();
  manager.LoadPlugins(none(), &invalid, 1);
  const auto took = std::chrono::steady_clock::now() - before;
  ASSERT_NE(stopped.load(), -1);
  ::kill(stopped.load(), SIGCONT);

  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  const PluginProvider& provider = *manager.browser_plugins().at(0);
  // Unanswered flag queries do not make a provider fail: once the summary is there it counts as
  // ready, with default flags.
  EXPECT_TRUE(provider.ready());
  // 60 is the default; the 7 from the entry was never delivered.
  EXPECT_EQ(provider.flags().ping_miss_limit, 60);
  EXPECT_FALSE(provider.flags().page_size_query);
  EXPECT_EQ(provider.flags().ie_version, 0.0f);
  // Six waits of 100 ms, not six of 10 s.
  EXPECT_GE(took, std::chrono::milliseconds(600));
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(PluginManagerTest, LoadingTwiceReusesPluginsAndMakesNewProviders) {
  install_folder::set_entries({""});
  IpPluginManager manager(install_folder::environment());
  manager.LoadPlugins(none(), nullptr, 1);
  ASSERT_EQ(manager.plugins().size(), 1u);
  // Kept to compare identity after the second load: the plugin must be the same object, the
  // provider a new one.
  const auto plugin = manager.plugins().at(0);
  const auto first = manager.browser_plugins().at(0);
  manager.LoadPlugins(none(), nullptr, 1);
  ASSERT_EQ(manager.plugins().size(), 1u);
  EXPECT_EQ(manager.plugins().at(0), plugin);
  // The first provider stays and the second load appends its own, so there are two for a single
  // browser entry.
  ASSERT_EQ(manager.browser_plugins().size(), 2u);
  EXPECT_NE(manager.browser_plugins().at(1), first);
  EXPECT_TRUE(manager.browser_plugins().at(1)->ready());
}

// ---------------------------------------------------------------------------
// Focus

TEST_F(PluginManagerTest, GlobalLoseFocusCallsDoneExactlyOnce) {
  struct focus_case {
    const char* name;
    std::vector<std::string> entries;  // empty: no provider
    bool kill_hosts;
  };
  const focus_case cases[] = {
      {"no providers", {}, false},
      {"two answering hosts", {"", ""}, false},
      {"two hosts gone", {"", ""}, true},
  };
  for (const focus_case& c : cases) {
    SCOPED_TRACE(c.name);
    IpPluginManager manager(install_folder::environment());
    // In the case without entries nothing is loaded, so the manager has no provider to ask and
    // still has to call done.
    if (!c.entries.empty()) {
      install_folder::set_entries(c.entries);
      manager.LoadPlugins(none(), nullptr, 1);
      ASSERT_EQ(manager.browser_plugins().size(), c.entries.size());
    }
    if (c.kill_hosts) {
      for (unsigned i = 0; i < manager.browser_plugins().size(); ++i) {
        auto provider = manager.browser_plugins().at(i);
        ::kill(provider->host_pid(), SIGKILL);
        // Waits until the provider itself has noticed the crash, so the focus request below meets
        // a host known to be gone.
        ASSERT_TRUE(qv_test::eventually(
            [&] { return provider->process_status() == qvengine::process_status::crashed; }));
      }
    }
    // Atomic because done may run on another thread, and a count and not a flag, so that a second
    // call would show.
    std::atomic<int> calls{0};
    manager.GlobalLoseFocus([&] { ++calls; });
    EXPECT_TRUE(qv_test::eventually([&] { return calls.load() >= 1; }));
    // A second call would come from a late answer: give every host the
    // chance to answer once more by asking each another round trip.
    for (unsigned i = 0; i < manager.browser_plugins().size(); ++i) {
      bool found = false;
      manager.browser_plugins().at(i)->q_get_int(1008, 0, &found);
    }
    EXPECT_EQ(calls.load(), 1);
  }
}

TEST_F(PluginManagerTest, HostGoneWithItsQueueLockHeldStillLetsTheManagerEnd) {
  // The queue the provider receives from is locked for good, the way a host
  // killed inside a queue call leaves it; then the host goes. The provider's
  // receive thread can never take the lock back, and ending the manager must
  // not wait for it.
  install_folder::set_entries({""});
  // Held by pointer so that its destruction can be moved to another thread and timed.
  auto manager = std::make_unique<IpPluginManager>(install_folder::environment());
  manager->LoadPlugins(none(), nullptr, 1);
  ASSERT_EQ(manager->browser_plugins().size(), 1u);
  auto provider = manager->browser_plugins().at(0);
  // A reference into the provider's channel, so it may be used only until the provider is let go
  // below; the queue name is built from it right away.
  const tools::module_string& channel = provider->ipc_channel().queue().channel_name();
  // Shared with the detached thread, which keeps its own copy, so the lock object stays alive for
  // as long as that thread sleeps.
  auto held = std::make_shared<qv_test::queue_lock>(
      tools::ipc::binary_message_queue::user_to_owner_name(std::string(channel.c_str(), channel.size())));
  std::promise<void> locked;
  // Never unlocked: the lock stays held, as a dead host leaves it.
  std::thread([held, &locked] {
    held->lock();
    locked.set_value();
    // The temporary promise lives until the end of the full expression and is never fulfilled, so
    // this wait does not end and the lock stays held.
    std::promise<void>().get_future().wait();
  }).detach();
  // The host may be killed only once the lock is really held; otherwise the receive thread could
  // still get through.
  locked.get_future().wait();
  ::kill(provider->host_pid(), SIGKILL);
  ASSERT_TRUE(qv_test::eventually(
      [&] { return qvengine::process_status::is_process_gone(provider->process_status()); }));
  // Lets go of the test's own reference, so that ending the manager is what ends the provider.
  provider.reset();

  // Destroyed on a second thread, so a destruction that blocks shows as a timeout and does not
  // hang the test run.
  auto ended = std::async(std::launch::async, [&manager] { manager.reset(); });
  if (ended.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the manager did not end";
    // Returning would not help: the destructor of a future from std::async waits for its task.
    // _Exit leaves without running destructors.
    std::_Exit(1);  // the blocked destruction cannot be undone
  }
}

// ---------------------------------------------------------------------------
// Release

TEST_F(PluginManagerTest, ReleaseEndsEveryHostAndRemovesEveryQueue) {
  install_folder::set_entries({"", ""});
  std::vector<pid_t> hosts;
  std::vector<std::string> queues;
  {
    IpPluginManager manager(install_folder::environment());
    manager.LoadPlugins(none(), nullptr, 1);
    ASSERT_EQ(manager.browser_plugins().size(), 2u);
    for (const auto& process : manager.registry().processes()) {
      hosts.push_back(process->pid());
      queues.push_back(tools::ipc::binary_message_queue::owner_to_user_name(process->channel_name()));
      queues.push_back(tools::ipc::binary_message_queue::user_to_owner_name(process->channel_name()));
    }
    // Checked before the release as well, so that their absence later proves removal and not a
    // wrong name.
    for (const std::string& queue : queues) EXPECT_TRUE(qv_test::queue_exists(queue)) << queue;
    manager.ReleasePlugins();
    EXPECT_EQ(manager.browser_plugins().size(), 0u);
    EXPECT_EQ(manager.plugins().size(), 0u);
    // Still inside the manager's scope: ReleasePlugins itself must have removed the queues, not
    // the destructor.
    for (const std::string& queue : queues) EXPECT_FALSE(qv_test::queue_exists(queue)) << queue;
  }
  for (pid_t host : hosts)
    EXPECT_TRUE(qv_test::eventually([host] { return !qv_test::process_exists(host); }));
}

// Here ReleasePlugins is not called, so the manager's destructor alone has to end the host.
TEST_F(PluginManagerTest, DestroyingWithoutReleaseEndsTheHostsToo) {
  install_folder::set_entries({""});
  pid_t host = -1;
  {
    IpPluginManager manager(install_folder::environment());
    manager.LoadPlugins(none(), nullptr, 1);
    ASSERT_EQ(manager.browser_plugins().size(), 1u);
    // Copied out of the scope, because the provider that knows the process id goes away with the
    // manager.
    host = manager.browser_plugins().at(0)->host_pid();
  }
  EXPECT_TRUE(qv_test::eventually([host] { return !qv_test::process_exists(host); }));
}

}  // namespace
