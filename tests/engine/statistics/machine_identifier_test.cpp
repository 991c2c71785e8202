// The 32-bit hashes of the statistics and the machine identifier made from
// the machine id file and the uid.
#include "engine/statistics/machine_identifier.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

using namespace qvengine::detail;

using qv_test::narrow;

// Expected values below were worked out by hand from the combining rule
// seed ^= v + 0x9e3779b9 + (seed << 6) + (seed >> 2) in 32-bit arithmetic.
TEST(MachineIdentifierTest, HashesCombineFromSeedZero) {
  EXPECT_EQ(hash_bytes("", 0), 0u);
  const unsigned char high[] = {0x80};
  EXPECT_EQ(hash_bytes(high, 1), 0x9e377939u);  // 0x80 enters sign-extended
  const char16_t a[] = {u'A'};
  EXPECT_EQ(hash_wide_string(a, 1), 0x9e3779fau);
  const char16_t ab[] = {u'A', u'B'};
  EXPECT_EQ(hash_wide_string(ab, 2), 3449073411u);
  const unsigned char signature[] = {0xBB, 0xBB, 0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE};
  EXPECT_EQ(hash_bytes(signature, sizeof signature), 1280737282u);
  // Wide units are zero-extended, bytes sign-extended: the same numbers give
  // different hashes above 0x7F.
  const char16_t wide_high[] = {0x80};
  EXPECT_NE(hash_wide_string(wide_high, 1), hash_bytes(high, 1));
}

TEST(MachineIdentifierTest, DecimalTextHasNoSignOrLeadingZeros) {
  EXPECT_EQ(narrow(to_decimal_wstring(0)), "0");
  EXPECT_EQ(narrow(to_decimal_wstring(7)), "7");
  EXPECT_EQ(narrow(to_decimal_wstring(4294967295u)), "4294967295");
}

class MachineIdFileTest : public ::testing::Test {
 protected:
  std::string with_content(const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  qv_test::temp_dir dir;
  const std::string file = dir.file("machine-id");
};

TEST_F(MachineIdFileTest, MachinePartHashesTheZeroFilledBuffer) {
  // The 32 hexadecimal digits followed by 224 zero units.
  EXPECT_EQ(narrow(machine_part(with_content("0123456789abcdef0123456789abcdef\n"))), "2786905223");
  // The line break is not part of the identity.
  EXPECT_EQ(narrow(machine_part(with_content("0123456789abcdef0123456789abcdef"))), "2786905223");
  EXPECT_EQ(narrow(machine_part(with_content("abc\r\n"))), "1501155432");
}

TEST_F(MachineIdFileTest, UnreadableOrEmptyMachineIdGivesARandomPart) {
  const std::string cases[] = {"", "\n"};
  for (const std::string& content : cases) {
    SCOPED_TRACE(content.size());
    with_content(content);
    std::srand(42);
    const std::string first = narrow(machine_part(file));
    std::srand(42);
    EXPECT_EQ(narrow(random_id()), first);
  }
  std::srand(7);
  const std::string missing = narrow(machine_part(dir.file("no-such-file")));
  std::srand(7);
  EXPECT_EQ(narrow(random_id()), missing);
  EXPECT_TRUE(std::regex_match(missing, std::regex("[1-9][0-9]*|0")));
}

TEST_F(MachineIdFileTest, UserPartHashesTheUidLowByteFirst) {
  EXPECT_EQ(narrow(user_part(1000)), "1336421643");  // bytes E8 03 00 00
  EXPECT_EQ(narrow(user_part(0)), "1213014554");
}

TEST_F(MachineIdFileTest, IdentifierJoinsBothParts) {
  EXPECT_EQ(narrow(machine_id(with_content("abc\n"), 1000)), "1501155432-1336421643");
  EXPECT_TRUE(std::regex_match(narrow(machine_id("/etc/machine-id", 1000)), std::regex("[0-9]+-1336421643")));
}

}  // namespace
