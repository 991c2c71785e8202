// plugrun driven by a test owner over a real channel, with the test engine
// plugin (no display: the protocol alone).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_driver.h"

namespace {

using namespace std::chrono_literals;
using qv_test::as_message;
using qv_test::bytes;
using qv_test::eventually;
using qv_test::host_driver;
using qv_test::load;
using qv_test::load_message;
using qv_test::narrow;
using qv_test::settings_message;
namespace kind = qvengine::plugin_event;

using qv_test::testengine_path;

// Builds a message whose body is just the browser id after the kind, which is all that kinds 5, 8,
// 10, 13, 16 and 21 are given here. Any number goes, so a test can also send a kind such as 9999.
tools::ipc::omessage browser_message(std::int32_t k, std::int32_t id) {
  tools::ipc::omessage m;
  m.append<std::int32_t>(k).append<std::int32_t>(id);
  return m;
}

// The message is the same whether or not an answer is wanted: a test passes it to request or
// request_later to get the script's result, and to send when it expects no reply.
tools::ipc::omessage script_message(std::int32_t id, const char16_t* script) {
  qvengine::run_javascript_request r;
  r.browser_id = id;
  r.script = script;
  return qvengine::make_message(r);
}

// The type is a plain number and goes out unchecked, so a test can ask for one such as 7 and see
// it turned down.
tools::ipc::omessage query_get_message(std::uint32_t key, std::int32_t type) {
  qvengine::query_get_request r;
  r.key = key;
  r.type = type;
  return qvengine::make_message(r);
}

// Any QSetString of key 9001 clears the test engine's journal.
void clear_journal(host_driver& host) {
  // Sent as a request, not a plain send, so the call waits for the answer and whatever the journal
  // holds later came after the clearing.
  qvengine::query_set_request clear;
  clear.key = 9001;
  clear.value.type = qvengine::query_value_type::string_value;
  host.request(qvengine::make_message(clear));
}

// The reply carries a found byte and the bare value but not its type, so r.value.type must be set
// before the reply is read. With no reply the text stays empty, which looks the same as an empty
// journal.
std::string journal(host_driver& host) {
  auto reply = host.request(query_get_message(9001, qvengine::query_value_type::string_value));
  qvengine::query_get_reply r;
  r.value.type = qvengine::query_value_type::string_value;
  if (reply) qvengine::read_query_get_reply(as_message(*reply), r);
  return narrow(r.value.string_value);
}

// Request 9 for id, then waits for its ready event.
bool create(host_driver& host, std::int32_t id, bool waitReady = true) {
  // Returns false both when no reply comes and when the host refuses the id. Pass waitReady as
  // false where a refusal is expected or the browser never gets ready; otherwise the call would
  // also wait for an event that does not come.
  qvengine::create_browser_record r;
  r.browser_id = id;
  r.x = 1;
  r.y = 2;
  r.width = 300;
  r.height = 200;
  auto reply = host.request(qvengine::make_message(r));
  if (!reply) return false;
  qvengine::ok_reply ok;
  qvengine::read_fields(as_message(*reply), ok);
  if (!ok.ok) return false;
  return !waitReady || host.wait_event(kind::browser_ready);
}

// An event starts with a four-byte number that is skipped here; the browser id follows it. The
// reads must stay in this order because each one moves the message on.
std::int32_t event_id(const bytes& payload) {
  auto m = as_message(payload);
  m.read<std::int32_t>();
  return m.read<std::int32_t>();
}

// Only for events that carry a string right after the browser id, such as navigate and
// console_message. The two reads without a result step over the leading number and the id.
std::string event_text(const bytes& payload) {
  auto m = as_message(payload);
  m.read<std::int32_t>();
  m.read<std::int32_t>();
  tools::module_wstring text;
  m.read_wstring(text);
  return narrow(text);
}

// Unlike an event, a reply has no leading numbers, so the string is read from the first byte.
std::string reply_text(const bytes& payload) {
  tools::module_wstring text;
  as_message(payload).read_wstring(text);
  return narrow(text);
}

TEST(PlugrunTest, FirstEventThenPingThenShutDown) {
  host_driver host;
  ASSERT_TRUE(host.wait_event(kind::host_started));
  // Waiting for the event shows only that it came; the front of the recorded list shows that
  // nothing came before it.
  EXPECT_EQ(host.event_kinds().front(), kind::host_started);
  auto pong = host.request(qvengine::make_message(qvengine::ping_request()));
  ASSERT_TRUE(pong);
  // A ping is answered with an empty payload, so the test must tell an empty reply from no reply
  // at all.
  EXPECT_TRUE(pong->empty());
  host.send(qvengine::make_message(qvengine::shutdown_request()));
  EXPECT_TRUE(host.wait_event(kind::host_exiting));
  EXPECT_EQ(host.wait_exit(), 0);
}

// The three cases are no argument, two arguments, and one argument that names no existing channel.
// All of them must print the notice and still exit with 0.
TEST(PlugrunTest, WrongArgumentCountAndBadChannelEndWithCodeZero) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"a", "b"}, {"no_such_channel_queues"}}) {
    std::string command = "env -u DISPLAY " QV_OUTPUT_DIR "/plugrun";
    for (auto& a : args) command += " " + a;
    // popen captures standard output only, so standard error is joined to it and the notice is
    // found on either stream.
    command += " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    // The output has been read to its end by now, so the program is not cut off while writing and
    // pclose only collects its status.
    int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(
        text.find(
            "You should not be running this program manually. The application is started by Quenvar.exe."),
        std::string::npos)
        << text;
  }
}

TEST(PlugrunTest, LoadsTheTestEngineAndAnswersSummaryAndQueries) {
  host_driver host;
  qvengine::load_plugin_reply loaded =
      load(host, testengine_path, "name=Alpha\nshort_name=A\nmobile=1\nhook_click=0\n");
  ASSERT_TRUE(loaded.ok) << narrow(loaded.error_text);

  auto summary = host.request(qvengine::make_message(qvengine::get_version_summary_request()));
  ASSERT_TRUE(summary);
  qvengine::PluginVersionSummary s;
  qvengine::read_fields(as_message(*summary), s);
  // The two browser names and the mobile flag come from the parameters passed to load; the
  // parameters hold no text for third_name and statistics_name, which the plugin side supplies.
  EXPECT_EQ(narrow(s.browser_name), "Alpha");
  EXPECT_EQ(narrow(s.short_browser_name), "A");
  EXPECT_EQ(narrow(s.third_name), "testengine");
  EXPECT_EQ(narrow(s.statistics_name), "test_engine");
  EXPECT_EQ(s.icon_id_16, 16);
  EXPECT_EQ(s.icon_id_32, 32);
  EXPECT_TRUE(s.mobile);

  // One query and the shape of its reply. A found value takes one byte for the flag plus the value
  // itself; a failed query is the flag alone.
  struct row {
    std::uint32_t key;
    std::int32_t type;
    bool found;
    std::size_t size;  // of the reply
  };
  // Key 1007 as type 1 gives 1 + 1 = 2 bytes, and types 2 and 3 give 1 + 4 = 5. The unknown key
  // 4242, and the known key 1007 asked with type 7, both give a single zero byte.
  const row rows[] = {
      {1007, 1, true, 2}, {1008, 2, true, 5}, {1001, 3, true, 5}, {4242, 1, false, 1}, {1007, 7, false, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.key);
    auto reply = host.request(query_get_message(r.key, r.type));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), r.size);
    EXPECT_EQ((*reply)[0] != 0, r.found);
  }
  // The settings of request 3 reached the plugin; the page script stays empty.
  EXPECT_EQ(narrow([&] {
              auto reply = host.request(query_get_message(9002, 4));
              qvengine::query_get_reply q;
              q.value.type = 4;
              qvengine::read_query_get_reply(as_message(*reply), q);
              return q.value.string_value;
            }()),
            QV_OUTPUT_DIR "|/plugins|/tmp/t|/home/u|/data|/data/loc.dat|EN|1");

  qvengine::query_set_request set;
  set.key = 10001;
  set.value.type = 2;
  set.value.int_value = -5;
  auto accepted = host.request(qvengine::make_message(set));
  ASSERT_TRUE(accepted);
  EXPECT_EQ(*accepted, bytes{1});
  auto back = host.request(query_get_message(10001, 2));
  // The found byte 1, then -5 as a 32-bit number with the low byte first: 0xFFFFFFFB becomes FB FF
  // FF FF.
  EXPECT_EQ(*back, (bytes{1, 0xFB, 0xFF, 0xFF, 0xFF}));
  // Request 20 written field by field: key 10001, type 7 and the number 3. The key took a value of
  // type 2 just before, so the zero byte in the answer is due to the type.
  tools::ipc::omessage oddType;
  oddType.append<std::int32_t>(20).append<std::uint32_t>(10001).append<std::int32_t>(7).append<std::int32_t>(
      3);
  EXPECT_EQ(*host.request(oddType), bytes{0});
}

// Without a plugin the host still answers each of these requests, so a caller waiting for a reply
// does not hang.
TEST(PlugrunTest, RequestsBeforeALoadCallNothingAndAnswerNegatively) {
  host_driver host;
  auto summary = host.request(qvengine::make_message(qvengine::get_version_summary_request()));
  ASSERT_TRUE(summary);
  qvengine::PluginVersionSummary s;
  qvengine::read_fields(as_message(*summary), s);
  EXPECT_EQ(narrow(s.browser_name), "INVALID");
  EXPECT_EQ(narrow(s.statistics_name), "");
  EXPECT_FALSE(create(host, 1, false));
  EXPECT_EQ(*host.request(query_get_message(1007, 1)), bytes{0});
  auto size = host.request(browser_message(21, 1));
  ASSERT_TRUE(size);  // no plugin: it cannot measure
  // Width and height as two 32-bit zeros. This differs from a loaded plugin with an unknown
  // browser id, where request 21 gets no answer at all.
  EXPECT_EQ(*size, bytes(8, 0));
}

TEST(PlugrunTest, FailedLoadsAnswerWithTheirTexts) {
  // One failing load and the error text it must give. An empty text marks the row whose message is
  // checked only by its beginning and its closing quote.
  struct row {
    const char* name;
    std::string path;
    std::string parameters;
    std::string text;
  };
  const row rows[] = {
      {"missing library", "/no/such/plugin.so", "", ""},
      {"missing entry", QV_TEST_PLUGINHOST_DIR "/incomplete_plugin.so", "",
       "Plugin does not export required functions, or function lookup failed"},
      {"failed initialisation", testengine_path, "fail_init=\n",
       "Plugin initialization signaled an unknown error"},
      {"failed initialisation with text", testengine_path, "fail_init=no engine today\n", "no engine today"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row gets a fresh host, so no row depends on what an earlier failed load left behind.
    host_driver host;
    qvengine::load_plugin_reply reply = load(host, r.path, r.parameters);
    EXPECT_FALSE(reply.ok);
    const std::string text = narrow(reply.error_text);
    if (r.text.empty()) {
      // rfind with position 0 can match only at the very start, so this is a prefix test. What
      // follows the path is left open, since that wording is not fixed here.
      EXPECT_EQ(text.rfind("Failed to load plugin dll file, error message: \"/no/such/plugin.so: ", 0), 0u)
          << text;
      EXPECT_EQ(text.back(), '"');
    } else {
      EXPECT_EQ(text, r.text);
    }
    // The host stays usable.
    EXPECT_TRUE(host.request(qvengine::make_message(qvengine::ping_request())));
  }
}

TEST(PlugrunTest, MissingHookLibraryEndsTheHostWithCodeOne) {
  // The first folder does not exist; the second is the partial_hook folder of the test build. Both
  // must end the host in the same way.
  for (const char* folder : {"/no/such/folder", QV_TEST_PLUGINHOST_DIR "/partial_hook/"}) {
    SCOPED_TRACE(folder);
    host_driver host;
    ASSERT_TRUE(host.wait_event(kind::host_started));
    host.send(settings_message(folder));
    // The host ends instead of answering, so the load is sent without blocking and its slot is
    // checked afterwards.
    auto slot = host.request_later(load_message(testengine_path, ""));
    EXPECT_EQ(host.wait_exit(), 1);
    // The host has already exited, so short waits are enough to show that neither a load reply nor
    // an exiting event was sent.
    EXPECT_FALSE(slot->wait(100ms));
    EXPECT_FALSE(host.wait_event(kind::host_exiting, nullptr, 100ms));
  }
}

TEST(PlugrunTest, ExceptionOfThePluginEndsTheHostWithCodeOne) {
  host_driver host;
  // The parameter makes the test engine throw from its LoadUri call, so loading and creating a
  // browser still work and only the later request sets it off.
  ASSERT_TRUE(load(host, testengine_path, "throw=LoadUri\n").ok);
  ASSERT_TRUE(create(host, 1));
  qvengine::load_uri_request uri;
  uri.browser_id = 1;
  uri.url = u"http://a.test/";
  host.send(qvengine::make_message(uri));
  // The exception skips the orderly way out: the exit code is 1 instead of 0 and no host_exiting
  // event is sent.
  EXPECT_EQ(host.wait_exit(), 1);
  EXPECT_FALSE(host.wait_event(kind::host_exiting, nullptr, std::chrono::milliseconds(10)));
}

TEST(PlugrunTest, BrowserRequestsReachThePluginAndEventsComeBackInOrder) {
  host_driver host;
  ASSERT_TRUE(load(host, testengine_path, "").ok);
  ASSERT_TRUE(create(host, 1));
  EXPECT_FALSE(create(host, 1, false));  // the id is taken

  qvengine::load_uri_request uri;
  uri.browser_id = 1;
  uri.url = u"http://a.test/";
  host.send(qvengine::make_message(uri));
  bytes navigate, console, complete;
  ASSERT_TRUE(host.wait_event(kind::navigate, &navigate));
  ASSERT_TRUE(host.wait_event(kind::console_message, &console));
  ASSERT_TRUE(host.wait_event(kind::document_complete, &complete));
  EXPECT_EQ(event_id(navigate), 1);
  EXPECT_EQ(event_text(navigate), "http://a.test/");
  EXPECT_EQ(event_text(console), "testengine: loaded http://a.test/");
  // The three waits above do not prove an order, so the end of the recorded list is compared as
  // well. Those waits also guarantee that the list has at least three entries to step back over.
  auto kinds = host.event_kinds();
  EXPECT_EQ(std::vector<std::int32_t>(kinds.end() - 3, kinds.end()),
            (std::vector<std::int32_t>{kind::navigate, kind::console_message, kind::document_complete}));

  auto injected = host.request(script_message(1, u"(function(){})();"));
  ASSERT_TRUE(injected);
  EXPECT_EQ(reply_text(*injected), "OK");
  auto size = host.request(script_message(1, u"return _QV.env.documentSizeStr();"));
  EXPECT_EQ(reply_text(*size), "1024,2048");
  host.send(script_message(1, u"console.log('plain');"));  // no reply expected
  auto pageSize = host.request(browser_message(21, 1));
  ASSERT_TRUE(pageSize);
  // The same size as the script's "1024,2048", as two 32-bit numbers with the low byte first: 1024
  // is 0x400, giving 0, 4, 0, 0, and 2048 is 0x800, giving 0, 8, 0, 0.
  EXPECT_EQ(*pageSize, (bytes{0, 4, 0, 0, 0, 8, 0, 0}));

  // Drops the calls made by creating and loading, so that the whole journal can be compared below.
  clear_journal(host);
  qvengine::set_position_and_size_request move;
  move.browser_id = 1;
  move.x = 5;
  move.y = 6;
  move.width = 70;
  move.height = 80;
  host.send(qvengine::make_message(move));
  host.send(qvengine::make_message(move));  // unchanged: no call
  qvengine::set_base_browser_offset_request offset;
  offset.browser_id = 1;
  offset.first = 10;
  offset.second = 20;
  host.send(qvengine::make_message(offset));  // always one call
  host.send(qvengine::make_message(qvengine::refresh_request{1, true}));
  host.send(qvengine::make_message(qvengine::set_zoom_level_request{1, 1.5f}));
  host.send(qvengine::make_message(qvengine::clipboard_action_request{1, 2}));
  host.send(browser_message(16, 1));
  // Request 13 is answered, unlike the sends before it, and its own call is the Redraw that closes
  // the journal.
  EXPECT_TRUE(host.request(browser_message(13, 1)));
  // The plugin's handle for its first browser, as text. It is not the host's id: browsers created
  // with id 3 or 4 in other tests show up as 101 too.
  const std::string h = "101";
  // The first move gives 5 6 and its repeat adds no line. The offset of 10 and 20 is added to the
  // last position, so 5 + 10 = 15 and 6 + 20 = 26, with the size kept at 70 by 80.
  EXPECT_EQ(journal(host), "SetPositionAndSize " + h + " 5 6 70 80 0\nSetPositionAndSize " + h +
                               " 15 26 70 80 0\nReload " + h + " 1\nSetZoomLevel " + h +
                               " 1.5\nClipboardAction " + h + " 2\nStop " + h + "\nRedraw " + h);
}

TEST(PlugrunTest, UnknownIdsAndKindsDoNothingButRequestsTenAndThirteenAreAnswered) {
  host_driver host;
  ASSERT_TRUE(load(host, testengine_path, "").ok);
  clear_journal(host);
  // No browser 9 was created. Requests expected to stay silent are sent with request_later,
  // because waiting for each of them would only run into a timeout.
  auto silentScript = host.request_later(script_message(9, u"x"));
  auto silentSize = host.request_later(browser_message(21, 9));
  auto ignored5 = host.request_later(browser_message(5, 9));
  auto ignored8 = host.request_later(browser_message(8, 9));
  auto ignoredOther = host.request_later(browser_message(9999, 9));
  host.send(browser_message(16, 9));
  qvengine::load_uri_request uri;
  uri.browser_id = 9;
  host.send(qvengine::make_message(uri));
  auto repaint = host.request(browser_message(13, 9));
  ASSERT_TRUE(repaint);
  EXPECT_TRUE(repaint->empty());
  auto destroyed = host.request(browser_message(10, 9));
  ASSERT_TRUE(destroyed);
  EXPECT_TRUE(destroyed->empty());
  host.send(qvengine::make_message(qvengine::set_2d_scrolling_state_request{9, true}));
  auto focus = host.request(qvengine::make_message(qvengine::global_lose_focus_request()));
  ASSERT_TRUE(focus);
  EXPECT_TRUE(focus->empty());
  // Replies come in order: nothing else was answered before these.
  for (auto& slot : {silentScript, silentSize, ignored5, ignored8, ignoredOther}) EXPECT_EQ(slot->count, 0);
  EXPECT_EQ(journal(host), "");
}

TEST(PlugrunTest, DestroyAnswersAfterTheBrowserIsGoneAndOwedAnswersComeEmpty) {
  host_driver host;
  // With no_answer the engine leaves scripts unanswered, so the reply to the script below is still
  // owed when the browser is destroyed.
  ASSERT_TRUE(load(host, testengine_path, "no_answer=1\n").ok);
  ASSERT_TRUE(create(host, 4));
  auto owed = host.request_later(script_message(4, u"return 1;"));
  auto destroyed = host.request_later(browser_message(10, 4));
  ASSERT_TRUE(host.wait_event(kind::browser_destroyed));
  ASSERT_TRUE(destroyed->wait());
  ASSERT_TRUE(owed->wait());
  // Two zero bytes are an empty string on the channel. The count of 1 shows that the owed request
  // was answered once and not again.
  EXPECT_EQ(owed->payload, (bytes{0, 0}));
  EXPECT_EQ(owed->count, 1);
  EXPECT_TRUE(destroyed->payload.empty());
  EXPECT_NE(journal(host).find("DestroyBrowser 101"), std::string::npos);
}

TEST(PlugrunTest, DestroyOfABrowserThePluginEndedItselfIsAnsweredWithoutDestroyBrowser) {
  host_driver host;
  ASSERT_TRUE(load(host, testengine_path, "").ok);
  ASSERT_TRUE(create(host, 2));
  host.send(script_message(2, u"var _QV = {};"));
  host.send(script_message(2, u"_QV.test.close();"));
  // The event must be in before request 10 goes out; otherwise the host might still know the
  // browser and call DestroyBrowser for it.
  ASSERT_TRUE(host.wait_event(kind::browser_destroyed));
  auto destroyed = host.request(browser_message(10, 2));
  ASSERT_TRUE(destroyed);
  // The journal is not cleared in this test, so it would show a DestroyBrowser call made at any
  // time since the load.
  EXPECT_EQ(journal(host).find("DestroyBrowser"), std::string::npos);
}

TEST(PlugrunTest, ShutDownDestroysReadyBrowsersThenDeinitialisesAndExits) {
  host_driver host;
  ASSERT_TRUE(load(host, testengine_path, "").ok);
  ASSERT_TRUE(create(host, 1));
  ASSERT_TRUE(create(host, 2));
  host.send(qvengine::make_message(qvengine::shutdown_request()));
  // The quit message was sent first and messages are handled in order, so the host is already
  // shutting down when this request arrives.
  EXPECT_FALSE(create(host, 3, false));  // nothing is created after quit
  EXPECT_TRUE(host.wait_event(kind::host_exiting));
  EXPECT_EQ(host.wait_exit(), 0);
  // Taken after the exit, when no more events can be added, so the last entry and the count are
  // final.
  auto kinds = host.event_kinds();
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds.back(), kind::host_exiting);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kind::browser_destroyed), 2);
}

TEST(PlugrunTest, QuitSignalDrainsLikeAQuitMessage) {
  host_driver host;
  ASSERT_TRUE(load(host, testengine_path, "").ok);
  ASSERT_TRUE(create(host, 1));
  kill(host.child(), SIGTERM);
  // The signal must not simply kill the process: the browser is destroyed, the exiting event is
  // sent and the exit code is 0, as after a shutdown request.
  EXPECT_TRUE(host.wait_event(kind::browser_destroyed));
  EXPECT_TRUE(host.wait_event(kind::host_exiting));
  EXPECT_EQ(host.wait_exit(), 0);
}

TEST(PlugrunTest, ShutDownWithABrowserNeverReadyEndsThroughSelfTermination) {
  host_driver host;
  ASSERT_TRUE(load(host, testengine_path, "never_ready=1\n").ok);
  // The browser is accepted but its ready event never comes, so the call must not wait for it.
  ASSERT_TRUE(create(host, 1, false));
  host.send(qvengine::make_message(qvengine::shutdown_request()));
  // The orderly shutdown cannot finish here, so the host ends itself with code 1 and without
  // host_exiting. The limit of 15 seconds leaves it time to give up first.
  EXPECT_EQ(host.wait_exit(15s), 1);
  EXPECT_FALSE(host.wait_event(kind::host_exiting, nullptr, 10ms));
}

TEST(PlugrunTest, KillingTheOwnerEndsTheHostWithEventTwo) {
  host_driver host("shell");
  ASSERT_TRUE(host.wait_event(kind::host_started));
  pid_t plugrun = host.host_pid();
  // Without a real pid there would be no matching stat file under /proc, and the last check would
  // pass without proving anything.
  ASSERT_GT(plugrun, 0);
  ASSERT_TRUE(load(host, testengine_path, "").ok);
  ASSERT_TRUE(create(host, 1));
  kill(host.child(), SIGKILL);  // the shell, plugrun's parent
  // This is the status of the shell, not of plugrun: 128 + 9 = 137 for SIGKILL. The events below
  // come from plugrun, which outlives its parent for a moment.
  EXPECT_EQ(host.wait_exit(), 128 + SIGKILL);
  EXPECT_TRUE(host.wait_event(kind::browser_destroyed));
  EXPECT_TRUE(host.wait_event(kind::host_exiting));
  // The process itself ends (reaped by whoever inherited it).
  const bool gone = eventually(
      [plugrun] {
        // No stat file means the process is gone. A state of Z after the bracketed program name
        // means it has ended but has not been reaped yet, which counts as gone too.
        FILE* f = std::fopen(("/proc/" + std::to_string(plugrun) + "/stat").c_str(), "r");
        if (f == nullptr) return true;
        // Zeroed so that a failed read leaves an empty text, which counts as still running, and
        // the check is tried again.
        char buffer[512] = {};
        std::fgets(buffer, sizeof buffer, f);
        std::fclose(f);
        return std::string(buffer).find(") Z") != std::string::npos;
      },
      10s);
  EXPECT_TRUE(gone);
}

TEST(PlugrunTest, TestCommands) {
  host_driver host;
  ASSERT_TRUE(load(host, testengine_path, "").ok);
  ASSERT_TRUE(create(host, 3));
  tools::ipc::omessage spam;
  // The command asks for an amount of 3, so browser 3 must report the same console line three
  // times.
  spam.append<std::int32_t>(4002).append_wstring(std::u16string(u"spam_console"));
  spam.append_wstring(std::u16string(u"amount")).append<std::int32_t>(3).append<bool>(false);
  host.send(spam);
  for (int i = 0; i < 3; ++i) {
    bytes line;
    ASSERT_TRUE(host.wait_event(kind::console_message, &line));
    EXPECT_EQ(event_id(line), 3);
    EXPECT_EQ(event_text(line), "spam message......");
  }

  tools::ipc::omessage focus;
  focus.append<std::int32_t>(4002).append_wstring(std::u16string(u"focus"));
  focus.append<std::int32_t>(3).append<bool>(true);
  host.send(focus);
  EXPECT_NE(journal(host).find("EnableBrowserFocus 101 1"), std::string::npos);

  tools::ipc::omessage livelock;
  livelock.append<std::int32_t>(4002).append_wstring(std::u16string(u"crash"));
  livelock.append_wstring(std::u16string(u"livelock")).append<std::int32_t>(1);
  // Taken before the send, so the measured time covers the whole second during which the host is
  // kept busy. The ping can be answered only once that is over.
  const auto sent = std::chrono::steady_clock::now();
  host.send(livelock);
  ASSERT_TRUE(host.request(qvengine::make_message(qvengine::ping_request())));
  EXPECT_GE(std::chrono::steady_clock::now() - sent, 1s);

  tools::ipc::omessage error;
  error.append<std::int32_t>(4002).append_wstring(std::u16string(u"crash"));
  error.append_wstring(std::u16string(u"error")).append<std::int32_t>(0);
  host.send(error);
  // This command comes last because it ends the host: SIGABRT gives 128 + 6 = 134, and no exiting
  // event is sent.
  EXPECT_EQ(host.wait_exit(), 128 + SIGABRT);
  EXPECT_FALSE(host.wait_event(kind::host_exiting, nullptr, 10ms));
}

}  // namespace
