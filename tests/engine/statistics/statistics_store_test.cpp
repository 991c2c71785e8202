// The store file: its exact layout, round trips, damaged and truncated files,
// the backup copy, the plain-text form and the load rules of each line.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>

#include "engine/statistics/machine_identifier.h"
#include "engine/statistics/statistics_manager_impl.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/scrambled_stream.h"

namespace {

namespace fs = boost::filesystem;
namespace pt = boost::posix_time;
using qvengine::statistics_manager;
using tools::module_wstring;

// Fills the first 8 bytes of a signed file, unscrambled. A file that does not begin with it is
// read as plain text.
const std::string kSignature("\xBB\xBB\x11\x22\x33\x44\xEE\xEE", 8);

// Works both ways: signed_file scrambles with it and text_of gets the text back, since a second
// pass with the same key restores the bytes.
std::string scramble(const std::string& bytes) {
  std::istringstream in(bytes);
  std::ostringstream out;
  tools::read_scrambled_stream(qvengine::kStatisticsStoreKey, in, out);
  return out.str();
}

// Low byte first whatever the machine's own order: 0x11223344 gives 44 33 22 11.
std::string le32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift));
  return bytes;
}

// A signed store file holding text.
std::string signed_file(const std::u16string& text) {
  // Builds the file by hand and not through save, so the load tests hold their own view of the
  // format: 8 signature bytes, two scrambled bytes for each UTF-16 unit, low byte first, then a
  // 4-byte hash over everything before it. For the text 9-9 that is 8 + 6 + 4 = 18 bytes.
  std::string plain;
  for (char16_t unit : text) {
    plain.push_back(static_cast<char>(unit & 0xFF));
    plain.push_back(static_cast<char>(unit >> 8));
  }
  std::string data = kSignature + scramble(plain);
  return data + le32(qvengine::detail::hash_bytes(data.data(), data.size()));
}

// The text of a signed store file, checked part by part.
std::u16string text_of(const std::string& file) {
  EXPECT_GE(file.size(), 12u);
  // EXPECT goes on after a failure, so this return is what keeps size - 4 below from wrapping
  // round. 12 bytes are the signature and the hash with no text between them.
  if (file.size() < 12) return u"";
  EXPECT_EQ(file.substr(0, 8), kSignature);
  const std::string data = file.substr(0, file.size() - 4);
  EXPECT_EQ(file.substr(file.size() - 4), le32(qvengine::detail::hash_bytes(data.data(), data.size())));
  EXPECT_EQ((file.size() - 12) % 2, 0u);
  const std::string plain = scramble(data.substr(8));
  std::u16string text;
  for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
    // Without the casts a byte such as 0xFC could be negative as a plain char, and its sign bits
    // would fill the upper half of the unit.
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(plain[i]) |
                                         static_cast<unsigned char>(plain[i + 1]) << 8));
  }
  return text;
}

std::u16string u16(const module_wstring& text) {
  return std::u16string(text.begin(), text.end());
}
module_wstring wide(const std::string& text) {
  return module_wstring(text.begin(), text.end());
}

class StatisticsStoreTest : public ::testing::Test {
 protected:
  StatisticsStoreTest() {
    std::ofstream(machine_id_file) << "0123456789abcdef0123456789abcdef\n";
    environment.machine_id_file = machine_id_file;
    environment.user_id = 1000;
    environment.now = [] { return pt::time_from_string("2012-03-07 10:11:12"); };
  }

  // A fresh state on the test folder, not yet loaded.
  std::unique_ptr<statistics_manager::impl> make_state() {
    auto state = std::make_unique<statistics_manager::impl>(environment);
    state->folder = wide(dir.path().string());
    return state;
  }

  // Must stay ahead of the two paths below, which are built from it when the fixture is made.
  qv_test::temp_dir dir;
  const std::string machine_id_file = dir.file("machine-id");
  const std::string store = dir.file("stats.dat");
  qvengine::statistics_environment environment;
};

TEST_F(StatisticsStoreTest, SavedFileLayout) {
  auto state = make_state();
  state->identifier = u"111-222";
  state->last_send = pt::time_from_string("2012-03-07 09:08:07");
  state->values[u"zoom_n"] = u"12";
  state->values[u"country_s"] = u"Gr\u00fc\u00dfe \U0001F600";
  state->values[u"empty_s"] = u"";
  state->values[u"Zeta_n"] = u"1";
  state->save();
  // Values follow the two head lines in order of their character codes, so capital Z (0x5A) comes
  // before small c (0x63). empty_s gets no line, and the last character of country_s takes two
  // UTF-16 units.
  EXPECT_EQ(text_of(qv_test::read_bytes(store)),
            u"111-222\n"
            u"2012-Mar-07 09:08:07\n"
            u"Zeta_n:1\n"
            u"country_s:Gr\u00fc\u00dfe \U0001F600\n"
            u"zoom_n:12\n");
  EXPECT_FALSE(fs::exists(store + ".temp"));
  EXPECT_FALSE(fs::exists(store + ".old"));
}

TEST_F(StatisticsStoreTest, RoundTrip) {
  auto state = make_state();
  state->identifier = u"4000000000-17";
  state->last_send = pt::time_from_string("2013-12-31 23:59:58");
  state->values[u"zoom_n"] = u"-12";
  // Colons after the first belong to the value, so the address comes back whole.
  state->values[u"url_s"] = u"http://a:b@host:81/x";
  state->values[u"first_run_p"] = u"2012-Mar-07";
  state->values[u"gone_n"] = u"";
  state->save();

  auto loaded = make_state();
  EXPECT_TRUE(loaded->load());
  EXPECT_EQ(u16(loaded->identifier), u"4000000000-17");
  EXPECT_EQ(loaded->last_send, pt::time_from_string("2013-12-31 23:59:58"));
  EXPECT_EQ(u16(loaded->values[u"zoom_n"]), u"-12");
  EXPECT_EQ(u16(loaded->values[u"url_s"]), u"http://a:b@host:81/x");
  EXPECT_EQ(u16(loaded->values[u"first_run_p"]), u"2012-Mar-07");
  // count looks without adding, whereas [] would create the missing key and upset the size check
  // below.
  EXPECT_EQ(loaded->values.count(u"gone_n"), 0u);
  EXPECT_EQ(loaded->values.size(), 3u);
}

TEST_F(StatisticsStoreTest, EmptyTableSavesTwoLines) {
  auto state = make_state();
  state->identifier = u"1-2";
  state->last_send = qvengine::never_sent();
  state->save();
  EXPECT_EQ(text_of(qv_test::read_bytes(store)), u"1-2\n1400-Jan-01 00:00:00\n");
  auto loaded = make_state();
  EXPECT_TRUE(loaded->load());
  EXPECT_EQ(u16(loaded->identifier), u"1-2");
  EXPECT_EQ(loaded->last_send, qvengine::never_sent());
  EXPECT_TRUE(loaded->values.empty());
}

TEST_F(StatisticsStoreTest, MissingFileGivesTheFirstRunState) {
  auto state = make_state();
  // false means that no store was loaded, not that the state is unusable: it now holds first-run
  // values dated from environment.now.
  EXPECT_FALSE(state->load());
  EXPECT_EQ(u16(state->identifier), u"2786905223-1336421643");
  EXPECT_EQ(state->last_send, qvengine::never_sent());
  EXPECT_EQ(u16(state->values[u"installed_on_s"]), u"7.3.2012");
  EXPECT_EQ(u16(state->values[u"first_run_p"]), u"2012-Mar-07");
  // The caller saves the first-run state: the time line of a first run.
  state->save();
  const std::u16string text = text_of(qv_test::read_bytes(store));
  EXPECT_EQ(text.substr(0, text.find(u"\ninstalled")),
            u"2786905223-1336421643\n1400-Jan-01 00:00:00\nfirst_run_p:2012-Mar-07");
}

TEST_F(StatisticsStoreTest, OldCopyIsReadWhenTheFileIsMissing) {
  qv_test::write_bytes(store + ".old", signed_file(u"9-9\n2012-Mar-01 00:00:00\nzoom_n:5\n"));
  auto state = make_state();
  EXPECT_TRUE(state->load());
  EXPECT_EQ(u16(state->identifier), u"9-9");
  EXPECT_EQ(u16(state->values[u"zoom_n"]), u"5");
}

TEST_F(StatisticsStoreTest, AnyChangedByteAfterTheSignatureFailsTheCheck) {
  const std::string good = signed_file(u"9-9\n2012-Mar-01 00:00:00\nzoom_n:5\n");
  // The good file has 34 characters, so 8 + 68 + 4 = 80 bytes, and the offsets are 8, 9, 40, 75,
  // 76 and 79: the start, middle and end of the scrambled text, then the first and last hash byte.
  // Signature bytes are left out because changing one makes the file plain text instead.
  for (std::size_t at :
       {std::size_t(8), std::size_t(9), good.size() / 2, good.size() - 5, good.size() - 4, good.size() - 1}) {
    SCOPED_TRACE(at);
    std::string damaged = good;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    qv_test::write_bytes(store, damaged);
    auto state = make_state();
    EXPECT_FALSE(state->load());
    EXPECT_EQ(u16(state->identifier), u"2786905223-1336421643");
    EXPECT_EQ(state->values.count(u"zoom_n"), 0u);
    // The damaged file stays for the caller's save to replace.
    EXPECT_TRUE(fs::exists(store));
  }
}

TEST_F(StatisticsStoreTest, ExtraByteFailsTheCheck) {
  // The bytes before the x form an intact file, so load must notice the surplus and not simply
  // ignore what follows.
  qv_test::write_bytes(store, signed_file(u"9-9\n2012-Mar-01 00:00:00\nzoom_n:5\n") + "x");
  auto state = make_state();
  EXPECT_FALSE(state->load());
  EXPECT_EQ(state->values.count(u"zoom_n"), 0u);
}

TEST_F(StatisticsStoreTest, TruncatedOrUnreadableFileIsRemoved) {
  const std::string good = signed_file(u"9-9\n2012-Mar-01 00:00:00\nzoom_n:5\n");
  std::string changed_signature = good;
  changed_signature[3] = 'X';
  // Unlike a file with a wrong hash, these are deleted by load itself. The last three carry a
  // correct hash and fail on what the text holds: no readable time, no second line, or nothing.
  const std::pair<const char*, std::string> cases[] = {
      {"signature only", kSignature},
      {"signature and three bytes", kSignature + "abc"},
      {"changed signature byte (read as plain text)", changed_signature},
      {"time line that does not parse", signed_file(u"9-9\nyesterday\nzoom_n:5\n")},
      {"identifier only", signed_file(u"9-9")},
      {"empty body", signed_file(u"")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    qv_test::write_bytes(store, c.second);
    auto state = make_state();
    EXPECT_FALSE(state->load());
    EXPECT_FALSE(fs::exists(store));
    // Some cases had a readable identifier 9-9, yet it is not kept: a failed load ends in the full
    // first-run state.
    EXPECT_EQ(u16(state->identifier), u"2786905223-1336421643");
    EXPECT_EQ(state->last_send, qvengine::never_sent());
    EXPECT_EQ(u16(state->values[u"installed_on_s"]), u"7.3.2012");
  }
}

TEST_F(StatisticsStoreTest, PlainTextFormLoadsWithEitherLineEnd) {
  for (const char* line_end : {"\n", "\r\n"}) {
    SCOPED_TRACE(line_end == std::string("\n") ? "LF" : "CR LF");
    const std::string eol(line_end);
    // This form has no signature and no hash. A CR that was not stripped would show up at the end
    // of the identifier and the values.
    qv_test::write_bytes(store, "77-88" + eol + "2011-Nov-05 06:07:08" + eol + "zoom_n:3" + eol +
                                    "country_s:M\xfcnchen" + eol);
    auto state = make_state();
    EXPECT_TRUE(state->load());
    EXPECT_EQ(u16(state->identifier), u"77-88");
    EXPECT_EQ(state->last_send, pt::time_from_string("2011-11-05 06:07:08"));
    EXPECT_EQ(u16(state->values[u"zoom_n"]), u"3");
    // Each byte becomes one character.
    EXPECT_EQ(u16(state->values[u"country_s"]), u"M\u00fcnchen");
    state->save();
    EXPECT_EQ(text_of(qv_test::read_bytes(store)),
              u"77-88\n2011-Nov-05 06:07:08\ncountry_s:M\u00fcnchen\nzoom_n:3\n");
  }
}

TEST_F(StatisticsStoreTest, LinesThatBreakTheRulesAreDroppedOneByOne) {
  // Dropped in turn: an empty line, one with no colon, an empty value, letters for an _n key, a
  // hyphen in the key, a key with no underscore, an unknown last letter, an ampersand and a line
  // separator. Each costs its own line and not the load.
  qv_test::write_bytes(store, signed_file(u"9-9\n2012-Mar-01 00:00:00\n"
                                          u"zoom_n:12\n"
                                          u"\n"
                                          u"no colon here\n"
                                          u"colon_at_end_s:\n"
                                          u"letters_n:twelve\n"
                                          u"two-parts_n:1\n"
                                          u"xn:1\n"
                                          u"zoom_q:1\n"
                                          u"amp_s:a&b\n"
                                          u"sep_s:a\u2028b\n"
                                          u"time_s:12:30:00\n"
                                          u"first_run_p:not a date\n"
                                          u"notes_t:" +
                                          std::u16string(300, u't') +
                                          u"\n"
                                          u"last_s:end"));
  auto state = make_state();
  EXPECT_TRUE(state->load());
  EXPECT_EQ(u16(state->values[u"zoom_n"]), u"12");
  EXPECT_EQ(u16(state->values[u"time_s"]), u"12:30:00");
  // Load does not check that this value is a date, so code that reads first_run_p has to cope with
  // other text.
  EXPECT_EQ(u16(state->values[u"first_run_p"]), u"not a date");
  EXPECT_EQ(state->values[u"notes_t"].size(), 300u);
  EXPECT_EQ(u16(state->values[u"last_s"]), u"end");
  // A missing key would have been added by [] with an empty value and caught above; the size shows
  // that nothing else got in.
  EXPECT_EQ(state->values.size(), 5u);
}

TEST_F(StatisticsStoreTest, ValuesWithFramingCharactersAfterASaveAndLoad) {
  auto state = make_state();
  state->identifier = u"1-2";
  state->values[u"colon_s"] = u"a:b:c";
  state->values[u"amp_s"] = u"a&b";
  // The value is written as it is, so its line feed ends the feed_s line and the rest loads as a
  // zoom_n line of its own.
  state->values[u"feed_s"] = u"before\nzoom_n:999";
  state->values[u"para_s"] = u"a\u2029b";
  state->save();
  auto loaded = make_state();
  EXPECT_TRUE(loaded->load());
  EXPECT_EQ(u16(loaded->values[u"colon_s"]), u"a:b:c");
  // The ampersand costs the whole value and not just the character, as U+2029 does below.
  EXPECT_EQ(loaded->values.count(u"amp_s"), 0u);
  EXPECT_EQ(u16(loaded->values[u"feed_s"]), u"before");
  EXPECT_EQ(u16(loaded->values[u"zoom_n"]), u"999");
  EXPECT_EQ(loaded->values.count(u"para_s"), 0u);
}

TEST_F(StatisticsStoreTest, SaveIntoAMissingFolderIsReported) {
  auto state = make_state();
  // save does not create the folder. It reports the failure by an exception, so a caller that must
  // carry on has to catch it.
  state->folder = wide(dir.file("missing"));
  try {
    state->save();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Failed to write statistics data to the file");
  }
}

}  // namespace
