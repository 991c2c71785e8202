// Byte buffers shared by reference, and the UTF-16/UTF-8 conversions of the
// statistics code.
#include "engine/statistics/byte_buffer.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/statistics/text_conversions.h"

namespace {

using qvengine::byte_buffer;

// A zero-length append adds nothing even though its pointer is valid, so data() still throws.
// Callers have to test empty() before they ask for the bytes.
TEST(ByteBufferTest, EmptyBufferHasNoData) {
  byte_buffer buffer;
  buffer.append("x", 0);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.size(), 0u);
  try {
    buffer.data();
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "cannot access empty buffer!");
  }
}

TEST(ByteBufferTest, AppendAndGrow) {
  byte_buffer buffer;
  buffer.append("0123456789", 10);
  char* room = buffer.grow(4);
  // grow returns the start of the new room, not of the buffer: with 10 bytes present that is
  // data() + 10. The size already counts the 4 new bytes before they are written.
  EXPECT_EQ(room, buffer.data() + 10);
  EXPECT_EQ(buffer.size(), 14u);
  std::memcpy(room, "abcd", 4);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "0123456789abcd");
}

TEST(ByteBufferTest, CopiesShareBytesOnlyOnceTheStorageExists) {
  byte_buffer early;
  byte_buffer early_copy = early;  // no storage yet: each gets its own
  early.append("a", 1);
  EXPECT_TRUE(early_copy.empty());

  byte_buffer buffer;
  buffer.size();  // the first operation makes the storage
  byte_buffer copy = buffer;
  copy.append("xy", 2);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "xy");
  buffer.grow(1)[0] = 'z';
  EXPECT_EQ(std::string(copy.data(), copy.size()), "xyz");
}

TEST(TextConversionTest, RoundTripsEveryPlane) {
  static const char16_t kText[] = u"id=1&x_s=Gr\u00fc\u00dfe \u20ac \U0001F600 \0end";
  // The element count includes the closing zero, so 1 is taken off. Passing the length keeps the
  // zero embedded before "end", where a plain pointer would cut the text.
  const std::u16string text(kText, sizeof kText / sizeof kText[0] - 1);
  const std::string utf8 = qvengine::std_wstring_to_utf8(text);
  // U+1F600 is two UTF-16 units but has to come out as one four-byte sequence, not as two encoded
  // surrogates.
  EXPECT_NE(utf8.find("\xF0\x9F\x98\x80"), std::string::npos);
  EXPECT_NE(utf8.find(std::string("\0end", 4)), std::string::npos);
  EXPECT_EQ(qvengine::utf8_to_std_wstring(utf8), text);
  EXPECT_EQ(qvengine::std_wstring_to_utf8(u""), "");
  EXPECT_EQ(qvengine::utf8_to_std_wstring(""), u"");
}

}  // namespace
