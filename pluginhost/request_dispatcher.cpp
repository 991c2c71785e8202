// plugin_host::on_message: one request of the engine library, on the main
// thread, with the plugin data lock held for the whole request.
//
// Decisions beyond the catalogue:
// - Before a successful request 6 no entry point is called: request 4
//   answers the preset summary ("INVALID" names, ids 0, not mobile), 9
//   answers not ok, 19 not found, 20 not ok; per-browser requests find no
//   browser.
// - Request 10 is always answered with its empty reply: at once for an
//   unknown id, otherwise once the browser was destroyed (after
//   DestroyBrowser, whose OnBrowserDestroyed sends event 1002 first) or
//   dropped by the scheduler without DestroyBrowser.
// - Request 9 for an id that is already in the map answers not ok and
//   creates nothing (a second record would leave the plugin a listener that
//   dies when the request returns).
// - Test command "focus_window" [u8 held] stands in for a window of the host
//   that holds the keyboard focus (the main loop's focus check), so that a
//   test's injected input keeps the focus it gives; it is answered with an
//   empty reply when sent as a request.
// - A message too short for its fields is handled with the missing fields
//   taken as 0 and empty, the catalogue's rule.

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "pluginhost/answer_sinks.h"
#include "pluginhost/browser_embedding.h"
#include "pluginhost/input_test_command.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/plugrun_hook_listener.h"
#include "pluginhost/plugrun_listener.h"

namespace pluginhost {

using tools::ipc::imessage;
namespace request = qvengine::plugin_request;

namespace {

void reply(const imessage& message, const tools::ipc::omessage& payload) {
  if (message.get_responder()) message.get_responder().respond(payload);
}

template <class Record>
void reply_record(const imessage& message, const Record& record) {
  reply(message, qvengine::make_reply(record));
}

template <class Record>
Record read(const imessage& in) {
  Record record;
  qvengine::read_fields(in, record);
  return record;
}

}  // namespace

browser_ptr plugin_host::find_browser(data_access& data, int id) {
  auto found = data->browsers.find(id);
  return found == data->browsers.end() ? nullptr : found->second;
}

void plugin_host::on_message(const tools::ipc::imessage& message) {
  const std::int32_t kind = message.read<std::int32_t>();
  auto data = data_.access();

  switch (kind) {
    case request::set_application_settings: {
      const auto r = read<qvengine::application_settings_request>(message);
      plugin_api::ApplicationSettings& s = data->settings;
      s.install_folder = r.settings.install_folder;
      s.plugins_folder = r.settings.plugins_folder;
      s.temp_folder = r.settings.temp_folder;
      s.user_folder = r.settings.user_folder;
      s.data_folder = r.settings.data_folder;
      s.localisation_file = r.settings.localisation_file;
      s.language = r.settings.language;
      s.flag = r.settings.flag;
      s.page_script.clear();
      return;
    }
    case request::get_version_summary:
      version_summary(message, data);
      return;
    case request::load_plugin: {
      const auto r = read<qvengine::load_plugin_record>(message);
      data->pluginPath = r.plugin_path;
      data->initParameters = r.init_parameters;
      data->pluginFolder = r.plugin_folder;
      data->guiThreadId = static_cast<std::uint32_t>(r.gui_thread_id);
      qvengine::load_plugin_reply answer;
      answer.ok = load_plugin(answer.error_text);
      reply(message, qvengine::make_load_plugin_reply(answer));
      return;
    }
    case request::shutdown:
      shutdown();
      return;
    case request::create_browser: {
      const auto r = read<qvengine::create_browser_record>(message);
      qvengine::ok_reply answer;
      answer.ok = !quit_ && data->loaded && create_browser(r, data);
      reply_record(message, answer);
      return;
    }
    case request::destroy_browser: {
      const auto r = read<qvengine::destroy_browser_request>(message);
      destroy_browser(r.browser_id, message.get_responder(), data);
      return;
    }
    case request::load_uri: {
      const auto r = read<qvengine::load_uri_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) data->api.LoadUri(b->handle, r.url.c_str());
      return;
    }
    case request::set_position_and_size: {
      const auto r = read<qvengine::set_position_and_size_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) {
        reposition_browser(*b, {r.x, r.y, r.width, r.height}, false, false);
      }
      return;
    }
    case request::force_repaint: {
      const auto r = read<qvengine::force_repaint_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) data->api.Redraw(b->handle);
      reply(message, tools::ipc::omessage());
      return;
    }
    case request::run_javascript: {
      const auto r = read<qvengine::run_javascript_request>(message);
      browser_ptr b = find_browser(data, r.browser_id);
      if (!b) return;
      plugin_api::ScriptResultCallback callback;
      if (message.get_responder()) {
        script_sink* sink = script_sink::make(message.get_responder());
        b->owe_answer(sink->state());
        callback = plugin_api::ScriptResultCallback(sink);
      }
      data->api.RunJavaScript(b->handle, r.script.c_str(), &callback);
      return;
    }
    case request::refresh: {
      const auto r = read<qvengine::refresh_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) data->api.Reload(b->handle, r.flag);
      return;
    }
    case request::stop: {
      const auto r = read<qvengine::stop_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) data->api.Stop(b->handle);
      return;
    }
    case request::set_zoom_level: {
      const auto r = read<qvengine::set_zoom_level_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) data->api.SetZoomLevel(b->handle, r.zoom);
      return;
    }
    case request::clipboard_action: {
      const auto r = read<qvengine::clipboard_action_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) data->api.ClipboardAction(b->handle, r.command);
      return;
    }
    case request::query_get:
      query_get(message, data);
      return;
    case request::query_set:
      query_set(message, data);
      return;
    case request::query_page_size: {
      const auto r = read<qvengine::query_page_size_request>(message);
      if (!data->api.QueryPageSize) {
        reply_record(message, qvengine::page_size_reply());
        return;
      }
      browser_ptr b = find_browser(data, r.browser_id);
      if (!b) return;
      page_size_sink_impl* sink = page_size_sink_impl::make(message.get_responder());
      b->owe_answer(sink->state());
      plugin_api::PageSizeCallback callback(sink);
      data->api.QueryPageSize(b->handle, &callback);
      return;
    }
    case request::set_document_size_limits: {
      const auto r = read<qvengine::set_document_size_limits_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) {
        std::lock_guard<std::mutex> geometry(b->geometryLock);
        b->docLimitWidth = r.first;
        b->docLimitHeight = r.second;
      }
      return;
    }
    case request::set_base_browser_offset: {
      const auto r = read<qvengine::set_base_browser_offset_request>(message);
      if (browser_ptr b = find_browser(data, r.browser_id)) {
        {
          std::lock_guard<std::mutex> geometry(b->geometryLock);
          b->baseX = r.first;
          b->baseY = r.second;
        }
        reposition_browser(*b, {0, 0, 0, 0}, true, true);
      }
      return;
    }
    case request::global_lose_focus:
      // The keyboard moves back to the main program on the owner's side
      // (its own GTK focus); the host has nothing to move.
      reply(message, tools::ipc::omessage());
      return;
    case request::set_2d_scrolling_state: {
      const auto r = read<qvengine::set_2d_scrolling_state_request>(message);
      browser_ptr b = find_browser(data, r.browser_id);
      if (b && b->hookListener) b->hookListener->set_2d_scrolling_state(r.on);
      return;
    }
    case request::ping:
      reply(message, tools::ipc::omessage());
      return;
    case request::test_command:
      test_command(message, data);
      return;
    default:
      return;  // 5, 8 and unknown kinds
  }
}

void plugin_host::version_summary(const tools::ipc::imessage& message, data_access& data) {
  plugin_api::PluginVersionSummary summary;
  summary.browser_name = u"INVALID";
  summary.short_browser_name = u"INVALID";
  summary.third_name = u"INVALID";
  if (data->loaded) {
    data->api.LoadPluginVersionSummary(&summary);
    data->mobile = summary.mobile;
    data->hookClick = true;
    if (data->api.QGetBool) {
      bool ok = false;
      bool value = data->api.QGetBool(qvengine::plugin_query_key::hook_click, &ok);
      if (ok) data->hookClick = value;
    }
  }
  qvengine::PluginVersionSummary answer;
  answer.browser_name = summary.browser_name;
  answer.short_browser_name = summary.short_browser_name;
  answer.third_name = summary.third_name;
  answer.statistics_name = summary.statistics_name;
  answer.icon_id_16 = summary.icon_id_16;
  answer.icon_id_32 = summary.icon_id_32;
  answer.mobile = summary.mobile;
  reply_record(message, answer);
}

bool plugin_host::create_browser(const qvengine::create_browser_record& request, data_access& data) {
  if (data->browsers.count(request.browser_id)) return false;
  auto browser = std::make_shared<PluginBrowser>();
  browser->host = this;
  browser->id = request.browser_id;
  browser->listener = std::make_shared<PlugRunListener>(*browser);
  std::shared_ptr<input_window_ops> inputOps = make_input_window_ops(hasDisplay_);
  browser->hookListener =
      std::make_shared<PlugRunHookListener>(data->hookClick, browser, data->mobile, inputOps);
  browser->guiView = static_cast<std::uint32_t>(request.gui_view_window);
  browser->api = data->api;
  browser->state = state_created;
  // The embedder plugs into the engine's socket; without a display the
  // plugin gets no widget.
  if (hasDisplay_)
    browser->embedder = make_embedder(static_cast<std::uint32_t>(request.embedding_window), request.width,
                                      request.height);
  inputOps->watch_input(browser->embedder);
  register_embedder(*browser, hook_);
  data->browsers.emplace(browser->id, browser);
  PlugRunListener* listener = browser->listener.get();
  if (data->api.CreateBrowser(browser->embedder, {request.x, request.y, request.width, request.height},
                              listener, listener))
    return true;
  // A browser the plugin did not make would stay in its first state and
  // keep the host from draining at shut-down: it goes at once.
  data->browsers.erase(browser->id);
  release_embedder(*browser, hook_);
  return false;
}

void plugin_host::destroy_browser(int id, const tools::ipc::responder& reply, data_access& data) {
  browser_ptr browser = find_browser(data, id);
  if (!browser) {
    if (reply) reply.respond(tools::ipc::omessage());
    return;
  }
  if (reply) browser->destroyReplies.push_back(reply);
  park_embedder(*browser, hook_);
  data->waiting.push_back(browser);
  data->browsers.erase(id);
}

void plugin_host::reposition_browser(PluginBrowser& browser, plugin_api::browser_rect rect, bool relative,
                                     bool force) {
  std::lock_guard<std::mutex> geometry(browser.geometryLock);
  bool sizeChanged, originChanged;
  if (relative) {
    sizeChanged = rect.width != 0 || rect.height != 0;
    originChanged = rect.x != 0 || rect.y != 0;
    browser.x += rect.x;
    browser.y += rect.y;
    browser.width += rect.width;
    browser.height += rect.height;
  } else {
    sizeChanged = rect.width != browser.width || rect.height != browser.height;
    originChanged = rect.x != browser.x || rect.y != browser.y;
    browser.x = rect.x;
    browser.y = rect.y;
    browser.width = rect.width;
    browser.height = rect.height;
  }
  if (!sizeChanged && !originChanged && !force) return;
  browser.api.SetPositionAndSize(
      browser.handle, {browser.x + browser.baseX, browser.y + browser.baseY, browser.width, browser.height},
      0);
}

void plugin_host::query_get(const imessage& message, data_access& data) {
  const auto r = read<qvengine::query_get_request>(message);
  qvengine::query_get_reply answer;
  answer.value.type = r.type;
  const plugin_api::PluginApi& api = data->api;
  bool ok = false;
  if (data->loaded) {
    switch (r.type) {
      case qvengine::query_value_type::bool_value:
        if (api.QGetBool) answer.value.bool_value = api.QGetBool(r.key, &ok);
        break;
      case qvengine::query_value_type::int_value:
        if (api.QGetInt) answer.value.int_value = api.QGetInt(r.key, &ok);
        break;
      case qvengine::query_value_type::float_value:
        if (api.QGetFloat) answer.value.float_value = api.QGetFloat(r.key, &ok);
        break;
      case qvengine::query_value_type::string_value:
        if (api.QGetString) answer.value.string_value = api.QGetString(r.key, &ok);
        break;
      default:
        break;
    }
  }
  answer.found = ok;
  reply(message, qvengine::make_query_get_reply(answer));
}

void plugin_host::query_set(const imessage& message, data_access& data) {
  const auto r = read<qvengine::query_set_request>(message);
  const plugin_api::PluginApi& api = data->api;
  bool ok = false;
  if (data->loaded) {
    switch (r.value.type) {
      case qvengine::query_value_type::bool_value:
        if (api.QSetBool) api.QSetBool(r.key, r.value.bool_value, &ok);
        break;
      case qvengine::query_value_type::int_value:
        if (api.QSetInt) api.QSetInt(r.key, r.value.int_value, &ok);
        break;
      case qvengine::query_value_type::float_value:
        if (api.QSetFloat) api.QSetFloat(r.key, r.value.float_value, &ok);
        break;
      case qvengine::query_value_type::string_value:
        if (api.QSetString) api.QSetString(r.key, r.value.string_value, &ok);
        break;
      default:
        break;
    }
  }
  qvengine::ok_reply answer;
  answer.ok = ok;
  reply_record(message, answer);
}

void plugin_host::test_command(const imessage& in, data_access& data) {
  tools::module_wstring command;
  in.read_wstring(command);
  if (command == u"crash") {
    tools::module_wstring mode;
    in.read_wstring(mode);
    const auto seconds = in.read<std::int32_t>();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (mode == u"deadlock") {
      // Blocks on a lock this thread already holds, for the given time.
      std::timed_mutex held;
      held.lock();
      while (!held.try_lock_until(until) && std::chrono::steady_clock::now() < until) {
      }
      held.unlock();
    } else if (mode == u"livelock") {
      while (std::chrono::steady_clock::now() < until) {
      }
    } else if (mode == u"error") {
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      std::abort();
    }
  } else if (command == u"spam_console") {
    tools::module_wstring mode;
    in.read_wstring(mode);
    const auto count = in.read<std::int32_t>();
    const bool threaded = in.read<bool>();
    spam_console(std::u16string(mode.begin(), mode.end()), count, threaded);
  } else if (command == u"focus") {
    const auto id = in.read<std::int32_t>();
    const bool focus = in.read<bool>();
    browser_ptr b = find_browser(data, id);
    if (b && data->api.EnableBrowserFocus) data->api.EnableBrowserFocus(b->handle, focus);
  } else if (command == u"focus_window") {
    // A stand-in for a host window that holds the focus (u8 1), or none.
    set_focus_stand_in(in.read<bool>());
    reply(in, tools::ipc::omessage());
  } else if (command == u"input") {
    input_test_command(in, find_browser(data, in.read<std::int32_t>()));
  }
}

void plugin_host::spam_console(const std::u16string& mode, int count, bool threaded) {
  auto work = [this, mode, count] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(count);
    for (int sent = 0;; ++sent) {
      if (mode == u"time" ? std::chrono::steady_clock::now() >= until : sent >= count) break;
      auto data = data_.access();
      if (data->browsers.empty()) break;
      data->browsers.begin()->second->listener->OnConsoleMessage(u"spam message......");
    }
  };
  if (mode != u"time" && mode != u"amount") return;
  if (threaded) {
    std::thread(work).detach();
  } else {
    work();
  }
}

}  // namespace pluginhost
