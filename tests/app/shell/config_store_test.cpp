// The key/value store of config.ini: lines, look-ups, and the form of the
// texts the single-byte lines cannot hold.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/shell/config_store.h"
#include "app/shell/config_text.h"
#include "tests/app/shell/shell_files_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using qv_test::points;
using qv_test::points_of;
using qv_test::read_bytes;
using qv_test::write_bytes;

class ConfigStoreTest : public ::testing::Test {
 protected:
  // A store loaded from bytes written to a file.
  // What the load wrote on standard error (a damaged file's line) is kept
  // in said.
  ConfigStore LoadBytes(const std::string& bytes, bool expected = true) {
    write_bytes(path(), bytes);
    ConfigStore store;
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.Load(wxString::FromUTF8(path())), expected);
    said = testing::internal::GetCapturedStderr();
    return store;
  }
  // The bytes a store of pairs saves, and the store they load back into.
  std::string SaveBytes(const ConfigStore& store) {
    EXPECT_TRUE(store.Save(wxString::FromUTF8(path())));
    return read_bytes(path());
  }
  std::string path() const { return dir.file("config.ini"); }

  qv_test::temp_dir dir;
  std::string said;
};

TEST_F(ConfigStoreTest, LinesSplitIntoKeysAndValues) {
  struct line_case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> pairs;
    // Whether the file counts as damaged (its lines still load).
    bool damaged = false;
  };
  const line_case cases[] = {
      {"two equals signs", "a=b=c\r\n", {{"a", "b=c"}}},
      {"no equals sign", "whole line\r\n", {{"", "whole line"}}},
      {"empty line", "\r\n", {{"", ""}}},
      {"white space kept", " k = v \r\n", {{" k ", " v "}}},
      {"CR LF and lone LF both end lines", "a=1\r\nb=2\nc=3\r\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"last line without a line end", "a=1\r\nb=2", {{"a", "1"}, {"b", "2"}}},
      {"lone CR inside a line", "a=x\ry\r\n", {{"a", "x\ry"}}},
      {"CR ending a value", "a=x\r\r\n", {{"a", "x\r"}}},
      {"0x1A at the end", "a=1\r\nb=2\r\n\x1A", {{"a", "1"}, {"b", "2"}}},
      {"0x1A ends the file, what follows is damage",
       "a=1\r\nb=2\x1A"
       "c=3\r\n",
       {{"a", "1"}, {"b", "2"}},
       true},
      {"duplicates kept in order", "k=1\r\nk=2\r\n", {{"k", "1"}, {"k", "2"}}},
      {"nothing", "", {}},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigStore store = LoadBytes(c.bytes);
    EXPECT_EQ(said.empty(), !c.damaged) << said;
    ASSERT_EQ(store.GetPairs().size(), c.pairs.size());
    for (std::size_t i = 0; i < c.pairs.size(); ++i) {
      EXPECT_EQ(store.GetPairs()[i].first, wxString::From8BitData(c.pairs[i].first.c_str()));
      EXPECT_EQ(points_of(store.GetPairs()[i].second),
                points_of(wxString::From8BitData(c.pairs[i].second.data(), c.pairs[i].second.size())));
    }
  }
}

TEST_F(ConfigStoreTest, LookUpsTakeTheFirstExactKey) {
  const ConfigStore store = LoadBytes(" Startup=2\r\nStartup=1\r\nStartup=2\r\nstartup=3\r\nnoequals\r\n");
  EXPECT_EQ(store.GetInt("Startup", 7), 1);
  EXPECT_EQ(store.Find("Startup"), 1);
  EXPECT_EQ(store.Find(" Startup"), 0);
  EXPECT_EQ(store.Find("STARTUP"), -1);
  EXPECT_EQ(store.GetString("startup", "d"), "3");
  // A line without "=" has an empty key and matches no named key.
  EXPECT_EQ(store.GetString("noequals", "fallback"), "fallback");
  EXPECT_EQ(store.GetString("", "fallback"), "noequals");

  const ConfigStore blank = LoadBytes(" Startup=2\r\n");
  EXPECT_EQ(blank.GetInt("Startup", 7), 7);
  EXPECT_EQ(blank.GetString("Missing", "d"), "d");
}

TEST_F(ConfigStoreTest, IntegersAreReadFromTheStartOfTheValue) {
  struct int_case {
    const char* value;
    std::int32_t expected;
  };
  const int_case cases[] = {
      {"", 0},
      {"12ab", 12},
      {"ab", 0},
      {"+7", 7},
      {" -3", -3},
      {"\t 42", 42},
      {"- 3", 0},
      {"--3", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"000000000000000000000000000000012", 12},
  };
  for (const int_case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\"");
    ConfigStore store;
    store.SetString("Startup", c.value);
    EXPECT_EQ(store.GetInt("Startup", 5), c.expected);
  }
  ConfigStore none;
  EXPECT_EQ(none.GetInt("Startup", 5), 5);
}

TEST_F(ConfigStoreTest, SettersAppendAndSaveInOrderWithCrLf) {
  ConfigStore store;
  store.SetInt("Version", 1);
  store.SetString("HomePage", "about:blank");
  store.SetInt("Startup", -20);
  store.SetInt("Version", 2);
  EXPECT_EQ(SaveBytes(store), "Version=1\r\nHomePage=about:blank\r\nStartup=-20\r\nVersion=2\r\n");
  EXPECT_EQ(store.GetInt("Version", 0), 1);
}

TEST_F(ConfigStoreTest, RestrictedPluginsSkipEmptyPieces) {
  struct list_case {
    const char* file;
    std::vector<std::string> expected;
  };
  const list_case cases[] = {
      {"RestrictedPlugins=,a,,b,\r\n", {"a", "b"}},
      {"RestrictedPlugins= a ,b\r\n", {" a ", "b"}},
      {"RestrictedPlugins=\r\n", {}},
      {"RestrictedPlugins=,,,\r\n", {}},
      {"Other=a\r\n", {}},
  };
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.file);
    const ConfigStore store = LoadBytes(c.file);
    std::vector<wxString> list{"kept"};
    store.GetRestrictedPlugins(list);
    ASSERT_EQ(list.size(), c.expected.size() + 1);
    EXPECT_EQ(list[0], "kept");
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(list[i + 1], c.expected[i]);
  }
}

// Every single-byte character except the two that break lines is written as
// its one byte, and reads back as itself.
TEST_F(ConfigStoreTest, SingleByteTextsAreWrittenAsTheirBytes) {
  std::u32string all;
  std::string bytes = "k=";
  for (char32_t c = 1; c <= 0xFF; ++c) {
    if (c == U'\n' || c == 0x1A) continue;
    all.push_back(c);
    bytes.push_back(static_cast<char>(c));
  }
  bytes += "\r\n";
  ConfigStore store;
  store.SetString("k", points(all));
  EXPECT_EQ(SaveBytes(store), bytes);
  const ConfigStore loaded = LoadBytes(bytes);
  ASSERT_EQ(loaded.GetPairs().size(), 1u);
  EXPECT_EQ(points_of(loaded.GetString("k", "")), all);
}

TEST_F(ConfigStoreTest, TextsTheLinesCannotHoldRoundTripInTheEscapedForm) {
  std::u32string all255;
  for (char32_t c = 1; c <= 0xFF; ++c) all255.push_back(c);
  struct text_case {
    const char* name;
    std::u32string key;
    std::u32string value;
    // The line the save writes (without CR LF); empty: not checked.
    std::string line;
  };
  const text_case cases[] = {
      {"all 255 single-byte characters", U"k", all255, ""},
      {"beyond U+00FF", U"k", U"/opt/\u7F16\u8F91 tools/\U0001F600",
       "k=%%UTF-8:/opt/%E7%BC%96%E8%BE%91 tools/%F0%9F%98%80"},
      {"line feed", U"k", U"a\nb", "k=%%UTF-8:a%0Ab"},
      {"U+001A", U"k",
       U"a\x1A"
       U"b",
       "k=%%UTF-8:a%1Ab"},
      {"U+0000", U"k", std::u32string(U"a\0b", 3), "k=%%UTF-8:a%00b"},
      {"percent and equals inside", U"k", U"50%=\u0100", "k=%%UTF-8:50%25%3D%C4%80"},
      {"Latin-1 beside a wide character", U"k", U"\u00E9\u0100", "k=%%UTF-8:%C3%A9%C4%80"},
      {"lone CR stays a raw byte", U"k", U"a\rb", "k=a\rb"},
      {"CR ending a value stays a raw byte", U"k", U"ab\r", "k=ab\r"},
      {"key with an equals sign", U"a=b", U"v", "%%UTF-8:a%3Db=v"},
      {"key with a line feed", U"a\nb", U"v", "%%UTF-8:a%0Ab=v"},
      {"key beyond U+00FF", U"\u0416", U"\u0416", "%%UTF-8:%D0%96=%%UTF-8:%D0%96"},
      {"equals sign in a value needs no escape", U"k", U"a=b", "k=a=b"},
      {"a value that merely begins with the marker", U"k", U"%%UTF-8:abc", "k=%%UTF-8:abc"},
      {"a value that is an escaped form itself", U"k", U"%%UTF-8:%E7%BC%96",
       "k=%%UTF-8:%25%25UTF-8:%25E7%25BC%2596"},
      {"an escaped form of an escaped form", U"k", U"%%UTF-8:%25%25UTF-8:%25E7%25BC%2596", ""},
      {"a key that is an escaped form", U"%%UTF-8:a%3Db", U"v", "%%UTF-8:%25%25UTF-8:a%253Db=v"},
      {"a value that looks escaped but needs no escape", U"k", U"%%UTF-8:a%3Db", "k=%%UTF-8:a%3Db"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigStore store;
    store.SetString(points(c.key), points(c.value));
    store.SetInt("after", 1);
    const std::string bytes = SaveBytes(store);
    EXPECT_EQ(bytes.find('\0'), std::string::npos);
    EXPECT_EQ(bytes.find('\x1A'), std::string::npos);
    if (!c.line.empty()) {
      EXPECT_EQ(bytes, c.line + "\r\nafter=1\r\n");
    }
    const ConfigStore loaded = LoadBytes(bytes);
    ASSERT_EQ(loaded.GetPairs().size(), 2u);
    EXPECT_EQ(points_of(loaded.GetPairs()[0].first), c.key);
    EXPECT_EQ(points_of(loaded.GetPairs()[0].second), c.value);
    EXPECT_EQ(loaded.GetInt("after", 0), 1);
    // Loaded and saved again, the bytes stay.
    EXPECT_EQ(SaveBytes(loaded), bytes);
  }
}

// Lines of files that were never written by this form: each reads as the
// plain text it is and saves back unchanged.
TEST_F(ConfigStoreTest, PlainLinesThatLookEscapedStayByteExact) {
  const char* lines[] = {
      "k=%%UTF-8:abc",        // escapes a text that needs none
      "k=%%UTF-8:%e7%bc%96",  // lower-case digits
      "k=%%UTF-8:%41",        // escapes a byte that needs none
      "k=%%UTF-8:%C3",        // cut UTF-8
      "k=%%UTF-8:%C0%80",     // overlong UTF-8
      "k=%%UTF-8:%ED%A0%80",  // a surrogate
      "k=%%UTF-8:%E7%BC%9",   // cut escape
      "k=%%UTF-8:\xE9%0A",    // a raw byte above 0x7F
      "k=%%utf-8:%0A",        // another marker
      "%%UTF-8:%3D=v",        // a sound escaped key: "=" needs the form in a key
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const std::string bytes = std::string(line) + "\r\n";
    const ConfigStore loaded = LoadBytes(bytes);
    ASSERT_EQ(loaded.GetPairs().size(), 1u);
    EXPECT_EQ(SaveBytes(loaded), bytes);
  }
  // The last one reads as the key "=".
  EXPECT_EQ(LoadBytes("%%UTF-8:%3D=v\r\n").GetString("=", ""), "v");
  // A sound escaped value reads as its text.
  EXPECT_EQ(points_of(LoadBytes("k=%%UTF-8:%E7%BC%96\r\n").GetString("k", "")), U"\u7F16");
}

TEST_F(ConfigStoreTest, AValueWithALineBreakForgesNoKey) {
  ConfigStore store;
  store.SetString("ExternalEditorPath", "x\r\nRestrictedPlugins=webkit.so");
  store.SetString("HomePage", points(U"a\x1A"
                                     U"b"));
  store.SetInt("AutoRefresh", 0);
  SaveBytes(store);
  const ConfigStore loaded = LoadBytes(read_bytes(path()));
  ASSERT_EQ(loaded.GetPairs().size(), 3u);
  std::vector<wxString> restricted;
  loaded.GetRestrictedPlugins(restricted);
  EXPECT_TRUE(restricted.empty());
  EXPECT_EQ(loaded.Find("RestrictedPlugins"), -1);
  EXPECT_EQ(loaded.GetString("ExternalEditorPath", ""), "x\r\nRestrictedPlugins=webkit.so");
  // The U+001A did not cut the file: the line after it is there.
  EXPECT_EQ(loaded.GetInt("AutoRefresh", 1), 0);
}

TEST_F(ConfigStoreTest, EncodeDecodeAgreeOnWhatNeedsTheEscapedForm) {
  EXPECT_FALSE(config_text::NeedsEscapedForm("plain", true));
  EXPECT_FALSE(config_text::NeedsEscapedForm("a=b", false));
  EXPECT_TRUE(config_text::NeedsEscapedForm("a=b", true));
  EXPECT_TRUE(config_text::NeedsEscapedForm(points(U"\u0100"), false));
  // Not a Unicode scalar value: written as U+FFFD.
  EXPECT_EQ(points_of(config_text::Decode(config_text::Encode(points(U"a\xD800"), false), false)),
            U"a\uFFFD");
  EXPECT_EQ(config_text::Encode(points(U"a\xD800"), false), "%%UTF-8:a%EF%BF%BD");
}

TEST_F(ConfigStoreTest, MissingFileLoadsNothingAndFailsAndAnUnwritableOneFailsToSave) {
  ConfigStore store;
  store.SetString("stale", "pair");
  EXPECT_FALSE(store.Load(wxString::FromUTF8(dir.file("none.ini"))));
  EXPECT_TRUE(store.GetPairs().empty());
  store.SetInt("Version", 1);
  EXPECT_FALSE(store.Save(wxString::FromUTF8(dir.file("no/such/folder/config.ini"))));
}

}  // namespace
