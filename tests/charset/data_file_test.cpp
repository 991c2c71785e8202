/*
 * Checks how a DataNode tree is read from disk and how neighbouring files change it. Fixture tests
 * write exact bytes into a temporary folder, load them through readFile or loadWithCompanions, and
 * compare the dumped tree or the diagnostics. loadWithCompanions also merges files whose names
 * extend the stem of the main file, ordered by a number in the name. The last two tests call the
 * name helpers directly.
 */
#include <climits>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include "charset/data_file_io.h"
#include "charset/data_node.h"
#include "data_tree_dump.h"
#include "tests/support/temp_dir.h"

namespace {

using qv_test::dumpRoot;
using qv_test::narrow;
using qv_test::u16;
using tools::DataNode;

// GoogleTest constructs a new fixture for each test, so dir_ is built anew. Names such as
// lang1.dat are reused, and a leftover would be merged as a companion.
class DataFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps CR LF and 0x1A as given. The stream is a temporary that closes at the end of
  // its statement, before the path is returned.
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::vector<std::string> texts(const tools::DataMessages& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(narrow(m));
    return out;
  }
  qv_test::temp_dir dir_;
};

// The literals are split because a hex escape swallows every hex digit behind it: the a after \xBF
// and the c after \x1A would otherwise join the escape.
TEST_F(DataFileTest, TextModeRulesAndUtf8Decoding) {
  // CR LF reads as LF, a lone CR stays, 0x1A ends the content; a byte-order
  // mark is kept and malformed UTF-8 becomes U+FFFD.
  const std::string path = write("plain.dat",
                                 "\xEF\xBB\xBF"
                                 "a = \"x\r\ny\ry\";\r\nb = \xC3\xA9\xFF;\r\n\x1A"
                                 "c = 1;");
  // The old entry must disappear: readFile empties the list it is given, whereas
  // loadWithCompanions appends to it.
  tools::DataMessages messages{u"stale"};
  auto root = DataNode::readFile(u16(path), &messages);
  // The mark becomes part of the first name, and U+FEFF sorts behind b, so the parameter written
  // first is dumped last.
  EXPECT_EQ(dumpRoot(*root),
            "b=[é\xEF\xBF\xBD] \xEF\xBB\xBF"
            "a=[x\ny\ry]");
  EXPECT_TRUE(messages.empty());
}

TEST_F(DataFileTest, DiagnosticsCountLinesAfterCrLf) {
  const std::string path = write("bad.dat", "a = 1;\r\nb = 2 x;\r\n");
  tools::DataMessages messages;
  DataNode::readFile(u16(path), &messages);
  ASSERT_EQ(texts(messages).size(), 2u);
  EXPECT_EQ(texts(messages)[0], "warning: bad parameter syntax at line 2, col 7.");
}

TEST_F(DataFileTest, UnreadableFilesThrow) {
  boost::filesystem::create_directory(dir_.path() / "folder.dat");
  for (const std::string& path : {dir_.file("missing.dat"), dir_.file("folder.dat")}) {
    SCOPED_TRACE(path);
    try {
      DataNode::readFile(u16(path));
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Failed to open file for reading.");
    }
  }
}

// Neither neighbour is a companion: other.dat has another stem, lang1.txt another extension.
// Merging either would add a 9 to a.
TEST_F(DataFileTest, MainFileWithoutCompanions) {
  const std::string path = write("lang.dat", "a = 1; b = 2 x;");
  write("other.dat", "a+ = 9;");
  write("lang1.txt", "a+ = 9;");
  tools::DataMessages messages{u"kept"};
  auto root = DataNode::loadWithCompanions(u16(path), &messages);
  EXPECT_EQ(dumpRoot(*root), "a=[1] b=[2]");
  EXPECT_EQ(texts(messages), (std::vector<std::string>{"kept", "file '" + path + "' :'",
                                                       "warning: bad parameter syntax at line 1, col 14.",
                                                       "warning: bad parameter syntax at line 1, col 16."}));
}

// Each companion appends one value to order, so the final list records the merge sequence.
// Comparing numbers rather than text puts 10 behind 2.
TEST_F(DataFileTest, CompanionsMergeInOrderOfTheirNumbers) {
  const std::string path = write("lang.dat", "order = main;");
  write("lang10.dat", "order+ = 10;");
  write("lang2.dat", "order+ = 2;");
  write("lang1.dat", "order+ = 1;");
  write("lang-3.dat", "order+ = -3;");
  write("lang0.dat", "order+ = 0;");
  write("lang.old.dat", "order+ = old;");      // no number: merged first
  write("lang 7x.dat", "order+ = 7;");         // leading blank skipped, stops at "x"
  write("Lang5.dat", "order+ = wrong-case;");  // not companions
  write("lang6.DAT", "order+ = wrong-case;");
  write("lang", "order+ = no-extension;");
  tools::DataMessages messages;
  auto root = DataNode::loadWithCompanions(u16(path), &messages);
  EXPECT_EQ(dumpRoot(*root), "order=[main|old|-3|0|1|2|7|10]");

  std::vector<std::string> headers;
  for (const auto& m : texts(messages)) headers.push_back(m);
  EXPECT_EQ(headers,
            (std::vector<std::string>{
                "file '" + path + "' :'", "file '" + dir_.file("lang.old.dat") + "' :'",
                "file '" + dir_.file("lang-3.dat") + "' :'", "file '" + dir_.file("lang0.dat") + "' :'",
                "file '" + dir_.file("lang1.dat") + "' :'", "file '" + dir_.file("lang2.dat") + "' :'",
                "file '" + dir_.file("lang 7x.dat") + "' :'", "file '" + dir_.file("lang10.dat") + "' :'"}));
}

TEST_F(DataFileTest, CompanionDiagnosticsFollowTheirHeader) {
  const std::string path = write("lang.dat", "a = 1;");
  write("lang1.dat", "\n}");
  tools::DataMessages messages;
  DataNode::loadWithCompanions(u16(path), &messages);
  EXPECT_EQ(texts(messages),
            (std::vector<std::string>{"file '" + path + "' :'", "file '" + dir_.file("lang1.dat") + "' :'",
                                      "error: unexpected closing brace at line 1, col 2."}));
}

TEST_F(DataFileTest, CompanionsChangeTheMainTree) {
  const std::string path = write("lang.dat",
                                 "universal-charsets = UTF-8;\n"
                                 "lang { windows-id = 420; charsets = windows-1250; }\n"
                                 "lang { windows-id = 421; charsets = windows-1250; }\n");
  write("lang1.dat",
        "universal-charsets+ = GB18030;\n"
        "lang- { windows-id = 421; }\n"
        "lang+ { windows-id = 44; charsets = windows-1252; }\n");
  // The companion appends GB18030, removes the block with windows-id 421 and puts its new block in
  // front of the one left.
  auto root = DataNode::loadWithCompanions(u16(path));
  EXPECT_EQ(dumpRoot(*root),
            "lang{charsets=[windows-1252] windows-id=[44]} lang{charsets=[windows-1250] windows-id=[420]} "
            "universal-charsets=[UTF-8|GB18030]");
}

TEST_F(DataFileTest, LoadFailures) {
  const std::string path = write("lang.dat", "a = 1;");
  boost::filesystem::create_directory(dir_.path() / "lang9.dat");
  EXPECT_THROW(DataNode::loadWithCompanions(u16(path)), std::runtime_error);
  EXPECT_THROW(DataNode::loadWithCompanions(u16(dir_.file("none.dat"))), std::runtime_error);
  // A path without a folder part cannot be listed.
  EXPECT_THROW(DataNode::loadWithCompanions(u"lang.dat"), std::exception);
}

// The split is at the last dot, except that . and .. are all stem. Stem plus extension give back
// the name in each case.
TEST(DataFileNamesTest, StemAndExtension) {
  struct Case {
    const char16_t* name;
    const char16_t* stem;
    const char16_t* extension;
  } cases[] = {{u"lang.dat", u"lang", u".dat"},
               {u"lang.old.dat", u"lang.old", u".dat"},
               {u"lang", u"lang", u""},
               {u".", u".", u""},
               {u"..", u"..", u""},
               {u".hidden", u"", u".hidden"},
               {u"end.", u"end", u"."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.name));
    EXPECT_EQ(tools::detail::fileStem(c.name), c.stem);
    EXPECT_EQ(tools::detail::fileExtension(c.name), c.extension);
  }
}

// The key comes from the text behind the stem: blanks, an optional sign, then digits up to the
// first other character. Without digits, or outside the 32-bit range, it is INT32_MIN, so
// 2147483648, one above INT32_MAX, sorts to the front.
TEST(DataFileNamesTest, CompanionOrderKeys) {
  struct Case {
    const char16_t* text;
    std::int32_t key;
  } cases[] = {{u"10.dat", 10},
               {u"-5.dat", -5},
               {u"+7.dat", 7},
               {u" \t12x", 12},
               {u".old.dat", INT32_MIN},
               {u"-.dat", INT32_MIN},
               {u"", INT32_MIN},
               {u"2147483647.dat", INT32_MAX},
               {u"2147483648.dat", INT32_MIN},
               {u"-2147483648.dat", INT32_MIN},
               {u"99999999999999999999.dat", INT32_MIN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.text));
    EXPECT_EQ(tools::detail::companionOrderKey(c.text), c.key);
  }
}

}  // namespace
