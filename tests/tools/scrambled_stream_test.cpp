/*
 * Checks that tools::read_scrambled_stream XORs input byte i with the low eight bits of key >> (i
 * % 4), writes the result and returns the byte count. Since XOR undoes itself, a second pass with
 * the same key restores the input. The tests go through scramble(), which wraps strings in
 * streams, except the failed-input test, which has to set the stream's state before the call.
 */
#include "tools/scrambled_stream.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string scramble(std::uint32_t key, const std::string& in, std::uint32_t* count = nullptr) {
  std::istringstream input(in);
  std::ostringstream output;
  const std::uint32_t n = tools::read_scrambled_stream(key, input, output);
  if (count != nullptr) *count = n;
  return output.str();
}

TEST(ScrambledStreamTest, EmptyInputWritesNothing) {
  std::uint32_t count = 99;
  EXPECT_EQ(scramble(0x1234, "", &count), "");
  EXPECT_EQ(count, 0u);
}

TEST(ScrambledStreamTest, KnownBytes) {
  // key 0x2F5: masks are 0xF5, 0x7A, 0xBD, 0x5E and then again 0xF5.
  const std::string in("\x00\x00\x00\x00\x00\xff", 6);
  // The last byte has index 5, and 5 % 4 = 1 selects mask 0x7A: 0xFF ^ 0x7A = 0x85.
  const std::string expected("\xf5\x7a\xbd\x5e\xf5\x85", 6);
  std::uint32_t count = 0;
  EXPECT_EQ(scramble(0x2F5, in, &count), expected);
  EXPECT_EQ(count, 6u);
}

TEST(ScrambledStreamTest, ByteFourUsesTheSameKeyByteAsByteZero) {
  const std::string in(5, 'A');
  const std::string out = scramble(0xDEADBEEF, in);
  EXPECT_EQ(out[0], out[4]);
  EXPECT_NE(out[0], out[1]);
}

TEST(ScrambledStreamTest, ApplyingTwiceGivesTheInputBack) {
  std::string in;
  for (int i = 0; i < 10000; ++i) in.push_back(static_cast<char>(i * 31 + 7));
  for (std::uint32_t key : {0u, 1u, 0x7FFu, 0x12345678u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(key);
    const std::string once = scramble(key, in);
    EXPECT_EQ(once.size(), in.size());
    EXPECT_EQ(scramble(key, once), in);
  }
}

TEST(ScrambledStreamTest, OnlyTheLowElevenBitsOfTheKeyMatter) {
  const std::string in = "statistics and page script";
  EXPECT_EQ(scramble(0x7FF, in), scramble(0xFFFFF7FF, in));
  // Bit 10 reaches only the mask for i % 4 == 3: 0x7FF >> 3 is 0xFF but 0x3FF >> 3 is 0x7F, so
  // every fourth byte differs.
  EXPECT_NE(scramble(0x7FF, in), scramble(0x3FF, in));
}

TEST(ScrambledStreamTest, StopsAtAFailedInput) {
  std::istringstream input("abc");
  input.setstate(std::ios::failbit);
  std::ostringstream output;
  EXPECT_EQ(tools::read_scrambled_stream(5, input, output), 0u);
  EXPECT_EQ(output.str(), "");
}

}  // namespace
