/*
 * Lists the plugin libraries, describes each and makes one provider per browser entry. LoadPlugins
 * does it all in one call; otherwise StartLoadingPlugins, or DescribePlugins followed by
 * StartPlugins, does the first part and WaitForPlugins must come last, to wait for the shared
 * startup work and drop the providers that are not ready. The lists, queues and process registry
 * sit in one Impl, which the notification thread shares with the manager. The lists are changed
 * here without a lock, so these calls must not overlap.
 */
#include "engine/plugin_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include <boost/thread/thread.hpp>

#include "engine/application_settings.h"
#include "engine/child_process.h"
#include "engine/gtk_thread.h"
#include "engine/path_text.h"
#include "engine/plugin_description_prefetch.h"
#include "engine/plugin_process_registry.h"
#include "halcyne/core.h"
#include "tools/ipc/binary_message_queue.h"
#include "tools/task_queue.h"
#include "tools/windows_helpers.h"
#include "tools/windows_task_queue.h"
#include "tools/work_block.h"

namespace qvengine {

struct IpPluginManager::Impl {
  explicit Impl(plugin_manager_environment env) : environment(std::move(env)), registry(environment.watch) {}

  void run_notifications() {
    // Runs until the process ends; tasks catch their own errors.
    for (;;) {
      try {
        notification_queue.serve();
      } catch (const boost::thread_interrupted&) {
        return;
      } catch (...) {
        // A task let an error escape: the next task runs anyway.
      }
    }
  }

  // Declared before registry, whose construction reads environment.watch: members are initialised
  // in declaration order.
  plugin_manager_environment environment;
  IpPluginsContainerPrivate<std::shared_ptr<BasicIpcPlugin>> plugins;
  IpPluginsContainerPrivate<std::shared_ptr<PluginProvider>> browser_plugins;
  // Described and enabled, their engines not started yet (DescribePlugins
  // to StartPlugins).
  tools::module_vector<std::shared_ptr<BasicIpcPlugin>> described;
  // Switched off in StartLoadingPlugins, described in WaitForPlugins.
  tools::module_vector<tools::module_wstring> switched_off;
  tools::work_block startup_work;
  plugin_process_registry registry;
  tools::windows::windows_task_queue window_queue;
  tools::task_queue notification_queue;
  boost::thread notification_thread;
};

IpPluginManager::IpPluginManager() : IpPluginManager(plugin_manager_environment()) {}

IpPluginManager::IpPluginManager(plugin_manager_environment environment) {
  // This and the send limit below act on the calling thread, so the manager must be made on the
  // user-interface thread. The limit is a count of microseconds: a script wait of 3 s goes in as
  // 3000000.
  gtk_thread::adopt_current_thread();
  // The user-interface thread's sends give up after the script wait.
  tools::ipc::binary_message_queue::set_thread_send_limit(
      std::chrono::duration_cast<std::chrono::microseconds>(environment.content.script_wait).count());
  // The watchdog thread goes to the document engine's sink at release.
  if (environment.watch.release_sink == nullptr)
    environment.watch.release_sink = &halcyne::core::halcyne_thread_sink();
  if (environment.host_folder.empty()) {
    const tools::module_std_wstring folder = tools::windows::module_folder();
    environment.host_folder.assign(folder.begin(), folder.end());
  }
  // The defaults above must be filled in first: environment is moved away here, and the registry
  // is built from its watch settings.
  impl_ = std::make_shared<Impl>(std::move(environment));
  impl_->window_queue.post([] {});
  impl_->window_queue.start();
  // The thread gets its own share of the Impl, so the queue it serves outlives the manager.
  std::shared_ptr<Impl> impl = impl_;
  impl_->notification_thread = boost::thread([impl] { impl->run_notifications(); });
}

// Providers go before plugins, and both while the Impl still stands, since each provider was given
// pointers to its registry and queues. The notification thread is detached, not joined, because
// its loop has no normal end.
IpPluginManager::~IpPluginManager() {
  impl_->window_queue.stop();
  impl_->registry.release_all();
  impl_->browser_plugins.items.clear();
  impl_->plugins.items.clear();
  detail::reap_adopted();
  // The notification thread keeps the emptied state until the process ends.
  impl_->notification_thread.detach();
  impl_.reset();
}

// A filesystem_error from the listing is not caught here or in the load methods; it reaches their
// caller.
bool IpPluginManager::LoadAllAvaiblePluginNames(tools::module_vector<tools::module_wstring>& out) const {
  return detail::list_plugin_libraries(get_global_application_settings().install_folder + u"/plugins", out);
}

namespace {

// An entry matches by full path or by file name, exactly: "/opt/qv/plugins/a.so" is switched off
// by that text or by "a.so", but not by "plugins/a.so".
bool switched_off(const tools::module_vector<tools::module_wstring>& disabled,
                  const tools::module_wstring& path) {
  const tools::module_wstring name = detail::file_name_of(path);
  for (const tools::module_wstring& off : disabled) {
    if (off == path || off == name) return true;
  }
  return false;
}

}  // namespace

void IpPluginManager::LoadPlugins(const tools::module_vector<tools::module_wstring>& disabled,
                                  unsigned* invalid_count, unsigned long gui_thread_id) {
  tools::module_vector<tools::module_wstring> paths;
  if (!LoadAllAvaiblePluginNames(paths)) return;

  // Switched-off plugins are described too, but get no providers. The result is ignored, so one
  // failing plugin does not stop the rest.
  for (const tools::module_wstring& path : paths)
    LoadPlugin(path, !switched_off(disabled, path), gui_thread_id);

  WaitForPlugins(invalid_count);
}

void IpPluginManager::StartLoadingPlugins(const tools::module_vector<tools::module_wstring>& disabled,
                                          unsigned long gui_thread_id) {
  tools::module_vector<tools::module_wstring> paths;
  if (!LoadAllAvaiblePluginNames(paths)) return;
  for (const tools::module_wstring& path : paths) {
    if (switched_off(disabled, path)) {
      // Put aside so that describing it does not delay the enabled ones; it is missing from
      // plugins() until WaitForPlugins has run.
      impl_->switched_off.push_back(path);
    } else {
      LoadPlugin(path, true, gui_thread_id);
    }
  }
}

void IpPluginManager::DescribePlugins(const tools::module_vector<tools::module_wstring>& disabled) {
  tools::module_vector<tools::module_wstring> paths;
  if (!LoadAllAvaiblePluginNames(paths)) return;

  for (const tools::module_wstring& path : paths) {
    try {
      std::shared_ptr<BasicIpcPlugin> plugin = DescribePlugin(path, !switched_off(disabled, path));
      auto& described = impl_->described;
      // DescribePlugin returns the same object for a path it knows. Without the search, a second
      // call before StartPlugins would queue the plugin twice and start its browsers twice.
      if (plugin && plugin->info().enabled &&
          std::find(described.begin(), described.end(), plugin) == described.end())
        described.push_back(plugin);
    } catch (...) {
      // As LoadPlugins: a plugin whose description throws is skipped.
    }
  }
}

void IpPluginManager::StartPlugins(unsigned long gui_thread_id) {
  tools::module_vector<std::shared_ptr<BasicIpcPlugin>> described;
  // Emptying the shared list first means a second StartPlugins does not start these again, even
  // those that threw.
  described.swap(impl_->described);
  for (const std::shared_ptr<BasicIpcPlugin>& plugin : described) {
    try {
      StartBrowsers(plugin, gui_thread_id);
    } catch (...) {
      // As LoadPlugins: the plugin's engines that were made still start.
    }
  }
}

void IpPluginManager::WaitForPlugins(unsigned* invalid_count) {
  // Plugins switched off in StartLoadingPlugins: described now, while the
  // hosts of the others start.
  tools::module_vector<tools::module_wstring> switched;
  switched.swap(impl_->switched_off);
  // The thread id 0 goes unused, because a plugin that is not enabled starts no browsers.
  for (const tools::module_wstring& path : switched) LoadPlugin(path, false, 0);
  // Must come before ready() is asked, or a provider still starting could be dropped as failed.
  impl_->startup_work.wait();

  auto& providers = impl_->browser_plugins.items;
  for (std::size_t i = 0; i < providers.size();) {
    if (providers[i]->ready()) {
      ++i;
      continue;
    }
    providers.erase(providers.begin() + static_cast<std::ptrdiff_t>(i));
    // Added to, not set, so the caller gives it a starting value.
    if (invalid_count != nullptr) ++*invalid_count;
    // Starts over, so earlier providers are asked again. With ready, not ready, ready, the one at
    // index 1 is erased and counted once, then the two left are both asked from index 0.
    i = 0;
  }
}

// False means that something threw. A library that gives no description still returns true, so
// true does not prove that the plugin is listed.
bool IpPluginManager::LoadPlugin(const tools::module_wstring& path, bool enabled,
                                 unsigned long gui_thread_id) {
  try {
    std::shared_ptr<BasicIpcPlugin> plugin = DescribePlugin(path, enabled);
    if (plugin && enabled) StartBrowsers(plugin, gui_thread_id);
    return true;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<BasicIpcPlugin> IpPluginManager::DescribePlugin(const tools::module_wstring& path,
                                                                bool enabled) {
  std::shared_ptr<BasicIpcPlugin> plugin;
  for (const auto& known : impl_->plugins.items) {
    if (known->file_info().path == path) plugin = known;
  }
  if (!plugin) {
    // Read ahead by the program's start when it could; loaded here otherwise.
    const std::unique_ptr<plugin_api::plugin_ipc_info> prefetched = detail::take_prefetched_description(path);
    auto made = prefetched ? std::make_shared<BasicIpcPlugin>(path, *prefetched)
                           : std::make_shared<BasicIpcPlugin>(path);
    // Not stored, so a later call for the same path tries again. Callers must expect the null.
    if (made->info().loaded == 0) return nullptr;
    impl_->plugins.items.push_back(made);
    plugin = made;
  }
  // Set but not cleared here: a later call with enabled false leaves an enabled plugin as it is.
  if (enabled) plugin->info().enabled = true;
  return plugin;
}

void IpPluginManager::StartBrowsers(const std::shared_ptr<BasicIpcPlugin>& plugin,
                                    unsigned long gui_thread_id) {
  const plugin_info& info = plugin->info();
  const tools::module_wstring& path = plugin->file_info().path;
  // With process_per_browser and three entries, each provider's startup is waited for before the
  // next is made. With one entry, or without the flag, startups overlap and WaitForPlugins waits
  // for them together.
  const bool one_by_one = info.process_per_browser && info.browsers.size() > 1;
  for (const browser_entry& entry : info.browsers) {
    provider_start start;
    start.entry = entry;
    start.registry = &impl_->registry;
    start.plugin_path = path;
    start.plugin_name = info.name;
    start.folder_mode = info.folder_mode;
    start.gui_thread_id = gui_thread_id;
    start.window_queue = &impl_->window_queue;
    start.notification_queue = &impl_->notification_queue;
    start.plugin = plugin;
    start.host_folder = impl_->environment.host_folder;
    start.query_wait_microseconds = impl_->environment.query_wait_microseconds;
    start.after_version_summary = impl_->environment.after_version_summary;
    start.on_startup_send = impl_->environment.on_startup_send;
    start.content = impl_->environment.content;
    if (one_by_one) {
      tools::work_block local;
      // The share is taken before the provider exists, so the wait below cannot find the block
      // empty too early.
      start.startup_work = local.add();
      impl_->browser_plugins.items.push_back(std::make_shared<PluginProvider>(std::move(start)));
      local.wait();
    } else {
      start.startup_work = impl_->startup_work.add();
      impl_->browser_plugins.items.push_back(std::make_shared<PluginProvider>(std::move(start)));
    }
  }
}

void IpPluginManager::ReleasePlugins() {
  // These entries also own their plugins; left here, they would outlive the clearing below and
  // StartPlugins could still start them. Unlike the destructor, this leaves the window queue and
  // the notification thread running.
  impl_->described.clear();
  impl_->switched_off.clear();
  impl_->registry.release_all();
  impl_->browser_plugins.items.clear();
  impl_->plugins.items.clear();
  detail::reap_adopted();
}

const IpPluginsContainer<std::shared_ptr<BasicIpcPlugin>>& IpPluginManager::plugins() const {
  return impl_->plugins;
}

IpPluginsContainer<std::shared_ptr<PluginProvider>>& IpPluginManager::browser_plugins() {
  return impl_->browser_plugins;
}

plugin_process_registry& IpPluginManager::registry() {
  return impl_->registry;
}

namespace {

// Counts the providers still to answer; done runs once, when the count and
// the asking are both over.
struct lose_focus_round {
  explicit lose_focus_round(boost::function<void()> d) : done(std::move(d)) {}
  void release() {
    // The atomic decrement lets exactly one caller see 0, whichever thread answers last.
    if (--outstanding == 0) done();
  }
  boost::function<void()> done;
  // One share for every provider asked, and one for the asking itself.
  std::atomic<int> outstanding{1};
};

}  // namespace

void IpPluginManager::GlobalLoseFocus(boost::function<void()> done) {
  // With the focus in a window of the user interface, no provider is asked and done runs before
  // this returns.
  if (detail::ui_has_focus_window()) {
    done();
    return;
  }
  auto round = std::make_shared<lose_focus_round>(std::move(done));
  auto& providers = impl_->browser_plugins.items;
  for (std::size_t i = 0; i < providers.size(); ++i) {
    // Counted before asking, as the answer may come at once. With two providers the count goes 1,
    // 2, back to 1 if the first answers immediately, 2 for the second, 1 after the release below,
    // and 0 at the last answer. Each provider must answer exactly once, or done runs early or not
    // at all.
    ++round->outstanding;
    providers[i]->GlobalLoseFocus([round] { round->release(); });
  }
  // The asking is over: with no provider, or every answer in, done runs now.
  round->release();
}

}  // namespace qvengine
