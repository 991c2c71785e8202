// A channel between this process (the owner) and a peer process (the user)
// that opens it by name.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/thread/thread.hpp>
#include <boost/thread/thread_time.hpp>

#include "tests/support/child_process.h"
#include "tests/support/ipc_peer_protocol.h"
#include "tests/support/unique_channel_name.h"
#include "tools/ipc/channel_manager.h"

namespace {

namespace peer = qv_test::ipc_peer;
namespace note = tools::ipc::notification;
using bytes = std::vector<unsigned char>;

// Each byte depends on its index and the seed, so a shifted, swapped or cut message shows up. i *
// 13 alone would repeat every 256 bytes; i / 509 adds one more after each 509 bytes and breaks
// that period. With seed 1, byte 0 is 101 and byte 509 is (6617 + 101 + 1) & 0xFF = 63.
bytes pattern(std::size_t size, unsigned seed) {
  bytes data(size);
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<unsigned char>((i * 13 + seed * 101 + i / 509) & 0xFF);
  return data;
}

// The fixed seed makes each run send the same bytes; the cast keeps the low 8 bits of each
// generator value.
bytes random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  bytes data(size);
  for (auto& byte : data) byte = static_cast<unsigned char>(generator());
  return data;
}

// Copies what has not been read yet, so the result depends on the reads made before the call. The
// copy stays valid after the message is gone.
bytes rest_of(const tools::ipc::imessage& message) {
  return bytes(message.data() + message.position(), message.data() + message.size());
}

// The test thread sends, the receiver thread runs the handlers, and the two meet at mutex_ and
// changed_: handlers store results under the lock and notify, tests block in wait_until and then
// take the lock to look.
class IpcTwoProcessTest : public ::testing::Test {
 protected:
  struct arrival {
    std::int32_t kind;
    bytes rest;
  };

  void SetUp() override {
    name_ = qv_test::unique_channel_name("peer");
    channel_ = tools::ipc::channel_manager(new tools::ipc::binary_message_queue(name_.c_str()));
    channel_.set_message_handler([this](tools::ipc::imessage message) {
      // The kind has to be read first: that leaves the position at the payload, which rest_of then
      // copies.
      const auto kind = message.read<std::int32_t>();
      std::lock_guard<std::mutex> lock(mutex_);
      arrivals_.push_back({kind, rest_of(message)});
      changed_.notify_all();
    });
    // The channel must exist before the peer opens it by name, and the receiver must run before
    // the wait below, or the peer's first message would never reach arrivals_.
    start_receiving();
    peer_ = std::make_unique<qv_test::child_process>(QV_IPC_PEER, std::vector<std::string>{name_});
    ASSERT_TRUE(wait_until([this] { return !arrivals_.empty(); })) << "the peer did not start";
    // Taken only after wait_until has returned, because that function locks the same non-recursive
    // mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(arrivals_.size(), 1u);
    ASSERT_EQ(arrivals_[0].kind, peer::started);
    // Drops the start message, so tests can index arrivals_ from 0 and compare its size with what
    // they caused.
    arrivals_.clear();
  }

  void TearDown() override {
    // Joined first: from here on no handler can touch the members, which are about to be
    // destroyed.
    stop_receiving();
    peer_.reset();
  }

  // The owner's receive thread, as the engine library runs it.
  void start_receiving() {
    receiver_ = boost::thread([this] {
      try {
        for (;;) {
          // The short deadline bounds how long one receive lasts, so the loop comes round to the
          // interruption point about every 100 ms even when nothing arrives. The exception thrown
          // there leaves the loop and ends the thread.
          channel_.receive(boost::get_system_time() + boost::posix_time::milliseconds(100));
          boost::this_thread::interruption_point();
        }
      } catch (const boost::thread_interrupted&) {
      }
    });
  }

  void stop_receiving() {
    // Makes a second call harmless: a test may stop the receiver itself and TearDown stops it
    // again.
    if (!receiver_.joinable()) return;
    receiver_.interrupt();
    receiver_.join();
  }

  // Waits, with a generous bound, until the condition holds; the condition
  // is checked under mutex_.
  bool wait_until(const std::function<bool()>& condition) {
    std::unique_lock<std::mutex> lock(mutex_);
    // On timeout this returns the condition's last value, so false means it still did not hold
    // after 30 seconds.
    return changed_.wait_for(lock, std::chrono::seconds(30), condition);
  }

  // Puts the kind in front of the payload, the same layout the fixture's message handler takes
  // apart. Without a payload the message is the kind alone.
  tools::ipc::omessage message_of(std::int32_t kind, const bytes& rest = {}) {
    tools::ipc::omessage message;
    message.append<std::int32_t>(kind).append_bytes(rest.data(), rest.size());
    return message;
  }

  std::string name_;
  tools::ipc::channel_manager channel_;
  boost::thread receiver_;
  std::unique_ptr<qv_test::child_process> peer_;
  // Guards arrivals_ and also the local variables that the response handlers in the tests write.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<arrival> arrivals_;
};

TEST_F(IpcTwoProcessTest, PlainMessagesArriveIntactAndInOrder) {
  // Covers an empty payload, both sides of 4096 and much larger ones; three rounds of seven sizes
  // make 21 messages.
  const std::size_t sizes[] = {0, 1, 4095, 4096, 4097, 10000, 65536};
  std::vector<bytes> sent;
  for (unsigned round = 0; round < 3; ++round) {
    for (std::size_t size : sizes) {
      // The seed is the message's index, 0 to 20, so messages of equal size still differ and a
      // swap between rounds is noticed.
      sent.push_back(pattern(size, static_cast<unsigned>(sent.size())));
      ASSERT_TRUE(channel_.send(message_of(peer::echo, sent.back())));
    }
  }
  ASSERT_TRUE(wait_until([&] { return arrivals_.size() >= sent.size(); }));
  std::lock_guard<std::mutex> lock(mutex_);
  // The wait accepts more arrivals than were sent; this check rejects them.
  ASSERT_EQ(arrivals_.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(arrivals_[i].kind, peer::echoed) << i;
    EXPECT_EQ(arrivals_[i].rest, sent[i]) << i;
  }
}

TEST_F(IpcTwoProcessTest, EachRequestGetsItsOwnResponse) {
  const int count = 40;
  std::vector<bytes> sent(count);
  std::vector<bytes> answers(count);
  std::vector<bool> answered(count, false);
  int done = 0;
  for (int i = 0; i < count; ++i) {
    // Sizes run from 0 to 39 * 397 = 15483 bytes, so the first request has no payload and no two
    // are alike.
    sent[i] = pattern(static_cast<std::size_t>(i) * 397, static_cast<unsigned>(i));
    // i is captured by value since it changes while replies are still coming in; the rest is
    // shared by reference and touched under mutex_.
    auto handler = tools::ipc::make_cancellable_response_handler([&, i](tools::ipc::imessage reply) {
      std::lock_guard<std::mutex> lock(mutex_);
      answers[i] = rest_of(reply);
      EXPECT_FALSE(answered[i]);
      answered[i] = true;
      ++done;
      changed_.notify_all();
    });
    ASSERT_TRUE(channel_.send_request(message_of(peer::echo, sent[i]), handler));
    // Ids count up from 1 on a new channel.
    EXPECT_EQ(handler.request_id(), static_cast<std::uint32_t>(i + 1));
  }
  ASSERT_TRUE(wait_until([&] { return done == count; }));
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < count; ++i) EXPECT_EQ(answers[i], sent[i]) << i;
  EXPECT_EQ(channel_.queue().pending_response_count(), 0u);
  // Responses go to their own handlers and must not reach the general message handler as well.
  EXPECT_TRUE(arrivals_.empty());
}

TEST_F(IpcTwoProcessTest, AOneMebibyteRequestGetsAOneMebibyteResponse) {
  const bytes request = random_bytes(1u << 20, 7);
  bool done = false;
  std::uint64_t peer_hash = 0;
  bytes transformed;
  auto handler = tools::ipc::make_cancellable_response_handler([&](tools::ipc::imessage reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The hash precedes the transformed bytes and must be read before rest_of copies the
    // remainder.
    peer_hash = reply.read<std::uint64_t>();
    transformed = rest_of(reply);
    done = true;
    changed_.notify_all();
  });
  ASSERT_TRUE(channel_.send_request(message_of(peer::digest, request), handler));
  ASSERT_TRUE(wait_until([&] { return done; }));
  std::lock_guard<std::mutex> lock(mutex_);
  // The peer saw every byte of the request...
  EXPECT_EQ(peer_hash, peer::fnv1a(request.data(), request.size()));
  // ...and every byte of its response arrived here.
  bytes expected = request;
  for (auto& byte : expected) byte ^= peer::transform_mask;
  ASSERT_EQ(transformed.size(), expected.size());
  // Comparing hashes keeps a failure down to two numbers instead of a dump of both buffers.
  EXPECT_EQ(peer::fnv1a(transformed.data(), transformed.size()),
            peer::fnv1a(expected.data(), expected.size()));
}

TEST_F(IpcTwoProcessTest, APeerSendingMoreThanTheQueueHoldsWaitsForTheReader) {
  const std::uint32_t n = 300;
  const std::uint32_t size = 6000;  // two queue messages each
  tools::ipc::omessage burst;
  burst.append<std::int32_t>(peer::burst).append<std::uint32_t>(n).append<std::uint32_t>(size);
  ASSERT_TRUE(channel_.send(burst));
  ASSERT_TRUE(wait_until([&] { return arrivals_.size() >= n; }));
  std::lock_guard<std::mutex> lock(mutex_);
  ASSERT_EQ(arrivals_.size(), n);
  for (std::uint32_t index = 0; index < n; ++index) {
    const auto& item = arrivals_[index];
    ASSERT_EQ(item.kind, peer::burst_item);
    // Each item is a 4-byte index followed by the pattern bytes, 6004 in total.
    ASSERT_EQ(item.rest.size(), 4u + size);
    // The index is stored low byte first: 299 arrives as 43, 1, 0, 0, and 43 + 1 * 256 = 299.
    const std::uint32_t got = item.rest[0] | item.rest[1] << 8 | item.rest[2] << 16 | item.rest[3] << 24;
    EXPECT_EQ(got, index);
    bool intact = true;
    for (std::size_t i = 0; i < size; ++i)
      intact = intact && item.rest[4 + i] == peer::pattern_byte(index, i);
    EXPECT_TRUE(intact) << index;
  }
}

TEST_F(IpcTwoProcessTest, APeerThatDiesHoldingAQueueLockCannotBlockTheOwner) {
  // The test makes the only receive call itself further down, so the background loop must be out
  // of the way before the peer dies.
  stop_receiving();
  ASSERT_TRUE(channel_.send(message_of(peer::die_holding_lock)));
  ASSERT_TRUE(peer_->wait_for_exit(std::chrono::seconds(30)));
  ASSERT_EQ(peer_->exit_code(), 3);

  std::vector<note::E> codes;
  channel_.set_notification_handler(
      [&](tools::ipc::channel_manager&, note::E code) { codes.push_back(code); });
  // Leaves only the codes that the receive below reports.
  codes.clear();
  auto receive = std::async(std::launch::async, [&] {
    // The deadline lies far beyond the 30 seconds waited below, so a return in time cannot come
    // from the timeout.
    return channel_.receive(boost::get_system_time() + boost::posix_time::hours(1));
  });
  ASSERT_EQ(receive.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_FALSE(receive.get());
  EXPECT_EQ(codes, (std::vector<note::E>{note::receiving, note::receive_failed}));
  // The other direction is not affected.
  EXPECT_TRUE(channel_.send(message_of(peer::count)));
  // The peer has exited, so the message just sent stays in the queue.
  EXPECT_EQ(channel_.pending_outgoing_count(), 1u);
}

}  // namespace
