#pragma once

// The start-up conversation of one provider with its host, and what it
// learns: the version summary's names and icons and the capability flags.
//
//   qvengine::provider_startup startup(start, queries);
//   std::shared_ptr<plugin_process> process = startup.start_host(registry);   // null: given up
//   ... install the channel's handlers and start the receive thread ...
//   startup.converse(registry, process->channel());
//   startup_work.wait();                 // released exactly once
//   if (startup.ready()) show(startup.browser_name());
//
// The conversation, without blocking the caller: request set_application_settings
// (the application settings, plain), request load_plugin (a request), on its ok
// reply request get_version_summary, then on a short thread of its own the
// capability queries (query_get of ie_version as float, then
// ie_conditional_comments, script_wait_for_document, page_size_query and
// reserved_1004 as bool, then ping_miss_limit as int), each waited for at most
// the query wait and defaulted when no answer comes. Then the process is
// marked ready for its watchdog (running) and the start-up is ready.
//
// The start-up work is released exactly once on every path: host program
// missing, start failed, a failed send, a failed load, the host gone during
// start-up (seen by the start-up watch on the watchdog's fiber host), the end
// of the queries, or the provider's destruction.
//
// The host program is plugrun, or plugrun.<suffix> for an entry with a host
// suffix, in the host folder (the folder of the running program).
//
// Threads: construction, start_host, converse, stop and the getters on the
// provider's thread (the user-interface thread; names, icons and flags only
// once ready). Reply handlers run on the provider's receive thread, the
// queries on their own thread, the start-up watch on the fiber host's thread.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <boost/thread/thread.hpp>

#include "engine/basic_ipc_plugin.h"
#include "engine/catalogue/catalogue_messages.h"
#include "engine/catalogue/plugin_catalogue.h"
#include "engine/catalogue/plugin_ipc_info.h"
#include "engine/content_timing.h"
#include "engine/engine_export.h"
#include "engine/provider_icon.h"
#include "engine/provider_queries.h"
#include "tools/fiber_host.h"
#include "tools/ipc/channel_manager.h"
#include "tools/module_string.h"
#include "tools/task_queue.h"
#include "tools/windows_task_queue.h"
#include "tools/work_block.h"

namespace qvengine {

class BasicIpcPlugin;
class plugin_process;
class plugin_process_registry;

// What the plugin manager hands to each provider it makes.
struct provider_start {
  browser_entry entry;
  plugin_process_registry* registry = nullptr;
  tools::module_wstring plugin_path;
  tools::module_wstring plugin_name;
  std::int32_t folder_mode = 2;
  unsigned long gui_thread_id = 0;
  tools::windows::windows_task_queue* window_queue = nullptr;
  tools::task_queue* notification_queue = nullptr;
  tools::detail::work_task startup_work;
  std::shared_ptr<BasicIpcPlugin> plugin;
  // Folder of the host program; the manager passes the running program's.
  tools::module_wstring host_folder;
  // How long each capability query waits for its answer, in microseconds.
  std::int64_t query_wait_microseconds = kQueryReplyWaitMicroseconds;
  // Called on the receive thread once the version summary is stored, before
  // the queries start (tests stop the host there). Empty: nothing.
  std::function<void(pid_t host)> after_version_summary;
  // Told of every start-up message just before it is sent (its reply may
  // come before the send returns): its kind and, for a query, its key (0
  // otherwise). On the sending thread. Empty: nobody.
  std::function<void(std::int32_t kind, std::uint32_t key)> on_startup_send;
  // The periods and waits of the browser contents the provider makes.
  content_timing content;
};

// The capability flags of an engine, read once at the end of the start-up.
struct provider_flags {
  float ie_version = 0.0f;
  bool ie_conditional_comments = false;
  bool script_wait_for_document = false;
  bool reserved_1004 = false;
  bool page_size_query = false;
  std::int32_t ping_miss_limit = kDefaultPingMissLimit;
};

class provider_startup {
 public:
  // Keeps what the conversation needs of start and takes over its start-up
  // work and plugin reference. queries outlive the start-up.
  provider_startup(provider_start& start, const provider_queries& queries);
  provider_startup(const provider_startup&) = delete;
  provider_startup& operator=(const provider_startup&) = delete;
  // stop and release.
  ~provider_startup();

  // Starts the host process. Null, with the start-up work released, when
  // the host program is missing or could not be started.
  std::shared_ptr<plugin_process> start_host(plugin_process_registry& registry);

  // Starts the start-up watch and sends the first two requests over the
  // host's channel, whose receive thread already runs. False, with the
  // start-up work released, when a send failed.
  bool converse(plugin_process_registry& registry, tools::ipc::channel_manager& channel);

  // Releases the start-up work; only the first release counts.
  void release();

  // Interrupts and joins the query thread.
  void stop_queries();
  // Cancels the start-up watch and waits for its fiber.
  void stop_watch();

  bool ready() const { return ready_; }
  const tools::module_wstring& host_path() const { return host_path_; }
  const tools::module_wstring& browser_name() const { return browser_name_; }
  const tools::module_wstring& short_browser_name() const { return short_browser_name_; }
  const tools::module_wstring& statistics_name() const { return statistics_name_; }
  bool mobile() const { return mobile_; }
  const provider_icons& icons() const { return icons_; }
  const provider_flags& flags() const { return flags_; }
  // The plugin's name until the version summary came, then the short
  // browser name; taken under the names lock.
  tools::module_wstring debug_name() const;

 private:
  void on_plugin_loaded(const tools::ipc::imessage& reply);
  void on_version_summary(const tools::ipc::imessage& reply);
  void query_flags();
  void sent(std::int32_t kind, std::uint32_t key = 0) const {
    if (on_startup_send_) on_startup_send_(kind, key);
  }

  const provider_queries& queries_;
  tools::ipc::channel_manager* channel_ = nullptr;
  std::shared_ptr<plugin_process> process_;
  browser_entry entry_;
  tools::module_wstring plugin_path_;
  tools::module_wstring plugin_name_;
  std::int32_t folder_mode_;
  unsigned long gui_thread_id_;
  tools::module_wstring host_path_;
  std::shared_ptr<BasicIpcPlugin> plugin_;
  std::function<void(pid_t)> after_version_summary_;
  std::function<void(std::int32_t, std::uint32_t)> on_startup_send_;

  std::mutex startup_lock_;
  tools::detail::work_task startup_work_;
  tools::fiber_handle startup_watch_;
  boost::thread flags_thread_;
  std::atomic<bool> ready_{false};

  // Written by the version summary under the names lock; read without it
  // once ready.
  mutable std::mutex names_lock_;
  tools::module_wstring browser_name_;
  tools::module_wstring short_browser_name_;
  tools::module_wstring third_name_;
  tools::module_wstring statistics_name_;
  tools::module_wstring debug_name_;
  bool mobile_ = false;
  provider_icons icons_;
  provider_flags flags_;
};

namespace detail {

// The host program's path for a host folder and a browser entry's suffix.
QVENGINE_API tools::module_wstring host_program_path(const tools::module_wstring& host_folder,
                                                     const tools::module_wstring& host_suffix);
// The plugin library folder that request load_plugin names, for a folder mode.
QVENGINE_API tools::module_wstring plugin_library_folder(std::int32_t folder_mode,
                                                         const tools::module_wstring& plugin_path,
                                                         const tools::module_wstring& install_folder);

}  // namespace detail
}  // namespace qvengine
