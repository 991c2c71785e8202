// The address-bar history in memory and in history.dat.

#include <gtest/gtest.h>
#include <wx/app.h>

#include <string>
#include <vector>

#include "app/controls/address_bar_history.h"
#include "app/shell/history_file.h"
#include "app/shell/main_address_bar_history.h"
#include "tests/app/shell/shell_files_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

using qv_test::hex;
using qv_test::points;
using qv_test::points_of;
using qv_test::read_bytes;
using qv_test::utf16le;
using qv_test::write_bytes;

// Builds the eight bytes that open history.dat: the fixed bytes 07 00 00 00, then count as four
// bytes, lowest first. Header(25) ends in 19 00 00 00 and Header(-1) in four FF bytes. The length
// 4 is passed explicitly because a plain C string would stop at the first zero byte.
std::string Header(std::int32_t count) {
  std::string out = std::string("\x07\0\0\0", 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
  return out;
}

// One entry as the file holds it: its UTF-16 units, low byte first, closed by a line feed that is
// itself a two-byte unit. Line(u"a") is 61 00 0A 00. Again the explicit length keeps the zero
// byte.
std::string Line(const std::u16string& text) {
  return utf16le(text) + std::string("\x0A\0", 2);
}

// Copies the list so that it can be compared with a vector literal in one step. begin() and end()
// come from two calls, so GetEntries must hand out the same container both times, not a fresh
// copy.
std::vector<wxString> Entries(const CQVAddressBarHistory& history) {
  return std::vector<wxString>(history.GetEntries().begin(), history.GetEntries().end());
}

// Each test gets a fixture object of its own and with it a fresh folder, so no history.dat exists
// until the test or the history writes one. bytes() then gives an empty string, which some tests
// use as the sign that nothing was written.
class AddressBarHistoryTest : public ::testing::Test {
 protected:
  wxString path() const { return wxString::FromUTF8(dir.file("history.dat")); }
  std::string bytes() const { return read_bytes(dir.file("history.dat")); }

  qv_test::temp_dir dir;
};

TEST_F(AddressBarHistoryTest, EmptyListIsSavedAsItsHeaderAlone) {
  CQVMainAddressBarHistory history(path());
  ASSERT_TRUE(history.Save());
  EXPECT_EQ(hex(bytes()), "07 00 00 00 00 00 00 00");
}

TEST_F(AddressBarHistoryTest, AddStoresSchemeAndHostInLowerCaseAtTheFrontAndSaves) {
  CQVMainAddressBarHistory history(path());
  history.Add("http://first.test/");
  // Only the scheme and host change case; path, query and fragment keep theirs, since servers may
  // tell them apart.
  history.Add("HTTP://Example.COM/Docs/Page.HTML?Q=A#Top");
  EXPECT_EQ(Entries(history),
            (std::vector<wxString>{"http://example.com/Docs/Page.HTML?Q=A#Top", "http://first.test/"}));
  EXPECT_EQ(bytes(),
            Header(2) + Line(u"http://example.com/Docs/Page.HTML?Q=A#Top") + Line(u"http://first.test/"));
}

TEST_F(AddressBarHistoryTest, AddingAnOlderAddressAgainMovesItToTheFront) {
  CQVMainAddressBarHistory history(path());
  // Each Add goes to the front, so the list now reads c, b, a. Adding a again gives a, c, b, and
  // adding b after that gives b, a, c.
  for (const char* url : {"http://a.test/One", "http://b.test/", "http://c.test/"}) history.Add(url);
  // Equal once scheme and host are lower-cased; the path's case decides.
  history.Add("HTTP://A.TEST/One");
  EXPECT_EQ(Entries(history),
            (std::vector<wxString>{"http://a.test/One", "http://c.test/", "http://b.test/"}));
  history.Add("http://b.test/");
  EXPECT_EQ(Entries(history),
            (std::vector<wxString>{"http://b.test/", "http://a.test/One", "http://c.test/"}));
  // Another path case is another page.
  history.Add("http://a.test/one");
  EXPECT_EQ(history.GetEntries().size(), 4u);
  // Bytes 4 to 7 are the count. Nothing here calls Save, so a 4 in the file shows that Add itself
  // rewrote it.
  EXPECT_EQ(bytes().substr(4, 4), std::string("\x04\0\0\0", 4));
}

TEST_F(AddressBarHistoryTest, TheTwentyFirstAddressPushesTheOldestOut) {
  CQVMainAddressBarHistory history(path());
  // The limit is 20 entries and the newest stands first, so after 21 additions site1 is gone,
  // site21 is at the front and site2 at the back.
  for (int i = 1; i <= 21; ++i) history.Add(wxString::Format("http://site%d.test/", i));
  ASSERT_EQ(history.GetEntries().size(), 20u);
  EXPECT_EQ(history.GetEntries().front(), "http://site21.test/");
  EXPECT_EQ(history.GetEntries().back(), "http://site2.test/");
  const std::string saved = bytes();
  EXPECT_EQ(saved.substr(0, 8), Header(20));
  // A second object knows only what the file says, so equal lists prove that the order survives
  // the round trip too.
  CQVMainAddressBarHistory reloaded(path());
  reloaded.Load();
  EXPECT_EQ(Entries(reloaded), Entries(history));
}

TEST_F(AddressBarHistoryTest, LoadedEntriesAreTakenAsTheyStand) {
  // Capitals and duplicates, as another writer may have left them.
  const std::string file = Header(4) + Line(u"HTTP://Dup.TEST/") + Line(u"http://x.test/") +
                           Line(u"HTTP://Dup.TEST/") + Line(u"http://dup.test/");
  write_bytes(dir.file("history.dat"), file);
  CQVMainAddressBarHistory history(path());
  history.Load();
  EXPECT_EQ(Entries(history), (std::vector<wxString>{"HTTP://Dup.TEST/", "http://x.test/", "HTTP://Dup.TEST/",
                                                     "http://dup.test/"}));
  EXPECT_FALSE(history.GetFile().IsDamaged());
  // Saved unchanged, byte for byte.
  ASSERT_TRUE(history.Save());
  EXPECT_EQ(bytes(), file);
  // Add removes at most one older copy of what it stores.
  history.Add("HTTP://DUP.test/");
  EXPECT_EQ(Entries(history), (std::vector<wxString>{"http://dup.test/", "HTTP://Dup.TEST/", "http://x.test/",
                                                     "HTTP://Dup.TEST/"}));
}

// The limit of 20 does not trim a loaded list. Once the list is that long, Add lets one entry go
// for the one it brings, so 25 stay 25 rather than shrinking to 20.
TEST_F(AddressBarHistoryTest, ALongerFileLoadsWholeAndAddKeepsItsLength) {
  std::string file = Header(25);
  for (int i = 1; i <= 25; ++i)
    file += Line(u"http://old" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".test/");
  write_bytes(dir.file("history.dat"), file);
  CQVMainAddressBarHistory history(path());
  history.Load();
  ASSERT_EQ(history.GetEntries().size(), 25u);
  history.Add("http://new.test/");
  EXPECT_EQ(history.GetEntries().size(), 25u);
  EXPECT_EQ(history.GetEntries().front(), "http://new.test/");
  EXPECT_EQ(bytes().substr(0, 8), Header(25));
  // Shorter only when Add also removes an older copy.
  history.Add("http://oldc.test/");
  EXPECT_EQ(history.GetEntries().size(), 24u);
}

TEST_F(AddressBarHistoryTest, LoadAppendsBehindWhatIsThere) {
  write_bytes(dir.file("history.dat"), Header(1) + Line(u"http://file.test/"));
  CQVMainAddressBarHistory history(path());
  history.CQVAddressBarHistory::Add("http://memory.test/");
  history.Load();
  EXPECT_EQ(Entries(history), (std::vector<wxString>{"http://memory.test/", "http://file.test/"}));
}

TEST_F(AddressBarHistoryTest, AddressesBeyondAsciiRoundTripAsUtf16) {
  // The last character lies above U+FFFF, so UTF-16 stores it as two units, D83D DE00. The
  // comparison after reloading is made by code points, which would show a pair that was split or
  // lost.
  const std::u32string url = U"http://\u4F8B\u3048.test/\u00E9t\u00E9/\U0001F600";
  CQVMainAddressBarHistory history(path());
  history.Add(points(url));
  EXPECT_EQ(bytes(), Header(1) + Line(u"http://\u4F8B\u3048.test/\u00E9t\u00E9/\U0001F600"));
  CQVMainAddressBarHistory reloaded(path());
  reloaded.Load();
  ASSERT_EQ(reloaded.GetEntries().size(), 1u);
  EXPECT_EQ(points_of(reloaded.GetEntries().front()), url);
}

TEST_F(AddressBarHistoryTest, EntriesTheFileCannotHoldAreLeftOutOfIt) {
  CQVMainAddressBarHistory history(path());
  history.Add("http://kept.test/");
  // A line feed would split the entry into two lines of the file.
  history.Add("http://a.test/\nb");
  // Larger than the whole file may be.
  history.Add(wxString('x', CQVMainAddressBarHistory::kFileCap / 2));
  history.Add("http://last.test/");
  EXPECT_EQ(history.GetEntries().size(), 4u);
  // The header counts the two lines written, not the four entries in memory. A count of 4 over two
  // lines would be read back as damage.
  EXPECT_EQ(bytes(), Header(2) + Line(u"http://last.test/") + Line(u"http://kept.test/"));
  CQVMainAddressBarHistory reloaded(path());
  reloaded.Load();
  EXPECT_FALSE(reloaded.GetFile().IsDamaged());
  EXPECT_EQ(reloaded.GetEntries().size(), 2u);
}

TEST_F(AddressBarHistoryTest, AddThenSaveWritesTheFileAfterWhatWasPostedBefore) {
  ASSERT_TRUE(qv_test::start_wx_app());
  CQVMainAddressBarHistory history(path());
  std::vector<std::string> seen;
  // bytes() is read when the posted call runs, not when look() is called. Posted calls run in the
  // order they were posted, so the two snapshots show the file on either side of the save.
  const auto look = [&] { wxTheApp->CallAfter([&] { seen.push_back(bytes()); }); };
  look();  // posted before: runs before the save
  history.AddThenSave("http://a.test/");
  history.AddThenSave("HTTP://B.test/Page");
  look();  // posted after: runs after the save
  EXPECT_EQ(Entries(history), (std::vector<wxString>{"http://b.test/Page", "http://a.test/"}))
      << "the list changes at once";
  EXPECT_TRUE(history.IsSavePending());
  EXPECT_TRUE(bytes().empty()) << "no write before the event loop has run";
  qv_test::wx_pump_pending();
  const std::string both = Header(2) + Line(u"http://b.test/Page") + Line(u"http://a.test/");
  EXPECT_EQ(seen, (std::vector<std::string>{"", both}));
  EXPECT_EQ(bytes(), both);
  EXPECT_FALSE(history.IsSavePending());
}

TEST_F(AddressBarHistoryTest, ASaveStillPendingIsDoneWhenTheHistoryIsFreed) {
  ASSERT_TRUE(qv_test::start_wx_app());
  {
    CQVMainAddressBarHistory history(path());
    history.AddThenSave("http://gone.test/");
  }
  // The event loop has not run since AddThenSave, so only the destructor can have written this.
  EXPECT_EQ(bytes(), Header(1) + Line(u"http://gone.test/"));
  // The scheduled save of the freed history does nothing.
  write_bytes(dir.file("history.dat"), "other");
  qv_test::wx_pump_pending();
  EXPECT_EQ(bytes(), "other");
}

TEST_F(AddressBarHistoryTest, ThePlainHistoryKeepsNoFile) {
  CQVAddressBarHistory history;
  // Host0 to Host21 are 22 addresses; the plain history has the same limit and lower-casing as the
  // one with a file.
  for (int i = 0; i < 22; ++i) history.Add(wxString::Format("HTTP://Host%d.Test/P", i));
  EXPECT_EQ(history.GetEntries().size(), 20u);
  EXPECT_EQ(history.GetEntries().front(), "http://host21.test/P");
  history.Clear();
  EXPECT_TRUE(history.GetEntries().empty());
  EXPECT_TRUE(read_bytes(dir.file("history.dat")).empty());
}

// Read never refuses a file outright: it returns the whole lines it could take and a damage text,
// which is empty for a sound file. The count must match the data exactly, so both missing lines
// and surplus bytes are damage.
TEST(HistoryFileTest, ReadFindsTheDamageAndKeepsTheWholeLines) {
  struct read_case {
    const char* name;
    std::string bytes;
    std::size_t lines;
    bool damaged;
  };
  const std::string two = Line(u"a") + Line(u"bc");
  // The count says how many lines to take at most, and the data may end sooner. Header(1) before
  // two lines yields one line and damage; Header(5) yields two and damage. A negative count yields
  // none, even with whole lines behind it.
  const read_case cases[] = {
      {"sound", Header(2) + two, 2, false},
      {"count 0", Header(0), 0, false},
      {"empty file", "", 0, true},
      {"cut inside the header", std::string("\x07\0\0", 3), 0, true},
      {"negative count", Header(-1) + two, 0, true},
      {"count beyond the lines", Header(5) + two, 2, true},
      {"last line without its line end", Header(3) + two + utf16le(u"de"), 2, true},
      {"odd last byte", Header(3) + two + "d", 2, true},
      {"bytes after the last line", Header(1) + two, 1, true},
      {"huge count", Header(0x7FFFFFFF) + two, 2, true},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    const history_file::Contents contents = history_file::Read(c.bytes);
    EXPECT_EQ(contents.lines.size(), c.lines);
    EXPECT_EQ(!contents.damage.empty(), c.damaged) << contents.damage;
  }
}

}  // namespace
