#pragma once

// The main program's entry to the browser engines.
//
//   qvengine::IpPluginManager manager;                  // UI thread, after GTK started
//   unsigned invalid = 0;
//   manager.LoadPlugins(switched_off, &invalid, gettid());
//   for (unsigned i = 0; i < manager.browser_plugins().size(); ++i)
//     add_button(manager.browser_plugins().at(i)->browser_name());
//   ...
//   manager.ReleasePlugins();                           // at shut-down
//
// Plugins are the files "*.so" (letter case ignored) in the plugins folder
// (ApplicationSettings::plugins_folder's place: install folder + "/plugins")
// and "*.qvplugin" one level down, in two passes: first the libraries in the
// folder, then those in its sub-folders, each in listing order. Every file
// that loads and describes itself is kept in plugins(); a plugin named (by
// full path or file name, exactly) in the switched-off list is kept but gets
// no provider. Every browser entry of every other plugin gets a
// PluginProvider; all of them start in parallel (those of a plugin with
// process_per_browser one after another), LoadPlugins waits until each is
// ready or has given up, and drops and counts those that are not ready.
//
// The manager owns what the providers share: the registry of host processes
// with its watchdog thread, the window task queue (its thread carries window
// work to the GTK thread), and the notification thread on which every
// listener call for a host event and every dispatch_asynchronously task
// runs, one at a time.
//
// Threads: every export on the user-interface thread, which is the process's
// GTK thread; the lists have no locks. That thread is never held by a host
// that does not read its queue (stopped, in a debugger, hung): from the
// manager's construction on, every message it sends to any host waits at
// most content.script_wait (2 s) for queue space, then fails as a send to a
// dead host does, and the facade gives its substitute answer.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>

#include <boost/function.hpp>

#include "engine/basic_ipc_plugin.h"
#include "engine/engine_export.h"
#include "engine/plugin_provider.h"
#include "engine/process_watch_settings.h"
#include "tools/module_string.h"

namespace qvengine {

template <class T>
class IpPluginsContainer {
 public:
  virtual unsigned size() const = 0;
  // No index check: an index at or above size() is the caller's error.
  virtual const T& at(unsigned index) const = 0;
  virtual T& at(unsigned index) = 0;
  virtual ~IpPluginsContainer() = default;
};

template <class T, class E = T>
class IpPluginsContainerPrivate : public IpPluginsContainer<T> {
 public:
  unsigned size() const override { return static_cast<unsigned>(items.size()); }
  const T& at(unsigned index) const override { return items[index]; }
  T& at(unsigned index) override { return items[index]; }

  tools::module_vector<E> items;
};

// What a manager may be told besides the system's defaults (tests scale
// times and point at a build tree).
struct plugin_manager_environment {
  // Folder of the host program; empty: the folder of the running program.
  tools::module_wstring host_folder;
  // The watchdogs' intervals and limits.
  process_watch_settings watch;
  // Each capability query's wait, in microseconds.
  std::int64_t query_wait_microseconds = kQueryReplyWaitMicroseconds;
  // See provider_start::after_version_summary.
  std::function<void(pid_t)> after_version_summary;
  // See provider_start::on_startup_send.
  std::function<void(std::int32_t, std::uint32_t)> on_startup_send;
  // The periods and waits of every browser content.
  content_timing content;
};

class QVENGINE_API IpPluginManager {
 public:
  struct Impl;

  IpPluginManager();
  explicit IpPluginManager(plugin_manager_environment environment);
  IpPluginManager(const IpPluginManager&) = delete;
  IpPluginManager& operator=(const IpPluginManager&) = delete;
  ~IpPluginManager();

  // invalid_count, when not null, grows by 1 per provider dropped because it
  // did not become ready. A file-system error of the plugins folder leaves as
  // boost::filesystem::filesystem_error.
  void LoadPlugins(const tools::module_vector<tools::module_wstring>& disabled, unsigned* invalid_count,
                   unsigned long gui_thread_id);

  // LoadPlugins in three steps, for a caller with work of its own to do
  // while the hosts start (the user-interface thread builds its windows):
  //
  //   manager.DescribePlugins(switched_off);   // every library loaded and described; no host yet
  //   manager.StartPlugins(gettid());          // every enabled engine's host starting; returns at once
  //   BuildWindows();
  //   manager.WaitForPlugins(&invalid);        // as LoadPlugins returns
  //
  // DescribePlugins lists and describes as LoadPlugins does (the same
  // plugins(), the same filesystem_error) and starts nothing. StartPlugins
  // starts the providers of every plugin described and enabled since the
  // last StartPlugins, in plugins() order (a process_per_browser plugin's
  // one after another, waited for here as in LoadPlugins). WaitForPlugins
  // waits until every provider started so far is ready or has given up,
  // then drops and counts those that are not ready. Between StartPlugins
  // and WaitForPlugins, browser_plugins() holds providers still starting:
  // use none of them before the wait.
  void DescribePlugins(const tools::module_vector<tools::module_wstring>& disabled);
  void StartPlugins(unsigned long gui_thread_id);
  void WaitForPlugins(unsigned* invalid_count);
  // DescribePlugins and StartPlugins in one pass: each enabled plugin's
  // engines start as soon as it is described, before the next library is
  // described; the plugins switched off are described only by the
  // WaitForPlugins that follows, so a large library nobody runs keeps no
  // engine waiting. plugins() then holds the enabled plugins first.
  void StartLoadingPlugins(const tools::module_vector<tools::module_wstring>& disabled,
                           unsigned long gui_thread_id);
  // Appends the paths of every plugin file found; false when the plugins
  // folder does not exist.
  bool LoadAllAvaiblePluginNames(tools::module_vector<tools::module_wstring>& out) const;
  void ReleasePlugins();

  const IpPluginsContainer<std::shared_ptr<BasicIpcPlugin>>& plugins() const;
  IpPluginsContainer<std::shared_ptr<PluginProvider>>& browser_plugins();

  // Takes the keyboard focus away from every engine; done runs exactly once:
  // at once when a widget of ours (not an embedding socket) has the focus or
  // there is no provider, otherwise when the last host answered (or its send
  // failed), never before every provider was asked.
  void GlobalLoseFocus(boost::function<void()> done);

  // The registry of host processes (tests and diagnostics).
  plugin_process_registry& registry();

 private:
  // False only when an exception left the loading.
  bool LoadPlugin(const tools::module_wstring& path, bool enabled, unsigned long gui_thread_id);
  // The described plugin of the path (described and kept in plugins() on
  // first sight: from the describer when it read the library ahead,
  // plugin_description_prefetch.h, else by loading it here), enabled when
  // asked; null when the library does not describe itself.
  std::shared_ptr<BasicIpcPlugin> DescribePlugin(const tools::module_wstring& path, bool enabled);
  // Makes a provider for every browser entry of an enabled plugin.
  void StartBrowsers(const std::shared_ptr<BasicIpcPlugin>& plugin, unsigned long gui_thread_id);

  std::shared_ptr<Impl> impl_;
};

namespace detail {
// Whether a widget of the process has the keyboard focus and it is not an
// embedding socket (GTK thread). False without a display.
QVENGINE_API bool ui_has_focus_window();
}  // namespace detail

}  // namespace qvengine
