#pragma once

// The records of the message catalogue: one struct per request, event and
// reply, with its fields in wire order, and their reading and writing on the
// message layer's outgoing and incoming messages.
//
//   qvengine::load_uri_request request;
//   request.browser_id = 3;
//   request.url = u"http://example.test/";
//   channel.send(qvengine::make_message(request));       // kind 11, id, url
//
//   // The reader of the other side:
//   const std::int32_t kind = message.read<std::int32_t>();
//   if (kind == qvengine::load_uri_request::kind) {
//     qvengine::load_uri_request request;
//     qvengine::read_fields(message, request);
//     load(request.browser_id, request.url);
//   }
//
// A record with a kind starts a conversation: make_message writes its kind
// and then its fields. A reply record has no kind: make_reply writes only its
// fields, and its reader starts at offset 0.
//
// Encodings (all little-endian, no padding): std::int32_t -> i32,
// std::uint32_t -> u32, float -> f32 (IEEE 754 single), bool -> u8 (writers
// write 0 or 1, readers take any non-zero byte as true),
// tools::module_wstring -> z (UTF-16 units, then one 0 unit),
// tools::module_string -> narrow z (the bytes unchanged, then one 0 byte).
// A window handle travels as an i32: an X11 window id.
//
// Short and malformed payloads follow the message layer's rule
// (tools/ipc/imessage.h): nothing is read past the payload's end; a
// fixed-width field that is not there whole reads as 0 (false for a bool)
// and marks the message truncated, and so does every fixed-width field after
// it; a text ends at its 0 unit or at the end of the payload, so a missing
// text reads empty. A short message is handled with the missing fields taken
// as 0 and empty; read_fields says whether every fixed-width field was there.
// Bytes after the last field are ignored. A text never contains a 0 unit:
// writers stop a text at its first one.
//
// Three kinds need more than a fixed field list: the value of requests query_get and
// 20 and their reply is read in the type the request names (query_value),
// the error text of the reply of request load_plugin is present only when ok is 0,
// and the error text of the reply of request run_javascript only when the statement failed.

#include <cstdint>

#include "engine/catalogue/application_settings.h"
#include "engine/catalogue/plugin_catalogue.h"
#include "tools/ipc/imessage.h"
#include "tools/ipc/omessage.h"
#include "tools/module_string.h"

namespace qvengine {

// A window handle on the wire: an X11 window id, 32 bits.
using wire_window = std::int32_t;

// ---------------------------------------------------------------------------
// Requests of the engine library.

// set_application_settings: the first eight fields of ApplicationSettings (page_script is never
// sent). Plain.
struct application_settings_request {
  static constexpr std::int32_t kind = plugin_request::set_application_settings;
  ApplicationSettings settings;
  template <class V>
  void fields(V& v) {
    v(settings.install_folder);
    v(settings.plugins_folder);
    v(settings.temp_folder);
    v(settings.user_folder);
    v(settings.data_folder);
    v(settings.localisation_file);
    v(settings.language);
    v(settings.flag);
  }
};

// load_plugin: request; reply load_plugin_reply.
struct load_plugin_record {
  static constexpr std::int32_t kind = plugin_request::load_plugin;
  tools::module_wstring plugin_path;
  tools::module_string init_parameters;
  // Read and ignored by the host.
  tools::module_wstring plugin_name;
  tools::module_wstring plugin_folder;
  std::int32_t gui_thread_id = 0;
  template <class V>
  void fields(V& v) {
    v(plugin_path);
    v(init_parameters);
    v(plugin_name);
    v(plugin_folder);
    v(gui_thread_id);
  }
};

// create_browser: request; reply ok_reply (the plugin's result of creating the browser).
struct create_browser_record {
  static constexpr std::int32_t kind = plugin_request::create_browser;
  std::int32_t browser_id = 0;
  wire_window embedding_window = 0;
  wire_window gui_view_window = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(embedding_window);
    v(gui_view_window);
    v(x);
    v(y);
    v(width);
    v(height);
  }
};

// Requests destroy_browser, force_repaint, stop and query_page_size and event browser_destroyed: only
// the browser id. 10, 13 and 21 are requests (replies: empty, empty, page_size_reply); 16 and the
// event are plain.
template <std::int32_t Kind>
struct browser_id_message {
  static constexpr std::int32_t kind = Kind;
  std::int32_t browser_id = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
  }
};
using destroy_browser_request = browser_id_message<plugin_request::destroy_browser>;
using force_repaint_request = browser_id_message<plugin_request::force_repaint>;
using stop_request = browser_id_message<plugin_request::stop>;
using query_page_size_request = browser_id_message<plugin_request::query_page_size>;

// load_uri: plain.
struct load_uri_request {
  static constexpr std::int32_t kind = plugin_request::load_uri;
  std::int32_t browser_id = 0;
  tools::module_wstring url;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(url);
  }
};

// set_position_and_size: plain. The rectangle is relative to the embedding window.
struct set_position_and_size_request {
  static constexpr std::int32_t kind = plugin_request::set_position_and_size;
  std::int32_t browser_id = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool repaint = false;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(x);
    v(y);
    v(width);
    v(height);
    v(repaint);
  }
};

// run_javascript: plain, or a request whose reply is script_result_reply.
struct run_javascript_request {
  static constexpr std::int32_t kind = plugin_request::run_javascript;
  std::int32_t browser_id = 0;
  tools::module_wstring script;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(script);
  }
};

// refresh: plain; the flag goes to the plugin's reload.
struct refresh_request {
  static constexpr std::int32_t kind = plugin_request::refresh;
  std::int32_t browser_id = 0;
  bool flag = false;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(flag);
  }
};

// set_zoom_level: plain.
struct set_zoom_level_request {
  static constexpr std::int32_t kind = plugin_request::set_zoom_level;
  std::int32_t browser_id = 0;
  float zoom = 0.0f;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(zoom);
  }
};

// clipboard_action: plain; command 0 copy, 1 paste, 2 cut.
struct clipboard_action_request {
  static constexpr std::int32_t kind = plugin_request::clipboard_action;
  std::int32_t browser_id = 0;
  std::int32_t command = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(command);
  }
};

// Requests set_document_size_limits and set_base_browser_offset and event pan_origin: a browser id and two
// numbers.
template <std::int32_t Kind>
struct browser_pair_message {
  static constexpr std::int32_t kind = Kind;
  std::int32_t browser_id = 0;
  std::int32_t first = 0;
  std::int32_t second = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(first);
    v(second);
  }
};
// set_document_size_limits: plain; first is the width limit, second the height limit.
using set_document_size_limits_request = browser_pair_message<plugin_request::set_document_size_limits>;
// set_base_browser_offset: plain; first is x, second y.
using set_base_browser_offset_request = browser_pair_message<plugin_request::set_base_browser_offset>;

// set_2d_scrolling_state: plain.
struct set_2d_scrolling_state_request {
  static constexpr std::int32_t kind = plugin_request::set_2d_scrolling_state;
  std::int32_t browser_id = 0;
  bool on = false;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(on);
  }
};

// test_command: plain. Commands may carry further fields, which the host reads
// itself after the command text.
struct test_command_request {
  static constexpr std::int32_t kind = plugin_request::test_command;
  tools::module_wstring command;
  template <class V>
  void fields(V& v) {
    v(command);
  }
};

// Messages that are only their kind: requests get_version_summary, shutdown, global_lose_focus and ping,
// events host_started and 2.
template <std::int32_t Kind>
struct kind_only_message {
  static constexpr std::int32_t kind = Kind;
  template <class V>
  void fields(V&) {}
};
using get_version_summary_request = kind_only_message<plugin_request::get_version_summary>;
using shutdown_request = kind_only_message<plugin_request::shutdown>;
using global_lose_focus_request = kind_only_message<plugin_request::global_lose_focus>;
using ping_request = kind_only_message<plugin_request::ping>;
using host_started_event = kind_only_message<plugin_event::host_started>;
using host_exiting_event = kind_only_message<plugin_event::host_exiting>;

// The value of a query, in the type its request names.
struct query_value {
  std::int32_t type = 0;  // query_value_type::E
  bool bool_value = false;
  std::int32_t int_value = 0;
  float float_value = 0.0f;
  tools::module_wstring string_value;
};

// Writes the value in its type; writes nothing for any other type.
void write_query_value(tools::ipc::omessage& out, const query_value& value);
// Reads a value of value.type; reads nothing for any other type.
void read_query_value(const tools::ipc::imessage& in, query_value& value);

// query_get: request, waited for at most 10 s; reply query_get_reply.
struct query_get_request {
  static constexpr std::int32_t kind = plugin_request::query_get;
  std::uint32_t key = 0;
  std::int32_t type = 0;  // query_value_type::E
  template <class V>
  void fields(V& v) {
    v(key);
    v(type);
  }
};

// query_set: request, waited for at most 10 s; reply ok_reply. The value follows the
// type (absent for a type outside 1 to 4).
struct query_set_request {
  static constexpr std::int32_t kind = plugin_request::query_set;
  std::uint32_t key = 0;
  query_value value;
  template <class V>
  void fields(V& v) {
    v(key);
    v(value);
  }
};

// ---------------------------------------------------------------------------
// Events of a host.

// browser_ready: window is the browser's window handle.
struct browser_ready_event {
  static constexpr std::int32_t kind = plugin_event::browser_ready;
  std::int32_t browser_id = 0;
  wire_window window = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(window);
  }
};

using browser_destroyed_event = browser_id_message<plugin_event::browser_destroyed>;

// Events navigate and document_complete end with the plugin's number of the
// load they belong to (plugin_listener.h), added after the fields the
// events first had: a reader that knows only those ignores it, and a host
// or plugin that numbers no loads sends 0 (a host that never wrote the
// field leaves it out, and it reads 0, the message marked truncated).

// navigate: text is the url.
struct navigate_event {
  static constexpr std::int32_t kind = plugin_event::navigate;
  std::int32_t browser_id = 0;
  tools::module_wstring text;
  std::uint32_t load = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(text);
    v(load);
  }
};

struct document_complete_event {
  static constexpr std::int32_t kind = plugin_event::document_complete;
  std::int32_t browser_id = 0;
  std::uint32_t load = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(load);
  }
};

// console_message: a browser id and the console line.
template <std::int32_t Kind>
struct browser_text_event {
  static constexpr std::int32_t kind = Kind;
  std::int32_t browser_id = 0;
  tools::module_wstring text;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(text);
  }
};
using console_message_event = browser_text_event<plugin_event::console_message>;

// mouse_wheel: negative notches: the wheel turned towards the user.
struct mouse_wheel_event {
  static constexpr std::int32_t kind = plugin_event::mouse_wheel;
  std::int32_t browser_id = 0;
  std::int32_t notches = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(notches);
  }
};

// pan_origin: sent as a request; first is x, second y. The engine answers with an
// empty reply after its listener ran.
using pan_origin_event = browser_pair_message<plugin_event::pan_origin>;

// key: the flags are those of the input hook, passed through unchanged.
struct key_event {
  static constexpr std::int32_t kind = plugin_event::key;
  std::int32_t browser_id = 0;
  std::uint32_t virtual_key = 0;
  std::uint32_t flags = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(virtual_key);
    v(flags);
  }
};

// mouse_button: button 0 left, 1 right, 2 middle; action 0 down, 1 up.
struct mouse_button_event {
  static constexpr std::int32_t kind = plugin_event::mouse_button;
  std::int32_t browser_id = 0;
  std::int32_t button = 0;
  std::int32_t action = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
    v(button);
    v(action);
    v(x);
    v(y);
  }
};

// ---------------------------------------------------------------------------
// Replies (no kind; fields from offset 0).

// Reply of request get_version_summary.
struct PluginVersionSummary {
  tools::module_wstring browser_name;
  tools::module_wstring short_browser_name;
  // Kept by the engine without being used.
  tools::module_wstring third_name;
  tools::module_wstring statistics_name;
  std::int32_t icon_id_16 = 0;
  std::int32_t icon_id_32 = 0;
  bool mobile = false;
  template <class V>
  void fields(V& v) {
    v(browser_name);
    v(short_browser_name);
    v(third_name);
    v(statistics_name);
    v(icon_id_16);
    v(icon_id_32);
    v(mobile);
  }
};

// Reply of request load_plugin: the error text follows only when ok is false.
struct load_plugin_reply {
  bool ok = false;
  tools::module_wstring error_text;
};
tools::ipc::omessage make_load_plugin_reply(const load_plugin_reply& reply);
// False when the payload was shorter than the reply's fields.
bool read_load_plugin_reply(const tools::ipc::imessage& in, load_plugin_reply& reply);

// Replies of requests create_browser and query_set.
struct ok_reply {
  bool ok = false;
  template <class V>
  void fields(V& v) {
    v(ok);
  }
};

// Reply of request run_javascript sent as a request: the result; when the
// statement threw or did not parse, the empty result followed by the
// error's message. A reader that takes only the result (an older one)
// sees the empty text, as for a statement that answered nothing; the
// message is told apart by being there at all (bytes after the result),
// so an empty message still marks a failure.
struct script_result_reply {
  tools::module_wstring result;
  bool failed = false;
  tools::module_wstring error_text;
};
tools::ipc::omessage make_script_result_reply(const script_result_reply& reply);
// Never short: a missing result reads empty and a missing message means
// the statement did not fail.
void read_script_result_reply(const tools::ipc::imessage& in, script_result_reply& reply);

// Reply of request query_get: the value follows only when found is true, in the type
// the request asked for (value.type, set by the reader's caller).
struct query_get_reply {
  bool found = false;
  query_value value;
};
tools::ipc::omessage make_query_get_reply(const query_get_reply& reply);
// reply.value.type must hold the asked type before the call. False when the
// payload was shorter than the reply's fields.
bool read_query_get_reply(const tools::ipc::imessage& in, query_get_reply& reply);

// Reply of request query_page_size; 0 and 0 when the plugin cannot tell.
struct page_size_reply {
  std::int32_t width = 0;
  std::int32_t height = 0;
  template <class V>
  void fields(V& v) {
    v(width);
    v(height);
  }
};

// ---------------------------------------------------------------------------
// Payload helpers and the generic writing and reading of the records above.

// Appends the text's UTF-16 units and one 0 unit.
inline void omessage_append_wstring(tools::ipc::omessage& out, const tools::module_wstring& text) {
  out.append_wstring(text);
}
// Appends the bytes and one 0 byte.
inline void omessage_append_string(tools::ipc::omessage& out, const tools::module_string& bytes) {
  out.append_string(bytes);
}
// Appends units to text until a 0 unit has been consumed or the payload
// ends; the 0 unit is not appended.
inline void imessage_read_wstring(const tools::ipc::imessage& in, tools::module_wstring& text) {
  in.read_wstring(text);
}

namespace detail {

struct field_writer {
  tools::ipc::omessage& out;
  void operator()(std::int32_t v) { out.append<std::int32_t>(v); }
  void operator()(std::uint32_t v) { out.append<std::uint32_t>(v); }
  void operator()(bool v) { out.append<bool>(v); }
  void operator()(float v) { out.append<float>(v); }
  void operator()(const tools::module_wstring& v) { out.append_wstring(v); }
  void operator()(const tools::module_string& v) { out.append_string(v); }
  void operator()(const query_value& v) {
    out.append<std::int32_t>(v.type);
    write_query_value(out, v);
  }
};

struct field_reader {
  const tools::ipc::imessage& in;
  void operator()(std::int32_t& v) { v = in.read<std::int32_t>(); }
  void operator()(std::uint32_t& v) { v = in.read<std::uint32_t>(); }
  void operator()(bool& v) { v = in.read<bool>(); }
  void operator()(float& v) { v = in.read<float>(); }
  void operator()(tools::module_wstring& v) {
    // Read into a string of its own, then taken over: the same result as
    // clearing v and appending, without a clear() of a string the
    // optimiser cannot see initialised.
    tools::module_wstring read;
    in.read_wstring(read);
    v.swap(read);
  }
  void operator()(tools::module_string& v) {
    v.clear();
    in.read_string(v);
  }
  void operator()(query_value& v) {
    v.type = in.read<std::int32_t>();
    read_query_value(in, v);
  }
};

}  // namespace detail

// Appends the record's fields (not its kind).
template <class Record>
void write_fields(tools::ipc::omessage& out, const Record& record) {
  detail::field_writer writer{out};
  // One field list serves reading and writing; the writer only reads the
  // fields it is given.
  const_cast<Record&>(record).fields(writer);
}

// Reads the record's fields from the message's cursor. Missing fields read
// as 0 and empty; the result is false when the payload was too short for a
// fixed-width field (the message is truncated).
template <class Record>
bool read_fields(const tools::ipc::imessage& in, Record& record) {
  detail::field_reader reader{in};
  record.fields(reader);
  return !in.truncated();
}

// A new message that starts a conversation: kind, then fields.
template <class Record>
tools::ipc::omessage make_message(const Record& record) {
  tools::ipc::omessage message;
  message.append<std::int32_t>(Record::kind);
  write_fields(message, record);
  return message;
}

// A new reply: its fields only.
template <class Record>
tools::ipc::omessage make_reply(const Record& record) {
  tools::ipc::omessage message;
  write_fields(message, record);
  return message;
}

// Request set_application_settings from the engine's settings: the seven texts and the flag.
inline tools::ipc::omessage write_application_settings(const ApplicationSettings& settings) {
  application_settings_request request;
  request.settings = settings;
  request.settings.page_script.clear();
  return make_message(request);
}

}  // namespace qvengine
