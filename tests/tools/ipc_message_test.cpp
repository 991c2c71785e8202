// Outgoing and incoming messages, responders and response handlers, without
// a channel.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/ipc/cancellable_response_handler.h"
#include "tools/ipc/imessage.h"
#include "tools/ipc/omessage.h"
#include "tools/ipc/responder.h"

namespace {

using tools::ipc::imessage;
using tools::ipc::omessage;
using bytes = std::vector<unsigned char>;

// Copies size() bytes starting at data() into a vector, so a test can compare length and content
// in one step and a mismatch prints byte by byte.
bytes payload_of(const omessage& message) {
  const auto* data = reinterpret_cast<const unsigned char*>(message.data());
  return bytes(data, data + message.size());
}

// Builds a message with a null channel. The default message_id of 0 makes it a plain message that
// expects no response. Callers pass a named vector, so the bytes stay alive for all the reads
// whether or not imessage copies them.
imessage incoming(const bytes& payload, std::uint32_t message_id = 0) {
  return imessage(payload.data(), payload.size(), nullptr, message_id);
}

struct image_case {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*append)(omessage&);
  bytes expected;
};

TEST(IpcMessageTest, ValuesAreAppendedAsLittleEndianImagesWithoutPadding) {
  // The expected bytes are the whole payload, so an extra padding byte fails too: a u8 followed by
  // an i32 must take 5 bytes, not 8. For the floats, 1.5f has the bits 0x3FC00000 and is stored as
  // 00 00 C0 3F. The u16string built with length 3 really holds the 0 unit; without the length,
  // the literal would already end at it and the case would test nothing.
  const image_case cases[] = {
      {"i32 -2", [](omessage& m) { m.append<std::int32_t>(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"u32", [](omessage& m) { m.append<std::uint32_t>(0x01020304u); }, {0x04, 0x03, 0x02, 0x01}},
      {"u8 then i32",
       [](omessage& m) { m.append<std::uint8_t>(7).append<std::int32_t>(1); },
       {0x07, 0x01, 0x00, 0x00, 0x00}},
      {"bool", [](omessage& m) { m.append(true).append(false); }, {0x01, 0x00}},
      {"f32 1.5", [](omessage& m) { m.append(1.5f); }, {0x00, 0x00, 0xC0, 0x3F}},
      {"f64 -2", [](omessage& m) { m.append(-2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
      {"u16", [](omessage& m) { m.append<std::uint16_t>(0xABCD); }, {0xCD, 0xAB}},
      {"i64", [](omessage& m) { m.append<std::int64_t>(-1); }, bytes(8, 0xFF)},
      {"text",
       [](omessage& m) { m.append_wstring(std::u16string(u"A\u00e9\u4e2d")); },
       {0x41, 0x00, 0xE9, 0x00, 0x2D, 0x4E, 0x00, 0x00}},
      {"empty text", [](omessage& m) { m.append_wstring(std::u16string()); }, {0x00, 0x00}},
      {"text with a 0 unit ends there",
       [](omessage& m) { m.append_wstring(std::u16string(u"a\0b", 3)); },
       {0x61, 0x00, 0x00, 0x00}},
      {"narrow text", [](omessage& m) { m.append_string(std::string("ab\xff")); }, {0x61, 0x62, 0xFF, 0x00}},
      {"empty narrow text", [](omessage& m) { m.append_string(std::string()); }, {0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh message for each case, since appends accumulate in the payload.
    omessage message;
    c.append(message);
    EXPECT_EQ(payload_of(message), c.expected);
  }
}

TEST(IpcMessageTest, LongTextsKeepEveryUnit) {
  std::u16string text;
  // The units run from 0x100 to 0xCB7, so none is 0, which would end the text early, and the high
  // byte is never 0, so losing it would show.
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<char16_t>(0x100 + i));
  omessage message;
  message.append_wstring(text);
  // 3000 units of two bytes each plus a two-byte terminator make 6002 bytes.
  ASSERT_EQ(message.size(), 2 * text.size() + 2);
  tools::module_wstring back;
  bytes payload = payload_of(message);
  incoming(payload).read_wstring(back);
  EXPECT_EQ(std::u16string(back.begin(), back.end()), text);
}

TEST(IpcMessageTest, CopiesOfAnOutgoingMessageShareOnePayload) {
  omessage first;
  omessage copy = first;
  first.append<std::uint8_t>(1);
  copy.append<std::uint8_t>(2);
  EXPECT_EQ(payload_of(first), (bytes{1, 2}));
  EXPECT_EQ(payload_of(copy), (bytes{1, 2}));
  // A separately constructed message stays empty, which shows that the sharing comes from copying
  // and not from state common to all messages.
  omessage other;
  EXPECT_EQ(other.size(), 0u);
}

TEST(IpcMessageTest, IncomingMessageReadsBackWhatWasAppended) {
  omessage out;
  // The payload carries no type tags, so the reads below must repeat these types in this order.
  // 4000000000 does not fit in an i32, so it also checks that the unsigned value survives.
  out.append<std::int32_t>(-7)
      .append_wstring(std::u16string(u"url"))
      .append<float>(0.25f)
      .append_string(std::string("init"))
      .append(true)
      .append<std::uint32_t>(4000000000u);
  const bytes payload = payload_of(out);
  imessage in = incoming(payload);
  EXPECT_EQ(in.read<std::int32_t>(), -7);
  tools::module_wstring url;
  in.read_wstring(url);
  EXPECT_EQ(std::u16string(url.begin(), url.end()), u"url");
  EXPECT_EQ(in.read<float>(), 0.25f);
  tools::module_string init;
  in.read_string(init);
  EXPECT_EQ(std::string(init.begin(), init.end()), "init");
  EXPECT_TRUE(in.read<bool>());
  EXPECT_EQ(in.read<std::uint32_t>(), 4000000000u);
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_FALSE(in.truncated());
}

TEST(IpcMessageTest, ABoolIsTrueForAnyNonZeroByte) {
  // 0x80 has its lowest bit clear, so a read that tested only that bit would fail here.
  const bytes payload = {0x00, 0x01, 0x80};
  imessage in = incoming(payload);
  EXPECT_FALSE(in.read<bool>());
  EXPECT_TRUE(in.read<bool>());
  EXPECT_TRUE(in.read<bool>());
}

TEST(IpcMessageTest, CopiesOfAnIncomingMessageShareOneCursor) {
  const bytes payload = {1, 2, 3, 4};
  imessage a = incoming(payload);
  imessage b = a;
  EXPECT_EQ(a.read<std::uint8_t>(), 1);
  EXPECT_EQ(b.read<std::uint8_t>(), 2);
  EXPECT_EQ(a.read<std::uint8_t>(), 3);
  // b made only one of the three reads, yet its position counts them all.
  EXPECT_EQ(b.position(), 3u);
}

// A message shorter than its fields: the missing fields read as 0 and no read
// goes past the end of the payload.
TEST(IpcMessageTest, ShortReadsYieldZeroAndNeverPassTheEnd) {
  {
    SCOPED_TRACE("i32 from 3 bytes, then a byte");
    const bytes payload = {0x11, 0x22, 0x33};
    imessage in = incoming(payload);
    EXPECT_EQ(in.read<std::int32_t>(), 0);
    EXPECT_TRUE(in.truncated());
    // The failed read moves the cursor from 0 to 3, the end of the payload.
    EXPECT_EQ(in.position(), payload.size());
    // The bytes that were too few for the i32 are not handed out later.
    EXPECT_EQ(in.read<std::uint8_t>(), 0);
  }
  {
    SCOPED_TRACE("kind present, browser id missing");
    const bytes payload = {0x0B, 0x00, 0x00, 0x00};
    imessage in = incoming(payload);
    EXPECT_EQ(in.read<std::int32_t>(), 11);
    // Using up the payload exactly is not truncation; the flag is set only once a read asks for
    // more than is left.
    EXPECT_FALSE(in.truncated());
    EXPECT_EQ(in.read<std::int32_t>(), 0);
    EXPECT_FALSE(in.read<bool>());
    EXPECT_EQ(in.read<float>(), 0.0f);
    EXPECT_TRUE(in.truncated());
  }
  {
    SCOPED_TRACE("empty payload");
    imessage in;
    EXPECT_EQ(in.read<std::uint64_t>(), 0u);
    unsigned char sink[4] = {9, 9, 9, 9};
    EXPECT_EQ(in.read_bytes(sink, sizeof sink), 0u);
    // With nothing to copy, read_bytes leaves the destination as it was instead of filling it with
    // zeros.
    EXPECT_EQ(sink[0], 9);
  }
}

TEST(IpcMessageTest, TextReadsStopAtTheirZeroUnitOrAtTheEnd) {
  struct text_case {
    const char* name;
    bytes payload;
    std::u16string wide;
    std::size_t position_after;
  };
  // The position includes the terminator: "a" takes 2 bytes and its zero unit 2 more, so the
  // cursor stops at 4, before 0x7F. A lone trailing byte is consumed without producing a unit,
  // hence 3.
  const text_case cases[] = {
      {"terminated", {0x61, 0x00, 0x00, 0x00, 0x7F}, u"a", 4},
      {"no terminator", {0x61, 0x00, 0x62, 0x00}, u"ab", 4},
      {"odd byte at the end is dropped", {0x61, 0x00, 0x62}, u"a", 3},
      {"empty payload", {}, u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    imessage in = incoming(c.payload);
    tools::module_wstring text;
    in.read_wstring(text);
    EXPECT_EQ(std::u16string(text.begin(), text.end()), c.wide);
    EXPECT_EQ(in.position(), c.position_after);
  }
  const bytes narrow = {'a', 'b'};
  imessage in = incoming(narrow);
  tools::module_string text;
  in.read_string(text);
  EXPECT_EQ(std::string(text.begin(), text.end()), "ab");
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(IpcMessageTest, ReadBytesCopiesWhatIsThere) {
  const bytes payload = {1, 2, 3};
  imessage in = incoming(payload);
  unsigned char out[8] = {};
  EXPECT_EQ(in.read_bytes(out, 2), 2u);
  EXPECT_EQ(in.read_bytes(out + 2, 5), 1u);
  EXPECT_EQ((bytes(out, out + 3)), payload);
  // Unlike a typed read, a read_bytes call that gets 1 byte of the 5 requested does not mark the
  // message as truncated; the returned count is what reports the shortfall.
  EXPECT_FALSE(in.truncated());
}

TEST(IpcMessageTest, OnlyAMessageWithAnIdHasAResponder) {
  const bytes payload = {1};
  imessage plain = incoming(payload, 0);
  EXPECT_FALSE(plain.expects_response());
  // Caught by hand rather than with EXPECT_THROW so that the text of the exception can be checked
  // as well.
  try {
    plain.get_responder().respond(omessage());
    FAIL() << "respond on a plain message must throw";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "no response is expected");
  }

  imessage request = incoming(payload, 5);
  // Fatal on failure, because the calls below need a message that has a responder.
  ASSERT_TRUE(request.expects_response());
  EXPECT_EQ(request.get_responder().request_id(), 5u);
  // No channel behind it: nothing can be sent.
  EXPECT_FALSE(request.get_responder().respond(omessage()));
}

TEST(IpcMessageTest, ResponseHandlerAdapterBuildsTheIncomingMessage) {
  tools::ipc::cancellable_response_handler none;
  EXPECT_FALSE(none.callback());
  EXPECT_EQ(none.request_id(), 0u);

  std::vector<std::int32_t> seen;
  // Starts as true so that the final check passes only if the callback ran and cleared it.
  bool had_responder = true;
  // The lambda captures locals by reference, so the handler must not be called after this test
  // returns.
  auto handler = tools::ipc::make_cancellable_response_handler([&](imessage reply) {
    seen.push_back(reply.read<std::int32_t>());
    had_responder = reply.expects_response();
  });
  EXPECT_EQ(handler.request_id(), 0u);
  const bytes payload = {0x2A, 0, 0, 0};
  // The adapter wraps the raw bytes in an imessage before calling the lambda: 2A 00 00 00 reads as
  // 42, and the final 0 is the message id, so the reply has no responder.
  handler.callback()(payload.data(), payload.size(), nullptr, 0);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{42}));
  EXPECT_FALSE(had_responder);

  // Copies share the request id.
  auto copy = handler;
  // Set on the original after the copy was made, so the copy can see 9 only through shared state.
  handler.set_request_id(9);
  EXPECT_EQ(copy.request_id(), 9u);
}

}  // namespace
