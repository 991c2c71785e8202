// The installed data/lang.dat: it parses cleanly, and its content keeps the
// rules the charset library relies on.

#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

#include <strings.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "charset/charsets_database.h"
#include "charset/data_node.h"
#include "charset/unicode_converter.h"
#include "data_tree_dump.h"

namespace {

using tools::DataNode;
using tools::module_u16string;

const std::string kPath = QV_OUTPUT_DIR "/data/lang.dat";

// Each test reads the file afresh, and any message from the reader fails the test that is running,
// whichever rule that test is about.
class LangDatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::DataMessages messages;
    root_ = DataNode::readFile(qv_test::u16(kPath), &messages);
    // Adds a non-fatal failure per message, so one run reports them all.
    for (const auto& m : messages) ADD_FAILURE() << qv_test::narrow(m);
  }

  // Every charset list of the file: universal, per area, per country.
  std::vector<std::pair<std::string, std::vector<module_u16string>>> charsetLists() const {
    // Each entry pairs a label, used only in failure traces, with the charset names in file order.
    std::vector<std::pair<std::string, std::vector<module_u16string>>> lists;
    lists.emplace_back("universal-charsets", root_->child(u"universal-charsets").values());
    const DataNode& areas = root_->child(u"areas");
    for (int i = areas.firstIndexOf(u"area"); i < areas.endIndexOf(u"area"); ++i)
      lists.emplace_back("area " + qv_test::narrow(areas.child(i).child(u"default-name").value(0)),
                         areas.child(i).child(u"charsets").values());
    for (int i = root_->firstIndexOf(u"lang"); i < root_->endIndexOf(u"lang"); ++i)
      lists.emplace_back("country " + qv_test::narrow(root_->child(i).child(u"country-name").value(0)),
                         root_->child(i).child(u"charsets").values());
    return lists;
  }

  // Owns the whole tree; the node references taken in the tests point into it and are valid only
  // while the fixture lives.
  std::unique_ptr<DataNode> root_;
};

TEST_F(LangDatTest, HasNoByteOrderMark) {
  std::ifstream in(kPath, std::ios::binary);
  // Filled with zero bytes first, so a file shorter than three bytes compares as different from
  // the mark.
  std::string start(3, '\0');
  in.read(&start[0], 3);
  EXPECT_NE(start, "\xEF\xBB\xBF");
}

TEST_F(LangDatTest, CoversTheWorld) {
  // Serves twice: a failed insertion reveals a duplicate code, and the finished set is then
  // searched for the required countries.
  std::set<module_u16string> isoCodes;
  for (int i = root_->firstIndexOf(u"lang"); i < root_->endIndexOf(u"lang"); ++i) {
    const DataNode& lang = root_->child(i);
    const module_u16string iso = lang.child(u"iso-code").value(0);
    SCOPED_TRACE(qv_test::narrow(lang.child(u"country-name").value(0)));
    // The id must be positive: the test that walks every installed country passes over blocks
    // whose id reads as 0, so such a country would go unchecked there.
    EXPECT_GT(tools::detail::readInteger(lang.child(u"windows-id").value(0), 0), 0);
    EXPECT_EQ(iso.size(), 2u);
    EXPECT_TRUE(isoCodes.insert(iso).second) << "duplicate ISO code";
    EXPECT_GT(lang.child(u"charsets").valueCount(), 0);
  }
  for (const char16_t* iso :
       {u"GB", u"DE", u"FR", u"CZ", u"PL", u"RU", u"UA", u"IS", u"MT", u"US", u"CA", u"BR", u"AR", u"MX",
        u"JM", u"CN", u"JP", u"KR", u"TW", u"IN", u"PK", u"TR", u"IL", u"SA", u"IR", u"AE", u"TH", u"VN"}) {
    EXPECT_EQ(isoCodes.count(iso), 1u) << qv_test::narrow(iso);
  }
}

TEST_F(LangDatTest, AreaCodesAreKnownAndNeverZero) {
  // All area codes are collected before the countries are visited, so a country may name any area
  // whatever the order in the file.
  std::set<int> codes;
  const DataNode& areas = root_->child(u"areas");
  for (int i = areas.firstIndexOf(u"area"); i < areas.endIndexOf(u"area"); ++i) {
    const int code = tools::detail::readInteger(areas.child(i).child(u"area-code").value(0), 0);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(codes.insert(code).second);
  }
  for (int i = root_->firstIndexOf(u"lang"); i < root_->endIndexOf(u"lang"); ++i) {
    const DataNode& lang = root_->child(i);
    SCOPED_TRACE(qv_test::narrow(lang.child(u"country-name").value(0)));
    // A count of 1 means that the country's code belongs to a listed area; an unknown code counts
    // 0.
    EXPECT_EQ(codes.count(tools::detail::readInteger(lang.child(u"area-code").value(0), 0)), 1u);
  }
}

TEST_F(LangDatTest, CharsetListsHoldConvertibleNamesWithoutUnicodeForms) {
  // The detector's own spelling of every name it can report.
  UErrorCode status = U_ZERO_ERROR;
  // Opened only to list the charset names it can report; no text is analysed.
  UCharsetDetector* detector = ucsdet_open(&status);
  ASSERT_TRUE(U_SUCCESS(status));
  // These names are entered by hand and the enumeration adds its own; the set absorbs names that
  // occur in both.
  std::set<std::string> detectable = {"windows-1250", "windows-1251", "windows-1252", "windows-1253",
                                      "windows-1254", "windows-1255", "windows-1256"};
  UEnumeration* names = ucsdet_getAllDetectableCharsets(detector, &status);
  while (const char* name = uenum_next(names, nullptr, &status)) detectable.insert(name);
  // The names belong to the enumeration, so they were copied into strings before it is closed.
  uenum_close(names);
  ucsdet_close(detector);

  for (const auto& list : charsetLists()) {
    SCOPED_TRACE(list.first);
    EXPECT_FALSE(list.second.empty());
    for (const auto& charset : list.second) {
      const std::string name = qv_test::narrow(charset);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test:
      // "UTF-16" and "UTF-16LE" both fail it.
      EXPECT_EQ(name.rfind("UTF-16", 0), std::string::npos) << name;
      EXPECT_EQ(name.rfind("UTF-32", 0), std::string::npos) << name;
      // Constructing the temporary is the whole check, since an unknown charset name throws.
      EXPECT_NO_THROW(tools::UnicodeConverter{charset}) << name;
      for (const auto& spelled : detectable) {
        // Finds the detector's name regardless of case, then demands the exact spelling.
        // "shift_jis" would match "Shift_JIS" here and fail the comparison, while a name the
        // detector does not report passes through.
        if (strcasecmp(spelled.c_str(), name.c_str()) == 0) {
          EXPECT_EQ(name, spelled);
        }
      }
    }
  }
}

TEST_F(LangDatTest, NamedCharsetsAreConvertible) {
  // Both blocks have the same shape: the child's name is the charset, and its values are the
  // readable names or the aliases.
  for (const char16_t* block : {u"human-readable-charsets", u"charset-aliases"}) {
    const DataNode& node = root_->child(block);
    // Keeps a nearly empty block from passing merely because the loop has little to check.
    EXPECT_GT(node.childCount(), 20);
    for (int i = 0; i < node.childCount(); ++i) {
      SCOPED_TRACE(qv_test::narrow(node.child(i).name()));
      EXPECT_NO_THROW(tools::UnicodeConverter{node.child(i).name()});
      EXPECT_GT(node.child(i).valueCount(), 0);
    }
  }
}

}  // namespace
