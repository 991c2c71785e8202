#pragma once

// The kinds of the messages between the engine library (owner side of a
// channel) and a plugin host (user side), and the query keys through which
// the engine asks a plugin for its capabilities.
//
// Every message that starts a conversation (each request of the engine and
// each event of a host) begins with its kind as an i32 at offset 0; its
// fields follow at offset 4. A reply carries no kind: its fields start at
// offset 0 and the message layer ties it to its request. The fields of every
// kind, their byte encodings and the reading of short payloads are in
// engine/catalogue/catalogue_messages.h.
//
// Unknown kinds are ignored on both sides. Kinds 5 and 8 (requests) and 1005
// and 2004 (events) are reserved and mean nothing.

#include <cstdint>

namespace qvengine {

namespace plugin_request {
enum E : std::int32_t {
  set_application_settings = 3,   // plain; the first message on a new channel
  get_version_summary = 4,        // request; reply PluginVersionSummary
  load_plugin = 6,                // request; reply load_plugin_reply
  shutdown = 7,                   // plain
  create_browser = 9,             // request; reply ok_reply
  destroy_browser = 10,           // request; empty reply once destroyed
  load_uri = 11,                  // plain
  set_position_and_size = 12,     // plain
  force_repaint = 13,             // request; empty reply after the redraw
  run_javascript = 14,            // plain, or request with reply script_result_reply
  refresh = 15,                   // plain
  stop = 16,                      // plain
  set_zoom_level = 17,            // plain
  clipboard_action = 18,          // plain
  query_get = 19,                 // request, waited for at most 10 s; reply query_get_reply
  query_set = 20,                 // request, waited for at most 10 s; reply ok_reply
  query_page_size = 21,           // request; reply page_size_reply
  set_document_size_limits = 22,  // plain
  set_base_browser_offset = 23,   // plain
  global_lose_focus = 24,         // request; empty reply after the focus moved
  set_2d_scrolling_state = 3001,  // plain
  ping = 4001,                    // request sent without waiting for queue space; empty reply
  test_command = 4002,            // plain; the host's own test hook, never sent by the engine
};
}  // namespace plugin_request

namespace plugin_event {
enum E : std::int32_t {
  host_started = 1,      // plain; the host's channel is open
  host_exiting = 2,      // plain; the host left its main loop
  browser_ready = 1001,  // plain
  browser_destroyed = 1002,
  navigate = 1003,
  document_complete = 1004,
  console_message = 1006,
  mouse_wheel = 2001,
  pan_origin = 2002,  // request; the engine answers with an empty reply after its listener ran
  key = 2003,
  mouse_button = 2005,
};
}  // namespace plugin_event

// Keys of requests query_get and query_set. Any other key may be asked; its meaning is the
// plugin's.
namespace plugin_query_key {
enum E : std::uint32_t {
  ie_version = 1001,                // float; 0.0 when unknown
  ie_conditional_comments = 1002,   // bool at start-up, float as a condition target
  script_wait_for_document = 1003,  // bool
  reserved_1004 = 1004,             // bool, kept and not used
  page_size_query = 1006,           // bool: the plugin answers request query_page_size
  hook_click = 1007,                // bool, asked by the host itself; true when unknown
  ping_miss_limit = 1008,           // int; 60 when unknown
};
}  // namespace plugin_query_key

// How a query value travels: 1 bool (u8), 2 int (i32), 3 float (f32),
// 4 string (z). A host answers any other type with found 0 or ok 0.
namespace query_value_type {
enum E : std::int32_t {
  bool_value = 1,
  int_value = 2,
  float_value = 3,
  string_value = 4,
};
}  // namespace query_value_type

// The defaults the engine uses when a plugin does not know a key or no answer
// comes.
constexpr std::int32_t kDefaultPingMissLimit = 60;

// How long the engine waits for the reply of requests query_get and query_set, in
// microseconds.
constexpr std::int64_t kQueryReplyWaitMicroseconds = 10000000;

}  // namespace qvengine
