#pragma once

// The records of the message catalogue: one struct per request, event and
// reply, with its fields in wire order.
//
//   qvengine::load_uri_request request;
//   request.browser_id = 3;
//   request.url = u"http://example.test/";
//   tools::module_string payload = qvengine::encode_message(request);   // kind 11, id, url
//
//   qvengine::load_uri_request back;
//   std::int32_t kind;
//   qvengine::payload_reader in(payload.data(), payload.size());
//   if (in.i32(kind) && kind == back.kind && qvengine::read_fields(in, back)) use(back);
//
// A record with a kind starts a conversation: encode_message writes its kind
// and then its fields. A reply record has no kind: encode_reply writes only
// its fields. read_fields reads the fields after the kind (or from offset 0
// for a reply) and returns false when the payload is too short for them
// (payload_codec.h); such a message is ignored.
//
// Field types map to the wire as std::int32_t -> i32, std::uint32_t -> u32,
// bool -> u8, float -> f32, tools::module_wstring -> z,
// tools::module_string -> narrow z.
//
// Two kinds need more than a fixed field list: the value of requests 19 and
// 20 and their reply is read in the type the request names (query_value),
// and the error text of the reply of request 6 is present only when ok is 0.

#include <cstdint>

#include "engine/catalogue/application_settings.h"
#include "engine/catalogue/payload_codec.h"
#include "engine/catalogue/plugin_catalogue.h"
#include "tools/module_string.h"

namespace qvengine {

// A window handle on the wire: an X11 window id, 32 bits.
using wire_window = std::int32_t;

// ---------------------------------------------------------------------------
// Requests of the engine library.

// 3: the first eight fields of ApplicationSettings (page_script is never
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

// 6. Request; reply load_plugin_reply.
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

// 9. Request; reply ok_reply (the plugin's result of creating the browser).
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

// Requests 10, 13, 16 and 21: only the browser id. 10, 13 and 21 are
// requests (replies: empty, empty, page_size_reply), 16 is plain.
template <std::int32_t Kind>
struct browser_id_request {
  static constexpr std::int32_t kind = Kind;
  std::int32_t browser_id = 0;
  template <class V>
  void fields(V& v) {
    v(browser_id);
  }
};
using destroy_browser_request = browser_id_request<plugin_request::destroy_browser>;
using force_repaint_request = browser_id_request<plugin_request::force_repaint>;
using stop_request = browser_id_request<plugin_request::stop>;
using query_page_size_request = browser_id_request<plugin_request::query_page_size>;

// 11. Plain.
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

// 12. Plain. The rectangle is relative to the embedding window.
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

// 14. Plain, or a request whose reply is script_result_reply.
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

// 15. Plain; the flag goes to the plugin's reload.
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

// 17. Plain.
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

// 18. Plain; command 0 copy, 1 paste, 2 cut.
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

// Requests 22 and 23 and event 2002: a browser id and two numbers.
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
// 22. Plain; first is the width limit, second the height limit.
using set_document_size_limits_request = browser_pair_message<plugin_request::set_document_size_limits>;
// 23. Plain; first is x, second y.
using set_base_browser_offset_request = browser_pair_message<plugin_request::set_base_browser_offset>;

// 3001. Plain.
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

// 4002. Plain. Commands may carry further fields, which the host reads
// itself after the command text.
struct test_command_request {
  static constexpr std::int32_t kind = plugin_request::test_command;
  tools::module_wstring command;
  template <class V>
  void fields(V& v) {
    v(command);
  }
};

// Messages that are only their kind: requests 4, 7, 24 and 4001, events 1
// and 2.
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
void write_query_value(payload_writer& out, const query_value& value);
// Reads a value of value.type; true without reading for any other type.
bool read_query_value(payload_reader& in, query_value& value);

// 19. Request, waited for at most 10 s; reply query_get_reply.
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

// 20. Request, waited for at most 10 s; reply ok_reply. The value follows the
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

// 1001. window is the browser's window handle.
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

using browser_destroyed_event = browser_id_request<plugin_event::browser_destroyed>;
using document_complete_event = browser_id_request<plugin_event::document_complete>;

// Events 1003 and 1006: a browser id and a text (the url, the console line).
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
using navigate_event = browser_text_event<plugin_event::navigate>;
using console_message_event = browser_text_event<plugin_event::console_message>;

// 2001. Negative notches: the wheel turned towards the user.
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

// 2002. Sent as a request; first is x, second y. The engine answers with an
// empty reply after its listener ran.
using pan_origin_event = browser_pair_message<plugin_event::pan_origin>;

// 2003. The flags are those of the input hook, passed through unchanged.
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

// 2005. button 0 left, 1 right, 2 middle; action 0 down, 1 up.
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

// Reply of request 4.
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

// Reply of request 6: the error text follows only when ok is false.
struct load_plugin_reply {
  bool ok = false;
  tools::module_wstring error_text;
};
void write_load_plugin_reply(payload_writer& out, const load_plugin_reply& reply);
bool read_load_plugin_reply(payload_reader& in, load_plugin_reply& reply);

// Replies of requests 9 and 20.
struct ok_reply {
  bool ok = false;
  template <class V>
  void fields(V& v) {
    v(ok);
  }
};

// Reply of request 14 sent as a request.
struct script_result_reply {
  tools::module_wstring result;
  template <class V>
  void fields(V& v) {
    v(result);
  }
};

// Reply of request 19: the value follows only when found is true, in the type
// the request asked for (value.type, set by the reader's caller).
struct query_get_reply {
  bool found = false;
  query_value value;
};
void write_query_get_reply(payload_writer& out, const query_get_reply& reply);
// reply.value.type must hold the asked type before the call.
bool read_query_get_reply(payload_reader& in, query_get_reply& reply);

// Reply of request 21; 0 and 0 when the plugin cannot tell.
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
// Generic writing and reading of the records above.

namespace detail {

struct field_writer {
  payload_writer& out;
  void operator()(std::int32_t v) { out.i32(v); }
  void operator()(std::uint32_t v) { out.u32(v); }
  void operator()(bool v) { out.u8(v); }
  void operator()(float v) { out.f32(v); }
  void operator()(const tools::module_wstring& v) { out.wstring(v); }
  void operator()(const tools::module_string& v) { out.string(v); }
  void operator()(const query_value& v) {
    out.i32(v.type);
    write_query_value(out, v);
  }
};

struct field_reader {
  payload_reader& in;
  bool ok = true;
  void operator()(std::int32_t& v) { ok = in.i32(v) && ok; }
  void operator()(std::uint32_t& v) { ok = in.u32(v) && ok; }
  void operator()(bool& v) { ok = in.u8(v) && ok; }
  void operator()(float& v) { ok = in.f32(v) && ok; }
  void operator()(tools::module_wstring& v) {
    v.clear();
    ok = in.wstring(v) && ok;
  }
  void operator()(tools::module_string& v) {
    v.clear();
    ok = in.string(v) && ok;
  }
  void operator()(query_value& v) {
    ok = in.i32(v.type) && ok;
    ok = ok && read_query_value(in, v);
  }
};

}  // namespace detail

// Appends the record's fields (not its kind).
template <class Record>
void write_fields(payload_writer& out, const Record& record) {
  detail::field_writer writer{out};
  // One field list serves reading and writing; the writer only reads the
  // fields it is given.
  const_cast<Record&>(record).fields(writer);
}

// Reads the record's fields; false when the payload was too short for them.
template <class Record>
bool read_fields(payload_reader& in, Record& record) {
  detail::field_reader reader{in};
  record.fields(reader);
  return reader.ok;
}

// The whole payload of a message that starts a conversation: kind, fields.
template <class Record>
tools::module_string encode_message(const Record& record) {
  tools::module_string bytes;
  payload_writer out(bytes);
  out.i32(Record::kind);
  write_fields(out, record);
  return bytes;
}

// The whole payload of a reply: its fields only.
template <class Record>
tools::module_string encode_reply(const Record& record) {
  tools::module_string bytes;
  payload_writer out(bytes);
  write_fields(out, record);
  return bytes;
}

}  // namespace qvengine
