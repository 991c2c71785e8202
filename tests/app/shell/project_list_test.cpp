// The project list and its file prjmdata.dat.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/project_file.h"
#include "app/shell/project_list.h"
#include "tests/app/shell/shell_files_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using qv_test::hex;
using qv_test::points;
using qv_test::points_of;
using qv_test::read_bytes;
using qv_test::utf16le;
using qv_test::write_bytes;

// Checks the project list at two levels: the byte format written and read by project_file, and the
// list operations that load, search, replace and save pairs of name and path. The small builders
// here assemble expected or deliberately broken files, in the order marker, version string, count,
// then a name and a path per project. The fixture tests compare those bytes with what the list
// saves, or reload them through a second list. The last test hands bytes straight to the reader
// and needs no file on disk.
std::string String(const std::u16string& text) {
  std::string out;
  project_file::AppendString(out, text);
  return out;
}

// Low byte first. The cast to unsigned makes shifting a negative value well defined: -3 becomes FD
// FF FF FF.
std::string Int32(std::int32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF));
  return out;
}

// The count is written as given, not derived from the pairs that follow, so tests can announce
// more or fewer pairs than they append.
std::string Head(std::int32_t count) {
  return String(project_file::kKindMarker) + String(u"1") + Int32(count);
}

// Googletest builds a new fixture for each test, so no test sees another's file, and the file is
// absent until a test saves.
class ProjectListTest : public ::testing::Test {
 protected:
  wxString path() const { return wxString::FromUTF8(dir.file("prjmdata.dat")); }
  std::string bytes() const { return read_bytes(dir.file("prjmdata.dat")); }

  qv_test::temp_dir dir;
};

// A missing file is not damage: loading gives an empty list that can still be saved.
TEST_F(ProjectListTest, NoFileGivesAnEmptyListThatSavesAs86Bytes) {
  ProjectList list(path());
  list.Load();
  EXPECT_TRUE(list.projects.empty());
  EXPECT_FALSE(list.GetFile().IsDamaged());
  ASSERT_TRUE(list.Save());
  // Marker prefix 4 bytes, 36 UTF-16 units 72, the string "1" 6, zero count 4: 86 in total.
  // Explicit lengths keep the embedded zero bytes.
  const std::string expected = std::string("\xFF\xFE\xFF\x24", 4) +
                               utf16le(u"12345678_90AB_CDEF_GHIJ_KLMNOPQRSTUX") +
                               std::string("\xFF\xFE\xFF\x01\x31\x00", 6) + std::string(4, '\0');
  ASSERT_EQ(expected.size(), 86u);
  EXPECT_EQ(hex(bytes()), hex(expected));
}

TEST_F(ProjectListTest, ProjectsRoundTripWithTheirLetters) {
  ProjectList list(path());
  list.TakeProjects(
      {{"Site", "/home/me/site"},
       {points(U"\u00C9t\u00E9 \u9879\u76EE"), points(U"/home/me/\u0434\u043E\u043C/\U0001F600")},
       {"", ""}});
  // TakeProjects has already saved, so these bytes are on disk without a call to Save.
  const std::string saved = bytes();
  EXPECT_EQ(saved, Head(3) + String(u"Site") + String(u"/home/me/site") +
                       String(u"\u00C9t\u00E9 \u9879\u76EE") +
                       String(u"/home/me/\u0434\u043E\u043C/\U0001F600") + String(u"") + String(u""));
  ProjectList reloaded(path());
  reloaded.Load();
  ASSERT_EQ(reloaded.projects.size(), 3u);
  // Comparing code points keeps the check independent of how wxString stores characters outside
  // the 16-bit range, such as U+1F600.
  EXPECT_EQ(points_of(reloaded.GetName(1)), U"\u00C9t\u00E9 \u9879\u76EE");
  EXPECT_EQ(points_of(reloaded.GetPath(1)), U"/home/me/\u0434\u043E\u043C/\U0001F600");
  EXPECT_EQ(reloaded.GetName(0), "Site");
  // Saving what was loaded must reproduce the file byte for byte.
  ASSERT_TRUE(reloaded.Save());
  EXPECT_EQ(bytes(), saved);
}

TEST_F(ProjectListTest, LongNamesTakeTheEscapedLength) {
  ProjectList list(path());
  list.TakeProjects({{wxString('n', 300), "/p"}});
  const std::string saved = bytes();
  const std::string head = Head(1);
  // Strictly greater because the path follows the name; stopping here also keeps the substr calls
  // below within the string.
  ASSERT_GT(saved.size(), head.size() + 6 + 600);
  // 300 is 0x012C, stored low byte first as 2C 01 after the FF that announces a 16-bit length.
  EXPECT_EQ(hex(saved.substr(head.size(), 6)), "FF FE FF FF 2C 01");
  EXPECT_EQ(saved.substr(head.size() + 6, 600), utf16le(std::u16string(300, u'n')));
}

// Each length sits at an edge between forms. One byte holds up to 254, since FF is the escape. The
// 16-bit field holds up to FFFD, so FFFE already moves to the 32-bit form, where FFFF is the
// escape.
TEST_F(ProjectListTest, LengthFormsAreTheShortestThatHoldTheLength) {
  struct form_case {
    std::size_t length;
    const char* prefix;
  };
  const form_case cases[] = {
      {0, "FF FE FF 00"},
      {254, "FF FE FF FE"},
      {255, "FF FE FF FF FF 00"},
      {0xFFFD, "FF FE FF FF FD FF"},
      {0xFFFE, "FF FE FF FF FF FF FE FF 00 00"},
      {0x10000, "FF FE FF FF FF FF 00 00 01 00"},
  };
  for (const form_case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string written = String(std::u16string(c.length, u'x'));
    const std::string prefix = c.prefix;
    // Each byte takes two digits and a separating space, with no space at the end: "FF FE FF 00"
    // has 11 characters, and (11 + 1) / 3 gives 4 bytes.
    EXPECT_EQ(hex(written.substr(0, (prefix.size() + 1) / 3)), prefix);
    // And the reader takes each form back.
    const project_file::Contents contents = project_file::Read(Head(1) + written + String(u"p"));
    EXPECT_TRUE(contents.damage.empty()) << contents.damage;
    ASSERT_EQ(contents.pairs.size(), 1u);
    EXPECT_EQ(contents.pairs[0].first.size(), c.length);
  }
}

TEST_F(ProjectListTest, FindPathComparesNamesExactly) {
  ProjectList list(path());
  // The name "Site" appears twice, and the lookup must return the first path, "/a". A name that is
  // not found gives an empty string.
  list.projects = {{"Site", "/a"}, {"site", "/b"}, {"Site", "/c"}};
  EXPECT_EQ(list.FindPath("Site"), "/a");
  EXPECT_EQ(list.FindPath("site"), "/b");
  EXPECT_EQ(list.FindPath("SITE"), "");
  EXPECT_EQ(list.FindPath("Sit"), "");
}

TEST_F(ProjectListTest, TakeProjectsReplacesTheListAndSaves) {
  ProjectList list(path());
  list.projects = {{"Old", "/old"}};
  list.TakeProjects({{"New", "/new"}, {"Two", "/two"}});
  ProjectList reloaded(path());
  reloaded.Load();
  EXPECT_EQ(reloaded.projects,
            (std::vector<std::pair<wxString, wxString>>{{"New", "/new"}, {"Two", "/two"}}));
}

TEST(ProjectFileTest, ReadFindsTheDamageAndKeepsTheWholePairs) {
  const std::string pair1 = String(u"one") + String(u"/1");
  const std::string pair2 = String(u"two") + String(u"/2");
  // Every narrower length field is filled with its escape, FF, FFFF and FFFFFFFF, so the reader
  // goes on to the 64-bit length appended below.
  std::string huge = std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10);
  // At two bytes per unit this announces 2^63 bytes while only four follow, so the reader must
  // reject the length without trying to read or allocate that much.
  const std::uint64_t units = std::uint64_t{1} << 62;
  for (int i = 0; i < 8; ++i) huge.push_back(static_cast<char>((units >> (8 * i)) & 0xFF));
  huge += "abcd";
  struct read_case {
    const char* name;
    std::string bytes;
    std::size_t pairs;
    bool damaged;
  };
  // A pair counts only once both name and path are complete, so a cut in the third leaves two. A
  // negative count reads as zero pairs without damage. A length in a wider form than it needs is
  // damage, as are bytes left after the announced pairs.
  const read_case cases[] = {
      {"sound", Head(2) + pair1 + pair2, 2, false},
      {"negative count", Head(-3), 0, false},
      {"empty file", "", 0, true},
      {"another marker", String(u"12345678_90AB_CDEF_GHIJ_KLMNOPQRSTUV") + String(u"1") + Int32(0), 0, true},
      {"no UTF-16 mark", std::string("\x24", 1) + "12345678_90AB_CDEF_GHIJ_KLMNOPQRSTUX", 0, true},
      {"count beyond the pairs", Head(3) + pair1 + pair2, 2, true},
      {"cut inside the third pair", Head(3) + pair1 + pair2 + String(u"three").substr(0, 7), 2, true},
      {"path of the third pair missing", Head(3) + pair1 + pair2 + String(u"three"), 2, true},
      {"cut inside the count", String(project_file::kKindMarker) + String(u"1") + "\x01", 0, true},
      {"announces 2^62 units", Head(3) + pair1 + pair2 + huge, 2, true},
      {"16-bit form for a short length",
       Head(1) + std::string("\xFF\xFE\xFF\xFF\x02\x00", 6) + std::string("a\0b\0", 4) + String(u"p"), 0,
       true},
      {"32-bit form for a short length",
       Head(1) + std::string("\xFF\xFE\xFF\xFF\xFF\xFF\x01\x00\x00\x00", 10) + std::string("a\0", 2) +
           String(u"p"),
       0, true},
      {"64-bit form for a short length",
       Head(1) + std::string("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\0\0\0\0\0\0\0", 18) +
           std::string("a\0", 2) + String(u"p"),
       0, true},
      {"FF FFFE length", Head(1) + std::string("\xFF\xFE\xFF\xFF\xFE\xFF", 6) + String(u"p"), 0, true},
      {"bytes after the last pair", Head(1) + pair1 + pair2, 1, true},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    const project_file::Contents contents = project_file::Read(c.bytes);
    EXPECT_EQ(contents.pairs.size(), c.pairs);
    // The damage text is empty exactly when the bytes are sound, and is printed if the expectation
    // fails.
    EXPECT_EQ(!contents.damage.empty(), c.damaged) << contents.damage;
  }
}

}  // namespace
