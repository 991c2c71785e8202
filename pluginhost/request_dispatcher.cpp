/*
 * Serves the engine's requests to the host: dispatch reads the kind, decodes the matching record
 * and calls the host, the browser collection, the test commands or the plugin's own entry points.
 * Browser requests name the engine's id, which is looked up in the plugin data and exchanged for
 * the plugin's handle. Answers take one of two ways: at once through reply, or later through a
 * sink or responder handed on to whoever finishes the work. The plugin data is obtained once and
 * passed on to the helpers.
 */
#include "pluginhost/request_dispatcher.h"

#include <mutex>

#include "pluginhost/answer_sinks.h"
#include "pluginhost/host_browsers.h"
#include "pluginhost/host_test_commands.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/plugrun_hook_listener.h"

namespace pluginhost {

using tools::ipc::imessage;
namespace request = qvengine::plugin_request;

namespace {

// A message without a responder expects no answer, so callers can reply without checking first.
void reply(const imessage& message, const tools::ipc::omessage& payload) {
  if (message.get_responder()) message.get_responder().respond(payload);
}

template <class Record>
void reply_record(const imessage& message, const Record& record) {
  reply(message, qvengine::make_reply(record));
}

// Reading moves through the message, so the record's fields are taken from where the previous read
// ended. dispatch has to read the kind first, and each record may be read only once.
template <class Record>
Record read(const imessage& in) {
  Record record;
  qvengine::read_fields(in, record);
  return record;
}

}  // namespace

request_dispatcher::request_dispatcher(plugin_host& host, host_browsers& browsers, host_test_commands& tests)
    : host_(host), browsers_(browsers), tests_(tests) {}

void request_dispatcher::dispatch(const tools::ipc::imessage& message) {
  const std::int32_t kind = message.read<std::int32_t>();
  auto data = host_.plugin_data();

  switch (kind) {
    // The request brings no page script, so one left from earlier settings is cleared instead of
    // staying beside the new values.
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
      version_summary(message, *data);
      return;
    // The path, parameters and folder have to be in the plugin data before host_.load_plugin runs,
    // since the call itself is given only the place for the error text. The reply goes out on
    // success and on failure alike.
    case request::load_plugin: {
      const auto r = read<qvengine::load_plugin_record>(message);
      data->pluginPath = r.plugin_path;
      data->initParameters = r.init_parameters;
      data->pluginFolder = r.plugin_folder;
      data->guiThreadId = static_cast<std::uint32_t>(r.gui_thread_id);
      qvengine::load_plugin_reply answer;
      answer.ok = host_.load_plugin(answer.error_text);
      reply(message, qvengine::make_load_plugin_reply(answer));
      return;
    }
    case request::shutdown:
      host_.shutdown();
      return;
    case request::create_browser: {
      const auto r = read<qvengine::create_browser_record>(message);
      qvengine::ok_reply answer;
      // The tests run from left to right, so no creation is attempted while the host is quitting
      // or without a loaded plugin. In those cases the engine still gets its reply, with ok false.
      answer.ok = !host_.quitting() && data->loaded && browsers_.create(r, *data);
      reply_record(message, answer);
      return;
    }
    case request::destroy_browser: {
      const auto r = read<qvengine::destroy_browser_request>(message);
      // No reply is made here: the responder goes along with the call.
      browsers_.destroy(r.browser_id, message.get_responder(), *data);
      return;
    }
    case request::load_uri: {
      const auto r = read<qvengine::load_uri_request>(message);
      // An id that find does not know is passed over without a sign, as in the other browser
      // commands that have no reply.
      if (browser_ptr b = host_browsers::find(*data, r.browser_id))
        data->api.LoadUri(b->handle, r.url.c_str());
      return;
    }
    case request::set_position_and_size: {
      const auto r = read<qvengine::set_position_and_size_request>(message);
      if (browser_ptr b = host_browsers::find(*data, r.browser_id)) {
        host_browsers::reposition(*b, {r.x, r.y, r.width, r.height}, false, false);
      }
      return;
    }
    case request::force_repaint: {
      const auto r = read<qvengine::force_repaint_request>(message);
      if (browser_ptr b = host_browsers::find(*data, r.browser_id)) data->api.Redraw(b->handle);
      // Sent even when the browser was not found, so that a caller waiting for the repaint is
      // released.
      reply(message, tools::ipc::omessage());
      return;
    }
    case request::run_javascript: {
      const auto r = read<qvengine::run_javascript_request>(message);
      browser_ptr b = host_browsers::find(*data, r.browser_id);
      if (!b) return;
      plugin_api::ScriptResultCallback callback;
      // Without a responder nobody wants the result, and the plugin gets an empty callback.
      // Otherwise the sink's state is registered with the browser before the script starts,
      // because the plugin may answer while RunJavaScript is still running.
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
      if (browser_ptr b = host_browsers::find(*data, r.browser_id)) data->api.Reload(b->handle, r.flag);
      return;
    }
    case request::stop: {
      const auto r = read<qvengine::stop_request>(message);
      if (browser_ptr b = host_browsers::find(*data, r.browser_id)) data->api.Stop(b->handle);
      return;
    }
    case request::set_zoom_level: {
      const auto r = read<qvengine::set_zoom_level_request>(message);
      if (browser_ptr b = host_browsers::find(*data, r.browser_id)) data->api.SetZoomLevel(b->handle, r.zoom);
      return;
    }
    case request::clipboard_action: {
      const auto r = read<qvengine::clipboard_action_request>(message);
      if (browser_ptr b = host_browsers::find(*data, r.browser_id))
        data->api.ClipboardAction(b->handle, r.command);
      return;
    }
    case request::query_get:
      query_get(message, *data);
      return;
    case request::query_set:
      query_set(message, *data);
      return;
    case request::query_page_size: {
      const auto r = read<qvengine::query_page_size_request>(message);
      // A plugin without this entry gets a default-constructed page size sent on its behalf at
      // once. With the entry, the answer comes through the sink, which is registered with the
      // browser before the plugin is called.
      if (!data->api.QueryPageSize) {
        reply_record(message, qvengine::page_size_reply());
        return;
      }
      browser_ptr b = host_browsers::find(*data, r.browser_id);
      if (!b) return;
      page_size_sink_impl* sink = page_size_sink_impl::make(message.get_responder());
      b->owe_answer(sink->state());
      plugin_api::PageSizeCallback callback(sink);
      data->api.QueryPageSize(b->handle, &callback);
      return;
    }
    case request::set_document_size_limits: {
      const auto r = read<qvengine::set_document_size_limits_request>(message);
      if (browser_ptr b = host_browsers::find(*data, r.browser_id)) {
        // The listener's pan_step reads these limits under the same lock, possibly on another
        // thread. Nothing moves here: new limits take effect at the next pan step, and 0 goes back
        // to the browser's own width or height.
        std::lock_guard<std::mutex> geometry(b->geometryLock);
        b->docLimitWidth = r.first;
        b->docLimitHeight = r.second;
      }
      return;
    }
    case request::set_base_browser_offset: {
      const auto r = read<qvengine::set_base_browser_offset_request>(message);
      if (browser_ptr b = host_browsers::find(*data, r.browser_id)) {
        {
          // The inner block gives the lock up before reposition is called, as a std::mutex must
          // not be locked again by the thread that holds it.
          std::lock_guard<std::mutex> geometry(b->geometryLock);
          b->baseX = r.first;
          b->baseY = r.second;
        }
        host_browsers::reposition(*b, {0, 0, 0, 0}, true, true);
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
      browser_ptr b = host_browsers::find(*data, r.browser_id);
      // The browser may exist without a hook listener, and the request then has no effect.
      if (b && b->hookListener) b->hookListener->set_2d_scrolling_state(r.on);
      return;
    }
    case request::ping:
      reply(message, tools::ipc::omessage());
      return;
    case request::test_command:
      tests_.run(message, *data);
      return;
    default:
      return;  // kinds the host does not serve, and unknown kinds
  }
}

// Besides answering, this stores mobile and hookClick in the plugin data. A hook listener takes
// both when it is constructed, so a later summary does not change browsers that already have one.
// Without a loaded plugin the names stay INVALID and the stored values are left alone.
void request_dispatcher::version_summary(const tools::ipc::imessage& message, PluginData& data) {
  plugin_api::PluginVersionSummary summary;
  summary.browser_name = u"INVALID";
  summary.short_browser_name = u"INVALID";
  summary.third_name = u"INVALID";
  if (data.loaded) {
    data.api.LoadPluginVersionSummary(&summary);
    data.mobile = summary.mobile;
    // Clicks are hooked unless the plugin says otherwise. An answer of false with ok set turns
    // hookClick off; an answer with ok still false is ignored and leaves it true.
    data.hookClick = true;
    if (data.api.QGetBool) {
      bool ok = false;
      bool value = data.api.QGetBool(qvengine::plugin_query_key::hook_click, &ok);
      if (ok) data.hookClick = value;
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

// ok starts false and only a getter can set it. A plugin that is not loaded, a missing getter, an
// unknown type and a key the getter does not accept therefore all end in the same reply, with
// found false and the requested type repeated.
void request_dispatcher::query_get(const imessage& message, PluginData& data) {
  const auto r = read<qvengine::query_get_request>(message);
  qvengine::query_get_reply answer;
  answer.value.type = r.type;
  const plugin_api::PluginApi& api = data.api;
  bool ok = false;
  if (data.loaded) {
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

// The type inside the value picks the setter. As in query_get, ok stays false unless a setter was
// called and reported success, and the reply is sent in either case.
void request_dispatcher::query_set(const imessage& message, PluginData& data) {
  const auto r = read<qvengine::query_set_request>(message);
  const plugin_api::PluginApi& api = data.api;
  bool ok = false;
  if (data.loaded) {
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

}  // namespace pluginhost
