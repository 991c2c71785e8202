// The message catalogue byte for byte: every request, event and reply
// written as the wire expects it and read back field for field, and the rule
// for short and malformed payloads.
#include "engine/catalogue/catalogue_messages.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace qvengine;
using bytes_t = tools::module_string;
using tools::ipc::imessage;
using tools::ipc::omessage;

// Lower-case digits, two per byte and no separators, so the result compares directly with what
// strip() makes of an expected payload. An empty message gives an empty text.
std::string hex(const omessage& message) {
  std::string text;
  // Two digits and the terminating 0 that snprintf writes.
  char buffer[3];
  for (std::size_t i = 0; i < message.size(); ++i) {
    // Without the cast, a byte such as c3 would be negative where char is signed and print as
    // ffffffc3, which the buffer cuts to ff.
    const unsigned char b = static_cast<unsigned char>(message.data()[i]);
    std::snprintf(buffer, sizeof buffer, "%02x", b);
    text += buffer;
  }
  return text;
}

// Expected payloads are written as hex with spaces between fields.
std::string strip(const char* spaced) {
  std::string text;
  for (; *spaced != 0; ++spaced)
    if (*spaced != ' ') text += *spaced;
  return text;
}

// Takes the digits in pairs after strip(), so the spacing of a payload is free. A last digit
// without a partner is dropped, and std::stoi throws on a pair that does not start with a hex
// digit. Writing the bound as i + 1 < size also keeps an empty text out of the loop.
bytes_t from_hex(const char* spaced) {
  const std::string text = strip(spaced);
  bytes_t bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// An incoming message over bytes that the caller keeps alive.
imessage incoming(const bytes_t& bytes) {
  return imessage(bytes.data(), bytes.size(), nullptr, 0);
}

// One row of the tables below: the bytes that the writer made, the bytes they must equal, and a
// way back from those bytes. The expected text is only pointed to, so it has to be a string
// literal or something else that outlives the row.
struct wire_case {
  std::string name;
  omessage written;
  const char* expected;
  // Reads the expected bytes back and writes the result again.
  std::function<omessage(const bytes_t&)> reread;
};

// A message that starts a conversation: kind, then fields.
template <class R>
wire_case message(const char* name, const R& record, const char* expected) {
  // The record is written here, at the call, so the tables may change and reuse a record after its
  // row was pushed. The lambda captures nothing, because the record's type alone says how to read
  // it back.
  return {name, make_message(record), expected, [](const bytes_t& bytes) {
            imessage in = incoming(bytes);
            R back;
            // The kind has to be read first, because the fields start right behind it. A wrong
            // kind, a truncated read or bytes left over all give an empty message, whose hex
            // cannot equal a non-empty expected payload, so the row fails in check().
            if (in.read<std::int32_t>() != R::kind || !read_fields(in, back) || in.remaining() != 0)
              return omessage();
            return make_message(back);
          }};
}

// A reply: fields from offset 0.
template <class R>
wire_case reply(const char* name, const R& record, const char* expected) {
  // No kind is written or read here: the receiver has to know from its own request which record to
  // expect. The same bytes can therefore answer different requests, as the one-byte ok reply does.
  return {name, make_reply(record), expected, [](const bytes_t& bytes) {
            imessage in = incoming(bytes);
            R back;
            if (!read_fields(in, back) || in.remaining() != 0) return omessage();
            return make_reply(back);
          }};
}

// Replies whose shape depends on their first field.
wire_case load_reply(const char* name, const load_plugin_reply& record, const char* expected) {
  return {name, make_load_plugin_reply(record), expected, [](const bytes_t& bytes) {
            imessage in = incoming(bytes);
            load_plugin_reply back;
            // Seeded so that a failed reply without a text has to replace it. If the reader left
            // it alone, the payload 00 0000 would come back with the stale text in it.
            back.error_text = u"stale";
            if (!read_load_plugin_reply(in, back) || in.remaining() != 0) return omessage();
            return make_load_plugin_reply(back);
          }};
}

// Nothing in the payload flags a failure; the reader infers it from what follows the empty result.
// The row therefore checks that the inferred state writes the same bytes again.
wire_case script_reply(const char* name, const script_result_reply& record, const char* expected) {
  return {name, make_script_result_reply(record), expected, [](const bytes_t& bytes) {
            imessage in = incoming(bytes);
            script_result_reply back;
            // Both texts are seeded, so that an empty result or an empty error message has to come
            // from the reader and not from a fresh record.
            back.result = u"stale";
            back.error_text = u"stale";
            read_script_result_reply(in, back);
            if (in.remaining() != 0) return omessage();
            return make_script_result_reply(back);
          }};
}

wire_case query_reply(const char* name, const query_get_reply& record, const char* expected) {
  // The reply carries no value type, so the type is copied out of the record and captured by
  // value. The record itself is only a reference, and the caller changes it for its next row.
  const std::int32_t asked = record.value.type;
  return {name, make_query_get_reply(record), expected, [asked](const bytes_t& bytes) {
            imessage in = incoming(bytes);
            query_get_reply back;
            // Has to be set before the read, since the type asked for decides how many bytes are
            // taken and as what.
            back.value.type = asked;
            if (!read_query_get_reply(in, back) || in.remaining() != 0) return omessage();
            return make_query_get_reply(back);
          }};
}

// Fills all four value fields whatever the type, so a writer that picked the wrong one would show
// up: true gives 01, -2 gives feffffff, 1.5 gives 0000c03f and the text gives 6f006e00 0000.
query_value value_of(std::int32_t type) {
  query_value v;
  v.type = type;
  v.bool_value = true;
  v.int_value = -2;
  v.float_value = 1.5f;
  v.string_value = u"on";
  return v;
}

// The number that opens each row's name is the message kind in decimal; the payload opens with the
// same number as four little-endian bytes, for example 3001 = 0xbb9 as b90b0000.
std::vector<wire_case> requests() {
  std::vector<wire_case> cases;

  application_settings_request settings;
  settings.settings.install_folder = u"I";
  settings.settings.plugins_folder = u"P";
  settings.settings.temp_folder = u"T";
  settings.settings.user_folder = u"";
  settings.settings.data_folder = u"D";
  settings.settings.localisation_file = u"L";
  settings.settings.language = u"EN";
  // Set to a text that must not show up: the payload ends with the flag byte after the language.
  // The empty user folder still takes its 0 unit, which keeps the later texts in their places.
  settings.settings.page_script = u"never sent";
  cases.push_back(
      message("3 set_application_settings", settings,
              "03000000 4900 0000 5000 0000 5400 0000 0000 4400 0000 4c00 0000 45004e00 0000 00"));

  cases.push_back(message("4 get_version_summary", get_version_summary_request(), "04000000"));

  load_plugin_record load;
  load.plugin_path = u"/p/a.so";
  // A byte string among 16-bit texts: its bytes go out unconverted, c3 a9 included, and a single 0
  // byte ends it instead of a 0 unit.
  load.init_parameters = "k=\xc3\xa9";
  load.plugin_name = u"A";
  load.plugin_folder = u"/p";
  // Four different bytes make the order visible: the lowest goes first, giving 04030201.
  load.gui_thread_id = 0x01020304;
  cases.push_back(
      message("6 load_plugin", load,
              "06000000 2f0070002f0061002e0073006f00 0000 6b3dc3a9 00 4100 0000 2f007000 0000 04030201"));

  cases.push_back(message("7 shutdown", shutdown_request(), "07000000"));

  create_browser_record create;
  create.browser_id = 1;
  create.embedding_window = 0x00a00001;
  create.gui_view_window = 0x00a00002;
  // Negative coordinates are legal on the wire and go out in two's complement, here ffffffff. The
  // width 800 = 0x320 becomes 20030000.
  create.x = -1;
  create.y = 2;
  create.width = 800;
  create.height = 600;
  cases.push_back(message("9 create_browser", create,
                          "09000000 01000000 0100a000 0200a000 ffffffff 02000000 20030000 58020000"));

  destroy_browser_request destroy;
  destroy.browser_id = 7;
  cases.push_back(message("10 destroy_browser", destroy, "0a000000 07000000"));

  load_uri_request uri;
  uri.browser_id = 2;
  // One unit, one unit above 7f, and a character outside the basic plane, which takes the
  // surrogate pair d83d de00 and is written as 3dd8 00de.
  uri.url = u"a\u00e9\U0001F600";
  cases.push_back(message("11 load_uri", uri, "0b000000 02000000 6100 e900 3dd8 00de 0000"));
  uri.url.clear();
  cases.push_back(message("11 load_uri with an empty url", uri, "0b000000 02000000 0000"));

  set_position_and_size_request position;
  position.browser_id = 3;
  position.x = 10;
  position.y = 20;
  position.width = 300;
  position.height = 400;
  // A bool takes one byte, with no padding after it, although the fields before it take four.
  position.repaint = true;
  cases.push_back(message("12 set_position_and_size", position,
                          "0c000000 03000000 0a000000 14000000 2c010000 90010000 01"));

  force_repaint_request repaint;
  repaint.browser_id = 4;
  cases.push_back(message("13 force_repaint", repaint, "0d000000 04000000"));

  run_javascript_request script;
  script.browser_id = 5;
  script.script = u"1+1";
  cases.push_back(message("14 run_javascript", script, "0e000000 05000000 3100 2b00 3100 0000"));

  refresh_request refresh;
  refresh.browser_id = 6;
  refresh.flag = true;
  cases.push_back(message("15 refresh", refresh, "0f000000 06000000 01"));

  stop_request stop;
  stop.browser_id = 6;
  cases.push_back(message("16 stop", stop, "10000000 06000000"));

  set_zoom_level_request zoom;
  zoom.browser_id = 1;
  // 1.25 has the bit pattern 0x3fa00000, written low byte first as 0000a03f.
  zoom.zoom = 1.25f;
  cases.push_back(message("17 set_zoom_level", zoom, "11000000 01000000 0000a03f"));

  clipboard_action_request clipboard;
  clipboard.browser_id = 1;
  clipboard.command = 2;
  cases.push_back(message("18 clipboard_action", clipboard, "12000000 01000000 02000000"));

  query_get_request get;
  // Key 1002 = 0x3ea, then the type wanted for the answer. The reply does not repeat that type, so
  // the asker has to remember it.
  get.key = plugin_query_key::ie_conditional_comments;
  get.type = query_value_type::float_value;
  cases.push_back(message("19 query_get", get, "13000000 ea030000 03000000"));

  query_set_request set;
  // A key with its top bit set, to show that all 32 bits get through: 01000080.
  set.key = 0x80000001u;
  set.value = value_of(query_value_type::bool_value);
  cases.push_back(message("20 query_set bool", set, "14000000 01000080 01000000 01"));
  set.value = value_of(query_value_type::int_value);
  cases.push_back(message("20 query_set int", set, "14000000 01000080 02000000 feffffff"));
  set.value = value_of(query_value_type::float_value);
  cases.push_back(message("20 query_set float", set, "14000000 01000080 03000000 0000c03f"));
  set.value = value_of(query_value_type::string_value);
  cases.push_back(message("20 query_set string", set, "14000000 01000080 04000000 6f006e00 0000"));
  set.value = value_of(9);
  cases.push_back(
      message("20 query_set with an unknown type carries no value", set, "14000000 01000080 09000000"));

  query_page_size_request page;
  page.browser_id = 8;
  cases.push_back(message("21 query_page_size", page, "15000000 08000000"));

  set_document_size_limits_request limits;
  limits.browser_id = 1;
  // 1024 = 0x400 and 768 = 0x300, so swapped fields would show as 00030000 00040000.
  limits.first = 1024;
  limits.second = 768;
  cases.push_back(message("22 set_document_size_limits", limits, "16000000 01000000 00040000 00030000"));

  set_base_browser_offset_request offset;
  offset.browser_id = 1;
  offset.first = -3;
  offset.second = 4;
  cases.push_back(message("23 set_base_browser_offset", offset, "17000000 01000000 fdffffff 04000000"));

  cases.push_back(message("24 global_lose_focus", global_lose_focus_request(), "18000000"));

  set_2d_scrolling_state_request scrolling;
  scrolling.browser_id = 2;
  scrolling.on = true;
  cases.push_back(message("3001 set_2d_scrolling_state", scrolling, "b90b0000 02000000 01"));

  cases.push_back(message("4001 ping", ping_request(), "a10f0000"));

  test_command_request command;
  // Only the text is written and read back here; no command is run. The uneven spacing in the
  // expected payload does not matter, because strip() removes it.
  command.command = u"crash";
  cases.push_back(message("4002 test_command", command, "a20f0000 6300720061007300680000 00"));
  return cases;
}

std::vector<wire_case> replies() {
  std::vector<wire_case> cases;
  PluginVersionSummary summary;
  summary.browser_name = u"Eng";
  summary.short_browser_name = u"E";
  summary.third_name = u"";
  summary.statistics_name = u"e1";
  summary.icon_id_16 = 101;
  summary.icon_id_32 = 102;
  summary.mobile = true;
  cases.push_back(
      reply("reply of 4", summary, "45006e006700 0000 4500 0000 0000 65003100 0000 65000000 66000000 01"));

  load_plugin_reply loaded;
  loaded.ok = true;
  // A text is set although the reply succeeded, to show that the writer drops it: the payload is
  // the single byte 01.
  loaded.error_text = u"not sent";
  cases.push_back(load_reply("reply of 6, ok", loaded, "01"));
  loaded.ok = false;
  loaded.error_text = u"no";
  cases.push_back(load_reply("reply of 6, failed", loaded, "00 6e006f00 0000"));
  loaded.error_text.clear();
  cases.push_back(load_reply("reply of 6, failed without a text", loaded, "00 0000"));

  ok_reply ok;
  ok.ok = true;
  cases.push_back(reply("reply of 9 and 20", ok, "01"));

  script_result_reply result;
  result.result = u"OK";
  cases.push_back(script_reply("reply of 14", result, "4f004b00 0000"));
  result.result.clear();
  cases.push_back(script_reply("reply of 14, empty", result, "0000"));
  // A failure: the empty result, then the error's message (also an empty one).
  result.failed = true;
  result.error_text = u"E";
  cases.push_back(script_reply("reply of 14, failed", result, "0000 4500 0000"));
  // Differs from the successful empty result above only by a second 0 unit. That unit is what
  // makes the reply a failure, so the writer must send it even when there is no message.
  result.error_text.clear();
  cases.push_back(script_reply("reply of 14, failed without a message", result, "0000 0000"));

  query_get_reply got;
  got.found = false;
  // A value is present but must not be written, since a reply of not found is one byte.
  got.value = value_of(query_value_type::int_value);
  cases.push_back(query_reply("reply of 19, not found", got, "00"));
  got.found = true;
  got.value = value_of(query_value_type::bool_value);
  cases.push_back(query_reply("reply of 19, bool", got, "01 01"));
  got.value = value_of(query_value_type::int_value);
  cases.push_back(query_reply("reply of 19, int", got, "01 feffffff"));
  got.value = value_of(query_value_type::float_value);
  cases.push_back(query_reply("reply of 19, float", got, "01 0000c03f"));
  got.value = value_of(query_value_type::string_value);
  cases.push_back(query_reply("reply of 19, string", got, "01 6f006e00 0000"));

  page_size_reply size;
  size.width = 1280;
  // 1280 = 0x500 and 5000 = 0x1388, written as 00050000 88130000.
  size.height = 5000;
  cases.push_back(reply("reply of 21", size, "00050000 88130000"));
  return cases;
}

std::vector<wire_case> events() {
  std::vector<wire_case> cases;
  cases.push_back(message("1 host_started", host_started_event(), "01000000"));
  cases.push_back(message("2 host_exiting", host_exiting_event(), "02000000"));

  browser_ready_event ready;
  ready.browser_id = 1;
  ready.window = 0x03c00007;
  cases.push_back(message("1001 browser_ready", ready, "e9030000 01000000 0700c003"));

  browser_destroyed_event destroyed;
  destroyed.browser_id = 1;
  cases.push_back(message("1002 browser_destroyed", destroyed, "ea030000 01000000"));

  navigate_event navigate;
  navigate.browser_id = 2;
  navigate.text = u"u";
  // The load number stands behind a text of variable length, so it can only be found by reading
  // the url first.
  navigate.load = 5;
  cases.push_back(message("1003 navigate", navigate, "eb030000 02000000 7500 0000 05000000"));

  document_complete_event complete;
  complete.browser_id = 2;
  complete.load = 5;
  cases.push_back(message("1004 document_complete", complete, "ec030000 02000000 05000000"));

  console_message_event console;
  console.browser_id = 2;
  console.text = u"hi";
  cases.push_back(message("1006 console_message", console, "ee030000 02000000 68006900 0000"));

  mouse_wheel_event wheel;
  wheel.browser_id = 3;
  wheel.notches = -2;
  cases.push_back(message("2001 mouse_wheel", wheel, "d1070000 03000000 feffffff"));

  pan_origin_event pan;
  pan.browser_id = 3;
  pan.first = 100;
  pan.second = -50;
  cases.push_back(message("2002 pan_origin", pan, "d2070000 03000000 64000000 ceffffff"));

  key_event key;
  key.browser_id = 3;
  key.virtual_key = 0x41;
  // 1 + 2 + 256 + 1024 = 1283 = 0x503, so bits in two different bytes are set and the field reads
  // 03050000.
  key.flags = 1 | 2 | 256 | 1024;
  cases.push_back(message("2003 key", key, "d3070000 03000000 41000000 03050000"));

  mouse_button_event button;
  button.browser_id = 3;
  button.button = 1;
  button.action = 0;
  button.x = 15;
  button.y = 25;
  cases.push_back(
      message("2005 mouse_button", button, "d5070000 03000000 01000000 00000000 0f000000 19000000"));
  return cases;
}

// Checks both directions against the same literal. Comparing a record only with its own round trip
// would miss a writer and a reader that share a mistake. The checks do not stop at a failure, and
// the trace names the row.
void check(const std::vector<wire_case>& cases) {
  for (const wire_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(c.written), strip(c.expected));
    // The temporary bytes live until the end of this full expression, which covers the reread that
    // points into them.
    EXPECT_EQ(hex(c.reread(from_hex(c.expected))), strip(c.expected));
  }
}

// Covers just the rows listed in requests(); nothing here notices a request that has no row, so a
// new message needs one added by hand.
TEST(CatalogueTest, EveryRequestIsWrittenAndReadByteForByte) {
  check(requests());
}
TEST(CatalogueTest, EveryReplyIsWrittenAndReadByteForByte) {
  check(replies());
}
TEST(CatalogueTest, EveryEventIsWrittenAndReadByteForByte) {
  check(events());
}

// The values are spelled out as numbers on purpose: comparing against other constants would let a
// renumbering pass unseen.
TEST(CatalogueTest, KindsAndKeysHaveTheirWireValues) {
  EXPECT_EQ(plugin_request::set_application_settings, 3);
  EXPECT_EQ(plugin_request::global_lose_focus, 24);
  EXPECT_EQ(plugin_request::set_2d_scrolling_state, 3001);
  EXPECT_EQ(plugin_request::test_command, 4002);
  EXPECT_EQ(plugin_event::console_message, 1006);
  EXPECT_EQ(plugin_event::mouse_button, 2005);
  EXPECT_EQ(plugin_query_key::ie_version, 1001u);
  EXPECT_EQ(plugin_query_key::page_size_query, 1006u);
  EXPECT_EQ(plugin_query_key::ping_miss_limit, 1008u);
}

// A script's failure rides after the result, which is then empty: whoever
// reads only the result takes it for an answer of nothing, and a result
// with nothing after it (or one cut short) is never a failure.
TEST(CatalogueTest, AScriptFailureIsTheEmptyResultToAReaderOfTheResultAlone) {
  const bytes_t failed = from_hex("0000 45007200 0000");
  imessage plain = incoming(failed);
  tools::module_wstring result;
  plain.read_wstring(result);
  EXPECT_TRUE(result.empty());
  script_result_reply reply;
  // Starts over with a fresh message on the same bytes, because plain has already moved past the
  // result.
  read_script_result_reply(incoming(failed), reply);
  EXPECT_TRUE(reply.failed);
  EXPECT_TRUE(reply.result.empty());
  EXPECT_TRUE(reply.error_text == u"Er");

  struct case_t {
    const char* payload;
    const char16_t* result;
  };
  // The reply still holds the failure read above, so each round also shows that the reader clears
  // the failed flag and the error text. The payloads are a complete result, one without its 0
  // unit, and nothing at all.
  for (const case_t& c : {case_t{"4f004b00 0000", u"OK"}, case_t{"4f00", u"O"}, case_t{"", u""}}) {
    SCOPED_TRACE(c.payload);
    const bytes_t bytes = from_hex(c.payload);
    read_script_result_reply(incoming(bytes), reply);
    EXPECT_FALSE(reply.failed);
    EXPECT_TRUE(reply.result == c.result);
    EXPECT_TRUE(reply.error_text.empty());
  }
}

// The load number came after the first fields of navigate and
// document_complete: a reader of those alone finds them where they were,
// and an event of a host that never wrote it reads load 0.
TEST(CatalogueTest, TheLoadNumberIsALaterFieldThatOlderReadersAndWritersDoWithout) {
  // The payload starts at the browser id, without the kind. The reader below stops after the url
  // and leaves the last four bytes unread.
  const bytes_t numbered = from_hex("02000000 7500 0000 05000000");
  imessage older = incoming(numbered);
  EXPECT_EQ(older.read<std::int32_t>(), 2);
  tools::module_wstring url;
  older.read_wstring(url);
  EXPECT_TRUE(url == u"u");

  const bytes_t unnumbered_navigate = from_hex("02000000 7500 0000");
  navigate_event navigate;
  // A value other than 0, so that the 0 expected below has to be stored by the reader when the
  // field is missing.
  navigate.load = 9;
  read_fields(incoming(unnumbered_navigate), navigate);
  EXPECT_EQ(navigate.browser_id, 2);
  EXPECT_TRUE(navigate.text == u"u");
  EXPECT_EQ(navigate.load, 0u);

  const bytes_t unnumbered_complete = from_hex("02000000");
  document_complete_event complete;
  complete.load = 9;
  read_fields(incoming(unnumbered_complete), complete);
  EXPECT_EQ(complete.browser_id, 2);
  EXPECT_EQ(complete.load, 0u);
}

TEST(CatalogueTest, ReadingTheSettingsFillsTheFirstEightFieldsOnly) {
  application_settings_request back;
  back.settings.page_script = u"kept";
  // The last byte is 07 instead of the 01 a writer sends, to pin how the flag is read.
  const bytes_t bytes = from_hex("4900 0000 5000 0000 5400 0000 0000 4400 0000 4c00 0000 45004e00 0000 07");
  ASSERT_TRUE(read_fields(incoming(bytes), back));
  EXPECT_TRUE(back.settings.install_folder == u"I");
  EXPECT_TRUE(back.settings.user_folder.empty());
  EXPECT_TRUE(back.settings.language == u"EN");
  EXPECT_TRUE(back.settings.flag);  // any non-zero byte is true
  EXPECT_TRUE(back.settings.page_script == u"kept");
}

TEST(CatalogueTest, TheSettingsMessageLeavesThePageScriptOut) {
  ApplicationSettings settings;
  settings.install_folder = u"/q";
  settings.language = u"EN";
  settings.flag = true;
  settings.page_script = u"var qv;";
  // This writer takes the plain settings and adds the kind itself. Of the six 0 units after the
  // folder, the first ends it and the other five are the empty texts up to the language.
  EXPECT_EQ(hex(write_application_settings(settings)),
            strip("03000000 2f007100 0000 0000 0000 0000 0000 0000 45004e00 0000 01"));
}

TEST(CatalogueTest, ThePayloadHelpersWriteAndReadTexts) {
  omessage out;
  omessage_append_wstring(out, tools::module_wstring(u"ab"));
  omessage_append_string(out, tools::module_string("c"));
  EXPECT_EQ(hex(out), strip("61006200 0000 63 00"));

  const bytes_t bytes = from_hex("61006200 0000 6300");
  imessage in = incoming(bytes);
  tools::module_wstring text(u"x");
  imessage_read_wstring(in, text);
  EXPECT_TRUE(text == u"xab");  // appended, 0 unit consumed
  // Needed because the helper appends: without it the second read would give xabc.
  text.clear();
  imessage_read_wstring(in, text);
  EXPECT_TRUE(text == u"c");  // ended by the payload
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(CatalogueTest, TheRequestedTypeDecidesHowAQueryValueIsRead) {
  // The same four bytes after found: a float when float was asked, an int
  // when int was asked; a bool reads one byte and leaves three.
  const bytes_t bytes = from_hex("01 0000c03f");
  // Each reading gets its own message over the shared bytes, so all three start at the found byte.
  query_get_reply as_float;
  as_float.value.type = query_value_type::float_value;
  ASSERT_TRUE(read_query_get_reply(incoming(bytes), as_float));
  EXPECT_EQ(as_float.value.float_value, 1.5f);

  query_get_reply as_int;
  as_int.value.type = query_value_type::int_value;
  ASSERT_TRUE(read_query_get_reply(incoming(bytes), as_int));
  // The bit pattern of 1.5f, which shows that the bytes are reinterpreted and not converted to a
  // number.
  EXPECT_EQ(as_int.value.int_value, 0x3fc00000);

  query_get_reply as_bool;
  as_bool.value.type = query_value_type::bool_value;
  // Kept in a variable, unlike the two above, so that the unread bytes can be counted afterwards.
  // The bool is false because the first of the four value bytes is 00.
  imessage c = incoming(bytes);
  ASSERT_TRUE(read_query_get_reply(c, as_bool));
  EXPECT_FALSE(as_bool.value.bool_value);
  EXPECT_EQ(c.remaining(), 3u);
}

// Short and malformed payloads: a missing fixed-width field reads as 0 and
// marks the message truncated; a text ends at its 0 unit or at the payload's
// end. The message is still handled with what was there.
TEST(CatalogueTest, ShortPayloadsReadWithTheMissingFieldsAsZero) {
  struct case_t {
    const char* what;
    const char* payload;  // after the kind, for request 11 (browser id, url)
    // The expected result of read_fields: false only where the fixed-width id does not fit. A text
    // that is cut or missing does not count as truncation.
    bool complete;
    std::int32_t browser_id;
    std::u16string url;
  };
  const case_t cases[] = {
      {"empty", "", false, 0, u""},
      {"id cut after three bytes", "010000", false, 0, u""},
      {"no url at all", "01000000", true, 1, u""},
      {"url without its 0 unit", "01000000 61006200", true, 1, u"ab"},
      {"url cut in the middle of a unit", "01000000 610062", true, 1, u"a"},
      {"url of one lone byte", "01000000 61", true, 1, u""},
      {"bytes after the url are ignored", "01000000 6100 0000 ffff", true, 1, u"a"},
      {"url stops at its first 0 unit", "01000000 6100 0000 6200 0000", true, 1, u"a"},
  };
  // In the rows, an id of three bytes reads as 0 and not as the part that was there, while 6100 62
  // keeps the whole unit and drops the lone byte.
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const bytes_t bytes = from_hex(c.payload);
    imessage in = incoming(bytes);
    load_uri_request back;
    // Stale contents in both fields, so that a 0 or an empty url has to be written by the reader.
    back.browser_id = 99;
    back.url = u"stale";
    EXPECT_EQ(read_fields(in, back), c.complete);
    EXPECT_EQ(back.browser_id, c.browser_id);
    // The record's string type differs from the table's, so the text is rebuilt from its data and
    // length before comparing.
    EXPECT_EQ(std::u16string(back.url.data(), back.url.size()), c.url);
    EXPECT_LE(in.position(), bytes.size());
  }
}

TEST(CatalogueTest, AFixedFieldThatDoesNotFitMakesEveryLaterOneZero) {
  // Request 9 without the last byte of its height.
  const bytes_t bytes = from_hex("01000000 0100a000 0200a000 ffffffff 02000000 20030000 580200");
  // Seven fields of four bytes need 28, and 27 are there. The first six still read normally.
  imessage in = incoming(bytes);
  create_browser_record back;
  back.height = 77;
  EXPECT_FALSE(read_fields(in, back));
  EXPECT_EQ(back.browser_id, 1);
  EXPECT_EQ(back.width, 800);
  EXPECT_EQ(back.height, 0);
  // The three bytes left for the height are used up too, so a later read cannot pick them up as
  // another field, and it yields 0 again.
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(in.read<std::int32_t>(), 0);
}

TEST(CatalogueTest, ShortReplies) {
  // Found, but the value is missing: it reads as 0, the reply is truncated.
  const bytes_t found_only = from_hex("01");
  query_get_reply got;
  got.value.type = query_value_type::int_value;
  got.value.int_value = 5;
  EXPECT_FALSE(read_query_get_reply(incoming(found_only), got));
  EXPECT_TRUE(got.found);
  EXPECT_EQ(got.value.int_value, 0);

  // Not found is exactly one byte; nothing more is read.
  const bytes_t not_found = from_hex("00 ffffffff");
  imessage b = incoming(not_found);
  // Set again to contrast with the case above: a value that is found but missing is zeroed, while
  // not found leaves the caller's value as it was.
  got.value.int_value = 5;
  EXPECT_TRUE(read_query_get_reply(b, got));
  EXPECT_FALSE(got.found);
  EXPECT_EQ(got.value.int_value, 5);
  EXPECT_EQ(b.remaining(), 4u);

  // An empty payload where the ok byte was expected: not ok, no text read.
  load_plugin_reply loaded;
  // Starts as true, so that an empty payload has to turn it into a failure.
  loaded.ok = true;
  EXPECT_FALSE(read_load_plugin_reply(imessage(), loaded));
  EXPECT_FALSE(loaded.ok);
  EXPECT_TRUE(loaded.error_text.empty());

  // Failed, and the error text is missing: an empty text.
  const bytes_t failed_only = from_hex("00");
  loaded.error_text = u"stale";
  // Succeeds although the text is missing, because the ok byte, the only fixed-width field, was
  // there.
  EXPECT_TRUE(read_load_plugin_reply(incoming(failed_only), loaded));
  EXPECT_TRUE(loaded.error_text.empty());
}

TEST(CatalogueTest, WritersStopATextAtAnEmbeddedZero) {
  load_uri_request uri;
  uri.browser_id = 1;
  // The length is passed explicitly; without it the constructor would itself stop at the 0, and
  // the writer would never see the b.
  uri.url = tools::module_wstring(u"a\0b", 3);
  EXPECT_EQ(hex(make_message(uri)), strip("0b000000 01000000 6100 0000"));

  load_plugin_record load;
  // The same rule for byte strings: 78 00, and the y is lost. Writing on past the 0 would make a
  // reader take the rest for the plugin name. The other fields are empty texts and a zero thread
  // id.
  load.init_parameters = tools::module_string("x\0y", 3);
  EXPECT_EQ(hex(make_message(load)), strip("06000000 0000 7800 0000 0000 00000000"));
}

}  // namespace
