// The WebKit plugin's parts that need no display: the statement and answer
// rules, the address WebKit loads for a typed one, the query table, and the
// library's description, version summary and icons through its exports; the
// plugin library apart from its engine.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "plugin_api/plugin_description.h"
#include "plugin_api/plugin_interface.h"
#include "plugins/webkit/asked_load.h"
#include "plugins/webkit/first_load_gate.h"
#include "plugins/webkit/page_band.h"
#include "plugins/webkit/script_protocol.h"
#include "plugins/webkit/typed_address.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace webkit_plugin;

TEST(WebKitScriptProtocolTest, OnlyStatementsStartingWithReturnAndASpaceRunAsFunctionBodies) {
  const std::pair<const char16_t*, bool> rows[] = {
      {u"return 1;", true},     {u"return (1);", true}, {u"return;", false}, {u" return 1;", false},
      {u"returned = 1", false}, {u"Return 1;", false},  {u"", false},        {u"1 + 2", false},
  };
  for (const auto& [text, body] : rows) {
    SCOPED_TRACE(std::string(text, text + std::char_traits<char16_t>::length(text)));
    EXPECT_EQ(classify(text).as_function_body, body);
  }
}

TEST(WebKitScriptProtocolTest, PageSizeAnswersAreReadStrictly) {
  struct row {
    const char* text;
    bool ok;
    int width, height;
  };
  const row rows[] = {
      {"1234,2345", true, 1234, 2345},
      {"0,0", true, 0, 0},
      {"1234", false, 0, 0},
      {",5", false, 0, 0},
      {"5,", false, 0, 0},
      {"5,6,7", false, 0, 0},
      {"-5,6", false, 0, 0},
      {"5 ,6", false, 0, 0},
      {"a,b", false, 0, 0},
      {"", false, 0, 0},
      {"99999999,1", false, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    int width = -1, height = -1;
    EXPECT_EQ(parse_page_size(r.text, width, height), r.ok);
    EXPECT_EQ(width, r.width);
    EXPECT_EQ(height, r.height);
  }
}

// WebKit words a failure "<address>:<line>[:<column>]: <message>" when it
// knows where the error lies: the position goes, and a statement of several
// lines keeps its line, counted in the statement as written.
TEST(WebKitScriptProtocolTest, AFailuresMessageLosesWebKitsPositionAndKeepsItsLineInLongStatements) {
  struct row {
    const char* name;
    const char16_t* statement;
    int bodyOffset;
    const char* message;
    const char16_t* answer;
  };
  const row rows[] = {
      {"thrown", u"throw new Error('boom')", 0, "about:script:1:24: Error: boom", u"Error: boom"},
      {"without a column", u"var x = ;", 0, "about:script:1: SyntaxError: Unexpected token ';'",
       u"SyntaxError: Unexpected token ';'"},
      {"without a position", u"nosuchfn(1)", 0, "TypeError: undefined is not a function",
       u"TypeError: undefined is not a function"},
      {"several lines", u"var a = 1;\nthrow 'x';", 0, "about:script:2:10: x", u"x (line 2)"},
      {"a function body's lines", u"return 1 +\n\nnope;", 1, "about:script:4:5: ReferenceError: nope",
       u"ReferenceError: nope (line 3)"},
      {"another address", u"a\nb", 0, "http://page.test/:1:2: E", u"http://page.test/:1:2: E"},
      {"not a position", u"a", 0, "about:script:x: E", u"about:script:x: E"},
      {"no message", u"a", 0, nullptr, u""},
      {"beyond ASCII", u"throw '\u00e9'", 0, "about:script:1:10: \xc3\xa9", u"\u00e9"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(failure_message(r.statement, r.bodyOffset, r.message), r.answer);
  }
}

// Where the view of a browser lies over its page: whole when WebKit can
// draw it; else a band, kept while the shown part stays clear of its inner
// edges, centred on the shown part when it does not.
TEST(WebKitPageBandTest, ABrowserLongerThanABandIsShownThroughTheBandAroundTheShownPart) {
  constexpr int L = kBandLength, M = kBandMargin;
  struct row {
    const char* name;
    int position, length, visible, offset;
    band_axis expected;
  };
  const row rows[] = {
      {"short: whole, unscrolled", -500, 3000, 600, 0, {3000, 0}},
      {"a band long: whole", -500, L, 600, 0, {L, 0}},
      {"a short browser forgets its band", 0, 3000, 600, 9000, {3000, 0}},
      {"long, at its top", 0, 70000, 600, 0, {L, 0}},
      {"the first band serves to its inner margin", -(L - M - 600), 70000, 600, 0, {L, 0}},
      {"a pixel further: centred", -(L - M - 599), 70000, 600, 0, {L, L - M - 599 + 300 - L / 2}},
      {"kept clear of both inner edges", -30000, 70000, 600, 25000, {L, 25000}},
      {"too near the band's top: centred",
       -(25000 + M - 1),
       70000,
       600,
       25000,
       {L, 25000 + M - 1 + 300 - L / 2}},
      {"at the end: the last band", -69400, 70000, 600, 0, {L, 70000 - L}},
      {"the last band has no margin at the page's end", -69400, 70000, 600, 70000 - L, {L, 70000 - L}},
      {"back to the top", 0, 70000, 600, 70000 - L, {L, 0}},
      {"below the pane's top", 100, 70000, 600, 0, {L, 0}},
      {"a pane almost a band long keeps it", -2000, 70000, L - 100, 2000 - 50, {L, 1950}},
      {"nothing shown yet", -40000, 70000, 0, 0, {L, 40000 - L / 2}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const band_axis band = place_band(r.position, r.length, r.visible, r.offset);
    EXPECT_EQ(band.length, r.expected.length);
    EXPECT_EQ(band.offset, r.expected.offset);
  }
}

// Scrolling a page of 70,000 pixels down and up in steps of every size:
// the shown part always lies inside the band, clear of its inner edges,
// and the band moves seldom.
TEST(WebKitPageBandTest, ScrollingThroughALongPageAlwaysShowsItInsideTheBand) {
  constexpr int length = 70000, visible = 700;
  for (int step : {1, 37, 250, 999, 5000}) {
    SCOPED_TRACE(step);
    int offset = 0, moves = 0;
    std::vector<int> tops;
    for (int top = 0; top <= length - visible; top += step) tops.push_back(top);
    for (int top = length - visible; top >= 0; top -= step) tops.push_back(top);
    for (int top : tops) {
      const band_axis band = place_band(-top, length, visible, offset);
      moves += band.offset != offset;
      offset = band.offset;
      ASSERT_EQ(band.length, kBandLength);
      ASSERT_GE(top, offset) << top;
      ASSERT_LE(top + visible, offset + kBandLength) << top;
      if (offset > 0) ASSERT_GE(top, offset + kBandMargin) << top;
      if (offset < length - kBandLength) ASSERT_LE(top + visible, offset + kBandLength - kBandMargin) << top;
    }
    // Each move gains at least half a band less the pane, each way.
    EXPECT_LE(moves, 2 * (length / (kBandLength / 2 - kBandMargin - visible) + 1));
  }
}

TEST(WebKitScriptProtocolTest, BandReportsAreReadStrictly) {
  struct row {
    const char* text;
    bool ok;
    unsigned serial;
    long x, y;
  };
  const row rows[] = {
      {"3,0,5000000", true, 3, 0, 5000000},
      {"12,-1500,2500", true, 12, -1500, 2500},
      {"1,2", false, 0, 0, 0},
      {"1,2,3,4", false, 0, 0, 0},
      {"1,2,", false, 0, 0, 0},
      {"a,2,3", false, 0, 0, 0},
      {"-1,2,3", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {" 1,2,3", false, 0, 0, 0},
      {"1,2.5,3", false, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    unsigned serial = 99;
    long x = 99, y = 99;
    EXPECT_EQ(parse_band_report(r.text, serial, x, y), r.ok);
    EXPECT_EQ(serial, r.serial);
    EXPECT_EQ(x, r.x);
    EXPECT_EQ(y, r.y);
  }
}

TEST(WebKitScriptProtocolTest, TextsConvertBetweenUtf8AndUtf16) {
  const std::u16string text = u"a\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(to_utf8(text), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(to_utf16(to_utf8(text).c_str()), text);
  EXPECT_EQ(to_utf16(nullptr), u"");
  EXPECT_EQ(to_utf16("\xFF\xFE"), u"");  // not UTF-8
}

TEST(WebKitScriptProtocolTest, ConsoleCaptureUsesTheRegisteredHandlerAndSetsTheMarker) {
  const std::string script = console_capture_script();
  EXPECT_NE(script.find(std::string("handlers.") + console_handler_name), std::string::npos);
  EXPECT_NE(script.find("__qvConsoleForwarded"), std::string::npos);
}

TEST(WebKitScriptProtocolTest, ThePageIsToldItsZoomInThousandthsWhateverTheLocale) {
  const struct {
    float zoom;
    const char* value;
  } cases[] = {
      {1.0f, "value: 1000 / 1000,"},   {2.0f, "value: 2000 / 1000,"},          {1.25f, "value: 1250 / 1000,"},
      {0.3333f, "value: 333 / 1000,"}, {0.0001f, "value: 1 / 1000,"},          {0.0f, "value: 1000 / 1000,"},
      {-2.0f, "value: 1000 / 1000,"},  {std::nanf(""), "value: 1000 / 1000,"},
  };
  for (const auto& c : cases) {
    const std::string script = page_zoom_script(c.zoom);
    EXPECT_NE(script.find(c.value), std::string::npos) << c.zoom << ": " << script;
    EXPECT_EQ(script.rfind("Object.defineProperty(window, \"__qvPageZoom\", ", 0), 0u) << script;
    EXPECT_NE(script.find("configurable: true"), std::string::npos) << "replaced at the next change";
  }
}

// Addresses asked of a new view before WebKit has begun its first load wait
// for that beginning, the latest only; once it has begun, or after a stop,
// each goes to WebKit at once. Every held address that never goes is
// counted as dropped, once. Steps: a letter asks for that address (j a
// script address, which begins no load), R is
// WebKit's report of a load's progress, T the holder taking the held
// address (after that report, or when it gives up waiting), S a stop.
TEST(WebKitFirstLoadGateTest, AddressesAskedBeforeTheFirstLoadHasBegunWaitForIt) {
  struct row {
    const char* name;
    const char* steps;
    const char* sent;  // the addresses WebKit is given, in order
    unsigned dropped;  // held addresses never given to WebKit
  };
  const row rows[] = {
      {"the first goes at once", "a", "a", 0},
      {"a second waits for the first load's beginning", "abRT", "ab", 0},
      {"only the latest of several waits", "abcRT", "ac", 1},
      {"each replaced one is dropped", "abcdRT", "ad", 2},
      {"once the first load has begun each goes at once", "aRbc", "abc", 0},
      {"one asked before the held one went replaces it", "abRcT", "ac", 1},
      {"a progress report before any address asked for", "Rab", "ab", 0},
      {"given up waiting: the held one goes, and the next waits again", "abTcRT", "abc", 0},
      {"the held address goes once", "abRTT", "ab", 0},
      {"nothing held: nothing to take", "aRbT", "ab", 0},
      {"a stop forgets the held one; the next is a first load again", "abScdRT", "acd", 1},
      {"a stop after the beginning changes nothing for the next", "aRSbc", "abc", 0},
      {"a script address goes at once and holds nothing back", "jabRT", "jab", 0},
      {"a script address while one is held leaves it held", "abjRT", "ajb", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    first_load_gate gate;
    std::string sent;
    unsigned dropped = 0;
    for (const char* step = r.steps; *step != '\0'; ++step) {
      switch (*step) {
        case 'R':
          gate.load_reported();
          break;
        case 'T':
          sent += gate.take_held();
          break;
        case 'S':
          gate.stop();
          break;
        default: {
          // j stands for a script address.
          const std::string address = *step == 'j' ? "JavaScript:void(0)" : std::string(1, *step);
          if (gate.ask(address)) {
            sent += *step;
          } else {
            EXPECT_TRUE(gate.holding());
          }
        }
      }
      dropped += gate.take_dropped();
    }
    EXPECT_EQ(sent, r.sent);
    EXPECT_EQ(dropped, r.dropped) << "each dropped address ends as a load of its own";
    EXPECT_EQ(gate.take_dropped(), 0u) << "taken once";
  }
}

// A load the program asks for holds the page's own navigations until it has
// its document, whatever the page does meanwhile. Steps: a asks for an
// address (j a script address), B is WebKit beginning a load, C its
// document committed, F its end, S a stop; h is a hold sent to the page,
// r its release.
TEST(WebKitAskedLoadTest, TheLoadAskedForHoldsThePagesNavigationsUntilItHasItsDocument) {
  struct row {
    const char* name;
    const char* steps;
    const char* sent;
  };
  const row rows[] = {
      {"held from the ask to the document", "aBCF", "h"},
      {"a load ended without a document releases", "aBF", "hr"},
      {"the end of the load under way before the ask keeps the hold", "BaFBCF", "h"},
      {"the end of the shown page's own load keeps the hold", "BCaFBF", "hr"},
      {"a stop before the load began releases", "aS", "hr"},
      {"a stop after the document releases nothing", "aBCS", "h"},
      {"a newer address holds again and its own end releases", "aBaFBF", "hhr"},
      {"a script address holds nothing", "jBF", ""},
      {"a script address while held leaves the hold", "ajBCF", "h"},
      {"nothing asked: WebKit's own loads hold nothing", "BCFBF", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    asked_load asked;
    unsigned loads = 0;
    std::string sent;
    for (const char* step = r.steps; *step != '\0'; ++step) {
      switch (*step) {
        case 'a':
        case 'j':
          if (asked.ask(*step == 'j' ? "javascript:void(0)" : "http://127.0.0.1/b", loads)) sent += 'h';
          break;
        case 'B':
          ++loads;
          break;
        case 'C':
          asked.committed(loads);
          break;
        case 'F':
          if (asked.finished(loads)) sent += 'r';
          break;
        case 'S':
          if (asked.stop()) sent += 'r';
          break;
      }
    }
    EXPECT_EQ(sent, r.sent);
    EXPECT_FALSE(asked.holding()) << "every load asked for ended";
  }
}

TEST(WebKitScriptProtocolTest, TheHeldAddressIsWrittenAsAStringLiteral) {
  EXPECT_EQ(script_string("http://a/b?c=1#d"), "\"http://a/b?c=1#d\"");
  EXPECT_EQ(script_string("a\"b\\c\nd\re\tf"), "\"a\\\"b\\\\c\\nd\\re\\u0009f\"");
  const std::string hold = navigation_hold_script("http://x/\"); alert(1); (\"");
  EXPECT_NE(hold.find("\"http://x/\\\"); alert(1); (\\\"\""), std::string::npos) << hold;
  EXPECT_NE(hold.find("window.__qvAskedLoad = held"), std::string::npos);
  EXPECT_NE(std::string(navigation_release_script()).find("__qvAskedLoad"), std::string::npos);
}

TEST(WebKitTypedAddressTest, AnAddressWithoutASchemeIsCompletedAndAnyOtherGoesUnchanged) {
  const struct {
    const char* typed;
    const char* loaded;
  } cases[] = {
      // host[:port][/path]: the web.
      {"127.0.0.1:8765/", "http://127.0.0.1:8765/"},
      {"localhost:8000/a.html", "http://localhost:8000/a.html"},
      {"localhost", "http://localhost"},
      {"localhost:8000", "http://localhost:8000"},
      {"www.example.test/a/b.html?q=1#top", "http://www.example.test/a/b.html?q=1#top"},
      {"example.test?q=1", "http://example.test?q=1"},
      {"my_host-2.test:65535/x y", "http://my_host-2.test:65535/x y"},
      {"[::1]:8080/a", "http://[::1]:8080/a"},
      {"[::1]", "http://[::1]"},
      // An absolute path: a file.
      {"/home/me/page.html", "file:///home/me/page.html"},
      {"/", "file:///"},
      // Whole addresses and anything else: unchanged.
      {"http://127.0.0.1:8765/", "http://127.0.0.1:8765/"},
      {"HTTPS://Example.test/", "HTTPS://Example.test/"},
      {"file:///tmp/a.html", "file:///tmp/a.html"},
      {"about:blank", "about:blank"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"mailto:me@example.test", "mailto:me@example.test"},
      {"data:text/html,<p>1</p>", "data:text/html,<p>1</p>"},
      {"view-source:http://a.test/", "view-source:http://a.test/"},
      {"localhost:", "localhost:"},
      {"localhost:123456/", "localhost:123456/"},
      {"localhost:80a/", "localhost:80a/"},
      {"user@localhost/", "user@localhost/"},
      {"two words", "two words"},
      {" localhost/", " localhost/"},
      {"[::1/", "[::1/"},
      {"//host/share", "//host/share"},
      {"C:\\pages\\a.html", "C:\\pages\\a.html"},
      // Nothing: a blank page.
      {"", "about:blank"},
  };
  for (const auto& c : cases) EXPECT_EQ(load_address(c.typed), c.loaded) << "typed: " << c.typed;
}

// The library through its exports, as the engine library and plugrun use it.
class WebKitLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");  // InitializePlugin must find no display
    library_ = dlopen(QV_OUTPUT_DIR "/plugins/webkit.so", RTLD_NOW | RTLD_LOCAL);
  }
  template <class Fn>
  static Fn entry(const char* name) {
    return reinterpret_cast<Fn>(library_ ? dlsym(library_, name) : nullptr);
  }
  static void* library_;
};
void* WebKitLibraryTest::library_ = nullptr;

TEST_F(WebKitLibraryTest, ExportsEveryEntryPoint) {
  ASSERT_NE(library_, nullptr) << dlerror();
  for (const char* name : plugin_api::plugin_entry_names) EXPECT_NE(dlsym(library_, name), nullptr) << name;
  EXPECT_NE(dlsym(library_, plugin_api::load_plugin_ipc_info_name), nullptr);
}

TEST_F(WebKitLibraryTest, DescribesOneBrowserEntry) {
  auto describe = entry<plugin_api::LoadPluginIpcInfo_fn>(plugin_api::load_plugin_ipc_info_name);
  ASSERT_NE(describe, nullptr);
  plugin_api::plugin_ipc_info info;
  describe(&info);
  EXPECT_EQ(std::u16string(info.name.begin(), info.name.end()), u"WebKit");
  EXPECT_NE(info.description, u"UNINITIALIZED");
  EXPECT_FALSE(info.process_per_browser);
  EXPECT_EQ(info.folder_mode, 1);
  ASSERT_EQ(info.browsers.size(), 1u);
  EXPECT_TRUE(info.browsers[0].init_parameters.empty());
  EXPECT_TRUE(info.browsers[0].host_suffix.empty());
}

TEST_F(WebKitLibraryTest, VersionSummaryNamesTheEngineAndItsIconsLieBesideIt) {
  auto load = entry<plugin_api::LoadPluginVersionSummary_fn>("LoadPluginVersionSummary");
  ASSERT_NE(load, nullptr);
  plugin_api::PluginVersionSummary summary;
  summary.browser_name = u"INVALID";
  load(&summary);
  const std::string name(summary.browser_name.begin(), summary.browser_name.end());
  EXPECT_EQ(name.rfind("WebKit 2.", 0), 0u) << name;
  EXPECT_EQ(std::u16string(summary.short_browser_name.begin(), summary.short_browser_name.end()), u"WebKit");
  EXPECT_EQ(std::u16string(summary.statistics_name.begin(), summary.statistics_name.end()), u"webkit");
  EXPECT_FALSE(summary.mobile);
  for (int id : {summary.icon_id_16, summary.icon_id_32}) {
    SCOPED_TRACE(id);
    std::ifstream icon(QV_OUTPUT_DIR "/plugins/webkit." + std::to_string(id) + ".png", std::ios::binary);
    std::string head(8, '\0');
    ASSERT_TRUE(icon.read(&head[0], 8));
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
  }
}

TEST_F(WebKitLibraryTest, InitialisationWithoutADisplayFailsWithItsReason) {
  auto init = entry<plugin_api::InitializePlugin_fn>("InitializePlugin");
  ASSERT_NE(init, nullptr);
  std::istringstream parameters("");
  tools::module_wstring error;
  EXPECT_FALSE(init(parameters, error));
  EXPECT_EQ(std::u16string(error.begin(), error.end()), u"WebKit needs an X display");
}

// Describing the plugin loads a small library: webkit.so needs neither
// WebKit nor GTK; its engine, beside it, does.
TEST(WebKitPluginFileTest, ThePluginLibraryLeavesWebKitToItsEngine) {
  const auto needed = [](const std::string& file) {
    std::string lines;
    if (FILE* dump = ::popen(("/usr/bin/objdump -p '" + file + "'").c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, dump) != nullptr) {
        if (std::string(line).find("NEEDED") != std::string::npos) lines += line;
      }
      ::pclose(dump);
    }
    return lines;
  };
  const std::string plugin = needed(QV_OUTPUT_DIR "/plugins/webkit.so");
  const std::string engine = needed(QV_OUTPUT_DIR "/plugins/webkit.engine");
  ASSERT_NE(plugin.find("libc.so"), std::string::npos) << "objdump read the plugin";
  for (const char* heavy : {"webkit2gtk", "javascriptcoregtk", "libgtk-3", "libglib-2.0"}) {
    EXPECT_EQ(plugin.find(heavy), std::string::npos) << heavy << "\n" << plugin;
  }
  EXPECT_NE(engine.find("webkit2gtk"), std::string::npos) << engine;
}

// Without its engine beside it, the plugin fails its initialisation with
// the reason, and its other entry points answer zero values.
TEST(WebKitPluginFileTest, WithoutItsEngineThePluginFailsToInitialiseWithTheReason) {
  qv_test::temp_dir dir;
  const std::string copy = dir.file("webkit.so");
  boost::filesystem::copy_file(QV_OUTPUT_DIR "/plugins/webkit.so", copy);
  void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto init = reinterpret_cast<plugin_api::InitializePlugin_fn>(dlsym(library, "InitializePlugin"));
  auto progress = reinterpret_cast<plugin_api::GetLoadProgress_fn>(dlsym(library, "GetLoadProgress"));
  auto load = reinterpret_cast<plugin_api::LoadUri_fn>(dlsym(library, "LoadUri"));
  ASSERT_TRUE(init && progress && load);
  std::istringstream parameters("");
  tools::module_wstring error;
  EXPECT_FALSE(init(parameters, error));
  const std::u16string reason(error.begin(), error.end());
  EXPECT_NE(reason.find(u"webkit.engine"), std::u16string::npos);
  EXPECT_EQ(progress(1), 0);
  load(1, u"about:blank");
}

TEST_F(WebKitLibraryTest, QueriesAnswerTheCatalogueKeysInTheirTypes) {
  auto getBool = entry<plugin_api::QGetBool_fn>("QGetBool");
  auto getInt = entry<plugin_api::QGetInt_fn>("QGetInt");
  auto getFloat = entry<plugin_api::QGetFloat_fn>("QGetFloat");
  auto getString = entry<plugin_api::QGetString_fn>("QGetString");
  auto setBool = entry<plugin_api::QSetBool_fn>("QSetBool");
  ASSERT_TRUE(getBool && getInt && getFloat && getString && setBool);
  bool ok = false;
  EXPECT_TRUE(getBool(1007, &ok));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(getBool(1006, &ok));
  EXPECT_FALSE(getBool(1003, &ok));
  EXPECT_TRUE(ok);
  EXPECT_EQ(getInt(1008, &ok), 60);
  EXPECT_TRUE(ok);
  EXPECT_EQ(getFloat(1001, &ok), 0.0f);
  EXPECT_TRUE(ok);
  getBool(1005, &ok);
  EXPECT_FALSE(ok);
  getString(1001, &ok);
  EXPECT_FALSE(ok);
  ok = true;
  setBool(1007, false, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(getBool(1007, &ok));  // unchanged
}

// The tests' page server names what it serves by the path's ending: a page
// in standards mode takes a linked sheet or script only with its own type.
TEST(WebKitPageServerTest, SheetsAndScriptsAreServedWithTheirOwnTypes) {
  qv_test::page_server server({{"/site.css", "p {}"}, {"/app.js", "1;"}, {"/page", "<p>x</p>"}});
  const auto head_of = [&](const std::string& path) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(server.url("").substr(17))));
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
      if (send(s, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (ssize_t got; (got = read(s, buffer, sizeof buffer)) > 0;)
          answer.append(buffer, static_cast<std::size_t>(got));
      }
    }
    close(s);
    return answer.substr(0, answer.find("\r\n\r\n"));
  };
  const std::pair<const char*, const char*> rows[] = {
      {"/site.css", "Content-Type: text/css; charset=utf-8"},
      {"/app.js", "Content-Type: text/javascript; charset=utf-8"},
      {"/page", "Content-Type: text/html; charset=utf-8"},
  };
  for (const auto& [path, type] : rows) {
    SCOPED_TRACE(path);
    const std::string head = head_of(path);
    EXPECT_NE(head.find(std::string("\r\n") + type + "\r\n"), std::string::npos) << head;
  }
}

}  // namespace
