// Both sides of a channel in one process, with the queues read and written
// raw to check the frames on the wire.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/thread/thread.hpp>
#include <boost/thread/thread_time.hpp>

#include "tests/support/queue_lock.h"
#include "tests/support/unique_channel_name.h"
#include "tools/ipc/binary_message_queue.h"
#include "tools/ipc/channel_manager.h"

namespace {

namespace bip = boost::interprocess;
namespace note = tools::ipc::notification;
using tools::ipc::binary_message_queue;
using bytes = std::vector<unsigned char>;

// Reads four bytes with the lowest first, so 4D 00 00 00 gives 77. The caller must make sure that
// offset + 4 lies within the frame.
std::uint32_t word(const bytes& frame, std::size_t offset) {
  return static_cast<std::uint32_t>(frame[offset] | frame[offset + 1] << 8 | frame[offset + 2] << 16 |
                                    static_cast<std::uint32_t>(frame[offset + 3]) << 24);
}

// The inverse of word(): it appends the low byte first, so 5000 (0x1388) becomes 88 13 00 00.
void put_word(bytes& frame, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Builds the expected or injected frame by hand, apart from the code under test. For example,
// frame_of({1, 2, 3}, {1, 2, 3}) is 15 bytes: type 1, request id 2, payload length 3, then the
// payload.
bytes frame_of(std::initializer_list<std::uint32_t> words, const bytes& tail = {}) {
  bytes frame;
  for (auto w : words) put_word(frame, w);
  frame.insert(frame.end(), tail.begin(), tail.end());
  return frame;
}

// Repeatable test data. i * 31 alone repeats after 256 bytes, and 4096 is a multiple of 256, so
// all full slices would look the same and swapped chunks would go unnoticed. The i / 251 term
// breaks that repetition, and the seed tells whole messages apart.
bytes pattern(std::size_t size, unsigned seed = 1) {
  bytes data(size);
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<unsigned char>((i * 31 + seed * 17 + i / 251) & 0xFF);
  return data;
}

// A deadline that has already passed turns a receive into a single try.
boost::posix_time::ptime past() {
  return boost::get_system_time() - boost::posix_time::seconds(1);
}
// Long enough for a slow machine, yet bounded, so a message that does not come fails the test
// instead of hanging it.
boost::posix_time::ptime soon() {
  return boost::get_system_time() + boost::posix_time::seconds(10);
}

// Raw access to one named queue, as a third party would see it.
class raw_queue {
 public:
  // Opens an existing queue, so the owner must have been created first. After the owner is created
  // again, a new raw_queue is needed to see the new queue.
  explicit raw_queue(const std::string& name) : queue_(bip::open_only, name.c_str()) {}

  std::vector<bytes> take_all() {
    std::vector<bytes> frames;
    // Boost refuses a receive buffer smaller than the queue's maximum message size, even when the
    // waiting message is short.
    bytes buffer(queue_.get_max_msg_size());
    bip::message_queue::size_type length = 0;
    unsigned int priority = 0;
    // Stops when the queue is empty, without waiting. What is taken here no longer reaches the
    // side that would have received it.
    while (queue_.try_receive(buffer.data(), buffer.size(), length, priority)) {
      frames.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return frames;
  }

  // Equal priorities keep the queue in sending order, which the chunk tests depend on. This call
  // waits if the queue is full.
  void put(const bytes& frame) { queue_.send(frame.data(), frame.size(), 0); }
  bip::message_queue& queue() { return queue_; }

 private:
  bip::message_queue queue_;
};

// Every notification of one queue object, in order.
struct notification_log {
  // Guards codes, because a notification runs on whichever thread makes the send or receive call.
  std::mutex mutex;
  std::vector<note::E> codes;

  binary_message_queue::notification_handler handler() {
    return [this](binary_message_queue*, note::E code) {
      std::lock_guard<std::mutex> lock(mutex);
      codes.push_back(code);
    };
  }
  // Hands out the codes and clears them in one step. Tests also call it just to discard earlier
  // codes, such as the handler_set raised when the log is installed.
  std::vector<note::E> take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<note::E> result;
    result.swap(codes);
    return result;
  }
};

// What a queue's message handler saw.
struct received_message {
  bytes payload;
  // 0 for a plain message; for a request, the id that its response must carry.
  std::uint32_t message_id;
};

class IpcChannelTest : public ::testing::Test {
 protected:
  // The owner must be built first, since the user side fails to open queues that do not exist.
  // Both sides then record what they receive. A test that builds a side again gets one without
  // this recording handler.
  void SetUp() override {
    name_ = qv_test::unique_channel_name("chan");
    owner_ = std::make_unique<binary_message_queue>(name_.c_str());
    user_ = std::make_unique<binary_message_queue>(name_.c_str(), tools::ipc::queue_side::user);
    user_->set_message_handler(record_into(user_messages_));
    owner_->set_message_handler(record_into(owner_messages_));
  }

  // Copies the payload, because the tests look at it after the receive call has returned. The
  // target is held by reference and must outlive the use of the handler.
  static binary_message_queue::message_handler record_into(std::vector<received_message>& target) {
    return [&target](const void* payload, std::size_t length, binary_message_queue*, std::uint32_t id) {
      const auto* data = static_cast<const unsigned char*>(payload);
      target.push_back({bytes(data, data + length), id});
    };
  }

  // The owner sends on this queue and the user receives from it; user_to_owner() is the opposite
  // direction. Tests that inject or capture frames choose the queue by this.
  std::string owner_to_user() const { return "qv_tools_" + name_ + "_owner_to_user"; }
  std::string user_to_owner() const { return "qv_tools_" + name_ + "_user_to_owner"; }

  std::string name_;
  std::unique_ptr<binary_message_queue> owner_;
  std::unique_ptr<binary_message_queue> user_;
  std::vector<received_message> user_messages_;
  std::vector<received_message> owner_messages_;
};

// ---- opening, names, permissions, removal ----

TEST_F(IpcChannelTest, OwnerCreatesBothQueuesForItsUserOnly) {
  for (const auto& queue : {owner_to_user(), user_to_owner()}) {
    SCOPED_TRACE(queue);
    struct stat info;
    // On Linux, named shared memory shows up as files under /dev/shm, so the permissions can be
    // read with stat.
    ASSERT_EQ(::stat(("/dev/shm/" + queue).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    raw_queue raw(queue);
    EXPECT_EQ(raw.queue().get_max_msg(), 100u);
    // 4108 is a 12-byte chunk header plus a slice of 4096 bytes.
    EXPECT_EQ(raw.queue().get_max_msg_size(), 4108u);
  }
  EXPECT_EQ(owner_->max_message_size(), 4108u);
  EXPECT_EQ(owner_->max_message_count(), 100u);
  EXPECT_EQ(user_->max_message_size(), 4108u);
  EXPECT_TRUE(owner_->is_owner());
  EXPECT_FALSE(user_->is_owner());
  EXPECT_EQ(owner_->closed_flags(), 0u);
  EXPECT_EQ(user_->closed_flags(), 0u);
}

TEST_F(IpcChannelTest, OwnerReplacesStaleQueuesOfTheSameNames) {
  // Both sides must be gone before the stale queue is made: create_only fails while the name
  // exists.
  user_.reset();
  owner_.reset();
  const std::string stale_name = owner_to_user();
  {
    // 5 messages of 64 bytes differ from the channel's 100 of 4108, so a queue that was reused
    // instead of replaced would show in the sizes as well as in the leftover message.
    bip::message_queue stale(bip::create_only, stale_name.c_str(), 5, 64);
    const char leftover[] = "left over";
    stale.send(leftover, sizeof leftover, 0);
  }
  owner_ = std::make_unique<binary_message_queue>(name_.c_str());
  raw_queue raw(stale_name);
  EXPECT_EQ(raw.queue().get_max_msg(), 100u);
  EXPECT_EQ(raw.queue().get_max_msg_size(), 4108u);
  EXPECT_TRUE(raw.take_all().empty());
}

TEST_F(IpcChannelTest, OnlyTheOwnerRemovesTheQueueNames) {
  const auto exists = [](const std::string& queue) { return boost::filesystem::exists("/dev/shm/" + queue); };
  // The user side goes first, while the owner still lives, to show that its end leaves both names
  // in place.
  user_.reset();
  EXPECT_TRUE(exists(owner_to_user()));
  EXPECT_TRUE(exists(user_to_owner()));
  owner_.reset();
  EXPECT_FALSE(exists(owner_to_user()));
  EXPECT_FALSE(exists(user_to_owner()));
}

TEST_F(IpcChannelTest, UserCannotOpenAChannelThatDoesNotExist) {
  const std::string missing = qv_test::unique_channel_name("missing");
  EXPECT_THROW(binary_message_queue(missing.c_str(), tools::ipc::queue_side::user),
               bip::interprocess_exception);
  try {
    tools::ipc::channel_manager channel(missing.c_str(), tools::ipc::queue_side::user);
    FAIL() << "opening must fail";
  } catch (const std::exception& error) {
    // A caller that reports the error has some text to show.
    EXPECT_STRNE(error.what(), "");
  }
}

// ---- frames on the wire ----

struct frame_case {
  const char* name;
  // Chooses send_response, whose header is 16 bytes, instead of send, whose header is 12.
  bool response;
  std::size_t payload_size;
  // (frame type, queue message length) of every queue message, in order.
  std::vector<std::pair<std::uint32_t, std::size_t>> wire;
};

TEST_F(IpcChannelTest, FramesAndChunksHaveTheirExactSizes) {
  // A frame of up to 4108 bytes, header included, travels whole; a longer one is cut into slices
  // of 4096, each with 12 bytes of chunk header. 4097 + 12 = 4109 gives slices of 4096 and 13, so
  // 4108 and 25 on the wire. 8180 + 12 is exactly two slices, and one byte more needs a third of 1
  // + 12 = 13. Responses reach the limit four bytes earlier: 4092 + 16 = 4108.
  const frame_case cases[] = {
      {"empty message", false, 0, {{1, 12}}},
      {"4096-byte message travels whole", false, 4096, {{1, 4108}}},
      {"4097-byte message is split", false, 4097, {{2, 4108}, {3, 25}}},
      {"frame of two full slices", false, 8180, {{2, 4108}, {3, 4108}}},
      {"one byte more", false, 8181, {{2, 4108}, {2, 4108}, {3, 13}}},
      {"4092-byte response travels whole", true, 4092, {{4, 4108}}},
      {"4093-byte response is split", true, 4093, {{2, 4108}, {3, 25}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh channel per case: its first split frame has chunk id 0.
    user_.reset();
    owner_.reset();
    owner_ = std::make_unique<binary_message_queue>(name_.c_str());
    // Opened after the new owner, because creating the owner replaced the queue of this name.
    raw_queue wire(owner_to_user());
    const bytes payload = pattern(c.payload_size);
    ASSERT_TRUE(c.response ? owner_->send_response(77, payload.data(), payload.size())
                           : owner_->send(payload.data(), payload.size()));
    const auto frames = wire.take_all();
    ASSERT_EQ(frames.size(), c.wire.size());
    bytes whole;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(word(frames[i], 0), c.wire[i].first) << "queue message " << i;
      EXPECT_EQ(frames[i].size(), c.wire[i].second) << "queue message " << i;
      // More than one queue message means that each is a chunk: type, chunk id, byte count, then a
      // slice of the original frame. Joining the slices without these 12 bytes restores that
      // frame, its own header included.
      if (c.wire.size() > 1) {
        EXPECT_EQ(word(frames[i], 4), 0u) << "chunk id";
        EXPECT_EQ(word(frames[i], 8), frames[i].size() - 12) << "chunk byte count";
        whole.insert(whole.end(), frames[i].begin() + 12, frames[i].end());
      } else {
        whole = frames[i];
      }
    }
    // The frame that was split, put back together.
    if (c.response) {
      // A response frame is type 4, a zero word, the id of the request it answers, the payload
      // length and the payload.
      ASSERT_EQ(whole.size(), 16 + payload.size());
      EXPECT_EQ(word(whole, 0), 4u);
      EXPECT_EQ(word(whole, 4), 0u);
      EXPECT_EQ(word(whole, 8), 77u);
      EXPECT_EQ(word(whole, 12), payload.size());
      EXPECT_TRUE(std::equal(payload.begin(), payload.end(), whole.begin() + 16));
    } else {
      // A message frame is type 1, the request id (0 here, since no answer is wanted), the payload
      // length and the payload.
      ASSERT_EQ(whole.size(), 12 + payload.size());
      EXPECT_EQ(word(whole, 0), 1u);
      EXPECT_EQ(word(whole, 4), 0u);
      EXPECT_EQ(word(whole, 8), payload.size());
      EXPECT_TRUE(std::equal(payload.begin(), payload.end(), whole.begin() + 12));
    }
  }
}

TEST_F(IpcChannelTest, ChunkIdsAndRequestIdsCountPerSide) {
  raw_queue to_user(owner_to_user());
  raw_queue to_owner(user_to_owner());
  // 5000 + 12 bytes exceed 4108, so each send makes two chunks, which share one chunk id.
  const bytes big = pattern(5000);
  ASSERT_TRUE(owner_->send(big.data(), big.size()));
  ASSERT_TRUE(owner_->send(big.data(), big.size()));
  ASSERT_TRUE(user_->send(big.data(), big.size()));
  auto owner_frames = to_user.take_all();
  ASSERT_EQ(owner_frames.size(), 4u);
  EXPECT_EQ(word(owner_frames[0], 4), 0u);
  EXPECT_EQ(word(owner_frames[1], 4), 0u);
  EXPECT_EQ(word(owner_frames[2], 4), 1u);
  EXPECT_EQ(word(owner_frames[3], 4), 1u);
  auto user_frames = to_owner.take_all();
  ASSERT_EQ(user_frames.size(), 2u);
  // The user side begins at 0 too, although the owner has already used 0 and 1. The two directions
  // are separate queues, so equal ids do not clash.
  EXPECT_EQ(word(user_frames[0], 4), 0u);

  const bytes small = {1, 2, 3};
  auto first = tools::ipc::cancellable_response_handler(
      [](const void*, std::size_t, binary_message_queue*, std::uint32_t) {});
  // Shares the callback but is a handler of its own, so it gets its own request id.
  auto second = tools::ipc::cancellable_response_handler(first.callback());
  ASSERT_TRUE(owner_->send_request(small.data(), small.size(), first));
  ASSERT_TRUE(owner_->try_send_request(small.data(), small.size(), second));
  // Request ids begin at 1, which leaves 0 to mark a message that expects no response.
  EXPECT_EQ(first.request_id(), 1u);
  EXPECT_EQ(second.request_id(), 2u);
  auto user_first = tools::ipc::cancellable_response_handler(first.callback());
  ASSERT_TRUE(user_->send_request(small.data(), small.size(), user_first));
  EXPECT_EQ(user_first.request_id(), 1u);

  owner_frames = to_user.take_all();
  ASSERT_EQ(owner_frames.size(), 2u);
  EXPECT_EQ(owner_frames[0], frame_of({1, 1, 3}, small));
  EXPECT_EQ(owner_frames[1], frame_of({1, 2, 3}, small));
  user_frames = to_owner.take_all();
  ASSERT_EQ(user_frames.size(), 1u);
  EXPECT_EQ(user_frames[0], frame_of({1, 1, 3}, small));
  // Sending does not complete a request: both stay pending because no response has been received.
  EXPECT_EQ(owner_->pending_response_count(), 2u);
}

TEST_F(IpcChannelTest, AnOutgoingMessageChangedAfterItsSendDoesNotChangeWhatWasSent) {
  tools::ipc::omessage message;
  message.append<std::int32_t>(1);
  tools::ipc::channel_manager channel(
      new binary_message_queue(qv_test::unique_channel_name("reuse").c_str()));
  // The name was made inside the constructor call, so it is read back here to find the queue to
  // look at.
  const std::string name = channel.queue().channel_name().c_str();
  raw_queue wire(binary_message_queue::owner_to_user_name(name));
  ASSERT_TRUE(channel.send(message));
  // Appends to the same message, so the second send carries 8 bytes, 1 and 2, while the first
  // frame keeps its 4.
  message.append<std::int32_t>(2);
  ASSERT_TRUE(channel.send(message));
  const auto frames = wire.take_all();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], frame_of({1, 0, 4, 1}));
  EXPECT_EQ(frames[1], frame_of({1, 0, 8, 1, 2}));
}

// ---- requests and responses ----

TEST_F(IpcChannelTest, ARequestIsAnsweredThroughItsResponder) {
  // The fixture gives up its pointers here, so owner_ and user_ are null for the rest of this
  // test.
  tools::ipc::channel_manager owner(owner_.release());
  tools::ipc::channel_manager user(user_.release());
  // Runs inside user.receive(), so the reply is already queued when that call returns and the
  // owner can receive it next.
  user.set_message_handler([&](tools::ipc::imessage request) {
    tools::ipc::omessage reply;
    reply.append<std::int32_t>(request.read<std::int32_t>() * 2);
    EXPECT_TRUE(request.get_responder().respond(reply));
  });
  std::vector<std::int32_t> answers;
  tools::ipc::omessage request;
  request.append<std::int32_t>(21);
  ASSERT_TRUE(owner.send_request(
      request, tools::ipc::make_cancellable_response_handler([&](tools::ipc::imessage reply) {
        EXPECT_FALSE(reply.expects_response());
        answers.push_back(reply.read<std::int32_t>());
      })));
  // The callback waits here until owner.receive() takes the response, which runs it and removes
  // the entry.
  EXPECT_EQ(owner.queue().pending_response_count(), 1u);
  ASSERT_TRUE(user.receive(soon()));
  ASSERT_TRUE(owner.receive(soon()));
  EXPECT_EQ(answers, (std::vector<std::int32_t>{42}));
  EXPECT_EQ(owner.queue().pending_response_count(), 0u);
}

TEST_F(IpcChannelTest, ResponsesToUnknownOrAnsweredIdsCallNothing) {
  int calls = 0;
  // Starts at a value that the empty response cannot produce, so the 0 checked below must come
  // from the callback.
  std::size_t length = 99;
  tools::ipc::cancellable_response_handler handler(
      [&](const void*, std::size_t n, binary_message_queue*, std::uint32_t id) {
        ++calls;
        length = n;
        // A response cannot itself be answered, so its callback gets id 0 and not the id of the
        // request.
        EXPECT_EQ(id, 0u);
      });
  const bytes request = {7};
  ASSERT_TRUE(owner_->send_request(request.data(), request.size(), handler));
  ASSERT_EQ(handler.request_id(), 1u);
  ASSERT_TRUE(user_->receive(soon()));
  ASSERT_EQ(user_messages_.size(), 1u);
  EXPECT_EQ(user_messages_[0].message_id, 1u);

  // An empty response, then the same id again, then an id never used.
  ASSERT_TRUE(user_->send_response(1, nullptr, 0));
  const bytes late = {1, 2};
  ASSERT_TRUE(user_->send_response(1, late.data(), late.size()));
  ASSERT_TRUE(user_->send_response(99, late.data(), late.size()));
  // A response without a waiting request still counts as a successful receive: the queue message
  // was taken, though nobody was called.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(owner_->receive(soon()));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(owner_->pending_response_count(), 0u);
  // Unmatched responses must not turn up as ordinary messages either.
  EXPECT_TRUE(owner_messages_.empty());
}

TEST_F(IpcChannelTest, ANonWaitingRequestFailsAtOnceWhenThePeerQueueIsFull) {
  const bytes small = {1};
  // 100 messages are the queue's capacity, so the next send finds no room.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(owner_->send(small.data(), small.size()));
  EXPECT_EQ(owner_->pending_outgoing_count(), 100u);
  notification_log log;
  owner_->set_notification_handler(log.handler());
  log.take();
  bool called = false;
  tools::ipc::cancellable_response_handler handler(
      [&](const void*, std::size_t, binary_message_queue*, std::uint32_t) { called = true; });
  EXPECT_FALSE(owner_->try_send_request(small.data(), small.size(), handler));
  // The failed request leaves its handler without an id and adds no pending entry; otherwise the
  // entry would wait for a response that cannot come.
  EXPECT_EQ(handler.request_id(), 0u);
  EXPECT_EQ(owner_->pending_response_count(), 0u);
  EXPECT_EQ(log.take(), (std::vector<note::E>{note::sending, note::send_failed}));
  // The id was used up: the next request gets the next one.
  ASSERT_TRUE(user_->receive(soon()));
  EXPECT_TRUE(owner_->try_send_request(small.data(), small.size(), handler));
  EXPECT_EQ(handler.request_id(), 2u);
  EXPECT_FALSE(called);
}

TEST_F(IpcChannelTest, AResponderUsedAfterItsChannelIsGoneSendsNothing) {
  tools::ipc::responder kept;
  // The adapter turns a callback that takes an imessage into the raw handler form of the queue.
  // The responder is copied out so that it outlives the receive call.
  user_->set_message_handler(tools::ipc::detail::adapt_message_callback(
      [&](tools::ipc::imessage request) { kept = request.get_responder(); }));
  tools::ipc::cancellable_response_handler handler(
      [](const void*, std::size_t, binary_message_queue*, std::uint32_t) {});
  const bytes request = {1};
  ASSERT_TRUE(owner_->send_request(request.data(), request.size(), handler));
  ASSERT_TRUE(user_->receive(soon()));
  // The message came as a request, so its responder is usable. This is checked before the channel
  // goes away, so that the refusal below has that one cause.
  ASSERT_TRUE(kept);
  tools::ipc::omessage reply;
  reply.append<std::uint8_t>(1);
  user_.reset();
  EXPECT_FALSE(kept.respond(reply));
  // The queue can still be opened, because the owner lives and the user side's end removed no
  // names.
  raw_queue wire(user_to_owner());
  EXPECT_TRUE(wire.take_all().empty());
}

// ---- receiving ----

TEST_F(IpcChannelTest, AReceiveWithAPastDeadlineTriesOnceWithoutWaiting) {
  notification_log log;
  user_->set_notification_handler(log.handler());
  log.take();
  EXPECT_FALSE(user_->receive(past()));
  EXPECT_EQ(log.take(), (std::vector<note::E>{note::receiving, note::receive_failed}));

  const bytes payload = {5, 6};
  ASSERT_TRUE(owner_->send(payload.data(), payload.size()));
  // One try is enough here, because the message was queued before the call.
  EXPECT_TRUE(user_->receive(past()));
  ASSERT_EQ(user_messages_.size(), 1u);
  EXPECT_EQ(user_messages_[0].payload, payload);
}

TEST_F(IpcChannelTest, AWaitingReceiveTakesAMessageSentMeanwhile) {
  // The result is the same whether the receive starts before or after the send: it waits for the
  // message or finds it there.
  auto receiver = std::async(std::launch::async, [&] { return user_->receive(soon()); });
  const bytes payload = {9};
  ASSERT_TRUE(owner_->send(payload.data(), payload.size()));
  ASSERT_EQ(receiver.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // get() comes before user_messages_ is read, so that the handler's write on the other thread is
  // complete and visible.
  EXPECT_TRUE(receiver.get());
  ASSERT_EQ(user_messages_.size(), 1u);
}

TEST_F(IpcChannelTest, AWaitingReceiveCanBeInterrupted) {
  bool interrupted = false;
  boost::thread receiver([&] {
    try {
      // The hour is far beyond the 10 s join limit, so the thread can end in time only through the
      // interruption.
      user_->receive(boost::get_system_time() + boost::posix_time::hours(1));
    } catch (const boost::thread_interrupted&) {
      interrupted = true;
    }
  });
  // May come before the thread has reached receive(). Boost keeps the request until the next
  // interruption point, so it is not lost.
  receiver.interrupt();
  ASSERT_TRUE(receiver.try_join_for(boost::chrono::seconds(10)));
  EXPECT_TRUE(interrupted);
}

TEST_F(IpcChannelTest, NotificationsComeInOrder) {
  notification_log owner_log;
  notification_log user_log;
  owner_->set_notification_handler(owner_log.handler());
  user_->set_notification_handler(user_log.handler());
  owner_log.take();
  user_log.take();

  const bytes small = {1, 2, 3};
  ASSERT_TRUE(owner_->send(small.data(), small.size()));
  EXPECT_EQ(owner_log.take(), (std::vector<note::E>{note::sending, note::sent}));
  ASSERT_TRUE(user_->receive(soon()));
  EXPECT_EQ(user_log.take(), (std::vector<note::E>{note::receiving, note::message_arrived,
                                                   note::dispatching_message, note::received}));

  // A split message: only its last chunk dispatches.
  const bytes big = pattern(5000);
  ASSERT_TRUE(owner_->send(big.data(), big.size()));
  EXPECT_EQ(owner_log.take(), (std::vector<note::E>{note::sending, note::sent}));
  // One receive takes one queue message, and 5000 bytes travel as two chunks. The first call ends
  // with received but dispatches nothing.
  ASSERT_TRUE(user_->receive(soon()));
  ASSERT_TRUE(user_->receive(soon()));
  EXPECT_EQ(user_log.take(),
            (std::vector<note::E>{note::receiving, note::message_arrived, note::received, note::receiving,
                                  note::message_arrived, note::dispatching_message, note::received}));
  ASSERT_EQ(user_messages_.size(), 2u);
  EXPECT_EQ(user_messages_[1].payload, big);

  tools::ipc::cancellable_response_handler handler(
      [](const void*, std::size_t, binary_message_queue*, std::uint32_t) {});
  ASSERT_TRUE(owner_->send_request(small.data(), small.size(), handler));
  // Drops the codes of sending the request, so that the next check sees those of the response
  // alone.
  owner_log.take();
  ASSERT_TRUE(user_->send_response(handler.request_id(), small.data(), small.size()));
  ASSERT_TRUE(owner_->receive(soon()));
  EXPECT_EQ(owner_log.take(), (std::vector<note::E>{note::receiving, note::message_arrived,
                                                    note::dispatching_response, note::received}));
}

TEST_F(IpcChannelTest, AReplacedHandlerHearsOfItAfterTheNewOneAndNeverAgain) {
  std::vector<std::pair<char, note::E>> heard;
  std::mutex mutex;
  // Kept as a plain pointer for the comparison, because owner_ becomes null when the queue passes
  // to the channel manager below.
  binary_message_queue* const queue_object = owner_.get();
  const auto handler_named = [&](char name) {
    return [&, name](binary_message_queue* queue, note::E code) {
      EXPECT_EQ(queue, queue_object);
      std::lock_guard<std::mutex> lock(mutex);
      heard.emplace_back(name, code);
    };
  };
  owner_->set_notification_handler(handler_named('A'));
  owner_->set_notification_handler(handler_named('B'));
  const bytes small = {1};
  ASSERT_TRUE(owner_->send(small.data(), small.size()));
  // Replacing A by B raises two codes: B hears handler_set first, then A hears handler_reset. The
  // later send reaches B alone.
  const std::vector<std::pair<char, note::E>> expected = {{'A', note::handler_set},
                                                          {'B', note::handler_set},
                                                          {'A', note::handler_reset},
                                                          {'B', note::sending},
                                                          {'B', note::sent}};
  EXPECT_EQ(heard, expected);

  // The channel manager's form hands over the channel itself.
  tools::ipc::channel_manager channel(owner_.release());
  std::vector<note::E> codes;
  binary_message_queue* seen_queue = nullptr;
  channel.set_notification_handler([&](tools::ipc::channel_manager& c, note::E code) {
    seen_queue = &c.queue();
    codes.push_back(code);
  });
  ASSERT_TRUE(channel.send(tools::ipc::omessage()));
  EXPECT_EQ(seen_queue, &channel.queue());
  EXPECT_EQ(codes, (std::vector<note::E>{note::handler_set, note::sending, note::sent}));
  // Installing the channel's handler replaced B, so the last thing B hears is its own reset; the
  // send after it adds nothing here.
  EXPECT_EQ(heard.back(), std::make_pair('B', note::handler_reset));
}

TEST_F(IpcChannelTest, ANotificationHandlerMaySendButNotReplaceTheHandler) {
  bool nested = false;
  bool refused = false;
  owner_->set_notification_handler([&](binary_message_queue* queue, note::E code) {
    if (code != note::sent || nested) return;
    // Set before the inner send, whose own sent notification comes back into this handler. Without
    // it the handler would send again and again.
    nested = true;
    // Raises sending and sent again on this thread, inside this notification.
    const unsigned char second = 2;
    EXPECT_TRUE(queue->send(&second, 1));
    try {
      // Refused with a logic_error while a notification is running; the handler stays in place and
      // the sends still succeed.
      queue->set_notification_handler(binary_message_queue::notification_handler());
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  const unsigned char first = 1;
  ASSERT_TRUE(owner_->send(&first, 1));
  EXPECT_TRUE(refused);
  const auto frames = raw_queue(owner_to_user()).take_all();
  ASSERT_EQ(frames.size(), 2u);
  // sent is raised once the message is in the queue, so the outer message stands before the one
  // sent from the handler.
  EXPECT_EQ(frames[0], frame_of({1, 0, 1}, {1}));
  EXPECT_EQ(frames[1], frame_of({1, 0, 1}, {2}));
}

// ---- closed flags ----

TEST_F(IpcChannelTest, ClosedFlagsFailSendsAndReceivesUntilCleared) {
  notification_log log;
  owner_->set_notification_handler(log.handler());
  raw_queue to_user(owner_to_user());
  raw_queue to_owner(user_to_owner());
  const bytes small = {1};
  struct flag_case {
    std::uint32_t flags;
    bool send_works;
    bool receive_works;
  };
  // Bit 1 closes sending, bit 2 closes receiving, and 3 closes both. The final 0 shows that
  // clearing the flags makes the same queue object usable again.
  const flag_case cases[] = {{1, false, true}, {2, true, false}, {3, false, false}, {0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    owner_->set_closed_flags(c.flags);
    EXPECT_EQ(owner_->closed_flags(), c.flags);
    // The user's sends are not affected by the owner's flags, so each round has one message
    // waiting for the owner.
    ASSERT_TRUE(user_->send(small.data(), small.size()));
    log.take();
    EXPECT_EQ(owner_->send(small.data(), small.size()), c.send_works);
    EXPECT_EQ(log.take(),
              (std::vector<note::E>{note::sending, c.send_works ? note::sent : note::send_failed}));
    EXPECT_EQ(to_user.take_all().size(), c.send_works ? 1u : 0u);
    // A message is waiting, yet a closed receive side does not take it.
    EXPECT_EQ(owner_->receive(soon()), c.receive_works);
    EXPECT_EQ(log.take().back(), c.receive_works ? note::received : note::receive_failed);
    // Also clears away the message that a closed receive side left behind, so the next round
    // starts with an empty queue.
    EXPECT_EQ(to_owner.take_all().size(), c.receive_works ? 0u : 1u);
  }
}

TEST_F(IpcChannelTest, ClosingASideEndsItsWaitingCalls) {
  const bytes small = {1};
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(owner_->send(small.data(), small.size()));
  // A send waiting for space in the full queue, a receive waiting for a message.
  auto sender = std::async(std::launch::async, [&] { return owner_->send(small.data(), small.size()); });
  auto receiver =
      std::async(std::launch::async, [&] { return owner_->receive(soon() + boost::posix_time::hours(1)); });
  owner_->set_closed_flags(binary_message_queue::send_side_closed |
                           binary_message_queue::receive_side_closed);
  // No wait for the two calls to have begun is needed: a call that starts after the flags are set
  // fails as well.
  ASSERT_EQ(sender.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_EQ(receiver.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_FALSE(sender.get());
  EXPECT_FALSE(receiver.get());
  // The count is still 100, so the send that was ended left nothing in the queue.
  EXPECT_EQ(owner_->pending_outgoing_count(), 100u);
}

// ---- a thread's own limit on waiting for queue space ----

// Sets the calling thread's send limit for one scope.
class thread_send_limit {
 public:
  // Remembers the limit in force before, so that scopes can nest. The queue counts in
  // microseconds: 200 ms become 200000. The object must be destroyed on the thread that made it,
  // because the limit belongs to a thread.
  explicit thread_send_limit(std::chrono::milliseconds limit)
      : previous_(binary_message_queue::thread_send_limit()) {
    binary_message_queue::set_thread_send_limit(std::chrono::microseconds(limit).count());
  }
  ~thread_send_limit() { binary_message_queue::set_thread_send_limit(previous_); }
  // A copy would put the old limit back a second time, possibly while another scope is still in
  // force.
  thread_send_limit(const thread_send_limit&) = delete;
  thread_send_limit& operator=(const thread_send_limit&) = delete;

 private:
  std::int64_t previous_;
};

TEST_F(IpcChannelTest, AThreadsSendLimitEndsEveryWaitingSendOfThatThreadOnly) {
  const bytes small = {1};
  // With the queue full, each send below has to wait for room, which is where the limit applies.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(owner_->send(small.data(), small.size()));
  const thread_send_limit limit(std::chrono::milliseconds(200));
  EXPECT_EQ(binary_message_queue::thread_send_limit(), 200000);
  tools::ipc::cancellable_response_handler handler(
      [](const void*, std::size_t, binary_message_queue*, std::uint32_t) {});
  struct entry_case {
    const char* name;
    std::function<bool()> send;
  };
  const entry_case cases[] = {
      {"message", [&] { return owner_->send(small.data(), small.size()); }},
      {"request", [&] { return owner_->send_request(small.data(), small.size(), handler); }},
      {"response", [&] { return owner_->send_response(7, small.data(), small.size()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.send());
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound is 190 and not 200 ms, which allows for small differences between clocks. It
    // shows that the send waited and did not fail at once.
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::seconds(5));
  }
  // The request that ran into the limit must not stay registered as waiting for a response.
  EXPECT_EQ(owner_->pending_response_count(), 0u);

  // Another thread keeps waiting (here until the queue has room again).
  auto other = std::async(std::launch::async, [&] {
    return std::make_pair(binary_message_queue::thread_send_limit(),
                          owner_->send(small.data(), small.size()));
  });
  // 400 ms is twice this thread's limit, so a send that is still waiting shows that the limit does
  // not reach the other thread.
  EXPECT_EQ(other.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
  // Takes one message out of the full queue, which makes the room that the other thread is waiting
  // for.
  ASSERT_TRUE(user_->receive(soon()));
  ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const auto result = other.get();
  // 0 is what a thread reads that has set no limit: its send waits until there is room.
  EXPECT_EQ(result.first, 0);
  EXPECT_TRUE(result.second);
}

TEST_F(IpcChannelTest, ASplitFrameGivenUpPartWayIsAbandonedBeforeTheNextSend) {
  const bytes small = {1};
  // Room for three queue messages: the first three chunks of six go.
  for (int i = 0; i < 97; ++i) ASSERT_TRUE(owner_->send(small.data(), small.size()));
  // 20580 bytes plus the 12-byte header are 20592: five slices of 4096 and one of 112, six chunks
  // in all.
  const bytes large = pattern(5 * 4096 + 100, 4);
  {
    const thread_send_limit limit(std::chrono::milliseconds(200));
    // 97 + 3 fills the queue, so the fourth chunk waits for room until the limit ends the send.
    EXPECT_FALSE(owner_->send(large.data(), large.size()));
  }
  EXPECT_EQ(owner_->pending_outgoing_count(), 100u);
  EXPECT_EQ(owner_->abandoned_send_count(), 1u);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(user_->receive(past()));
  // The three chunks were received too, but they only form the one partial message counted below.
  EXPECT_EQ(user_messages_.size(), 97u);
  EXPECT_EQ(user_->partial_message_count(), 1u);

  // The next send, from any thread, first abandons the half-sent frame: the
  // receiver drops what it had of it. Sent again, the frame arrives whole.
  user_messages_.clear();
  // Runs on a new thread, without a send limit. get() waits for it to finish, so the queue is
  // complete when it is read below.
  std::async(std::launch::async, [&] { EXPECT_TRUE(owner_->send(large.data(), large.size())); }).get();
  EXPECT_EQ(owner_->abandoned_send_count(), 0u);
  raw_queue wire(owner_to_user());
  const auto frames = wire.take_all();
  // One frame that abandons the old attempt, then the six chunks of the new one.
  ASSERT_EQ(frames.size(), 7u);
  // A last chunk with id 0 and no bytes: it ends the unfinished chunk id 0 without making a
  // message of it.
  EXPECT_EQ(frames[0], frame_of({3, 0, 0}));
  // The frames were taken out only to be looked at. They go back in the same order, because the
  // abandoning frame must arrive before the new chunks.
  for (const auto& frame : frames) wire.put(frame);
  for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_TRUE(user_->receive(past()));
  EXPECT_EQ(user_->partial_message_count(), 0u);
  ASSERT_EQ(user_messages_.size(), 1u);
  EXPECT_EQ(user_messages_[0].payload, large);
}

// ---- a queue lock that is never released ----

TEST_F(IpcChannelTest, AQueueLockHeldForeverFailsSendsInsteadOfBlocking) {
  // The owner's send queue is locked by someone who never lets go, like a
  // peer that died inside a queue call.
  qv_test::queue_lock stuck(owner_to_user());
  std::promise<void> locked;
  std::promise<void> release;
  // The lock is taken and released on a thread of its own, while this thread plays the sender that
  // meets it.
  std::thread holder([&] {
    stuck.lock();
    locked.set_value();
    release.get_future().wait();
    stuck.unlock();
  });
  // Without this wait the send could run before the lock is held, and would then succeed.
  locked.get_future().wait();
  notification_log log;
  owner_->set_notification_handler(log.handler());
  log.take();
  const bytes small = {1};
  EXPECT_FALSE(owner_->send(small.data(), small.size()));
  EXPECT_EQ(log.take(), (std::vector<note::E>{note::sending, note::send_failed}));
  // Asking for the count also returns while the lock is held, instead of waiting for it.
  EXPECT_EQ(owner_->pending_outgoing_count(), 0u);
  release.set_value();
  holder.join();
  // The failure is not lasting: once the lock is free, the same queue object sends again.
  EXPECT_TRUE(owner_->send(small.data(), small.size()));
  EXPECT_EQ(owner_->pending_outgoing_count(), 1u);
}

// ---- malformed frames ----

struct malformed_case {
  const char* name;
  bytes frame;
};

TEST_F(IpcChannelTest, MalformedFramesAreDroppedAndTheChannelGoesOn) {
  int responses = 0;
  tools::ipc::cancellable_response_handler handler(
      [&](const void*, std::size_t, binary_message_queue*, std::uint32_t) { ++responses; });
  const bytes small = {1};
  // A real request must be waiting, so that the malformed responses for id 1 below have a callback
  // they could wrongly reach.
  ASSERT_TRUE(user_->send_request(small.data(), small.size(), handler));  // id 1 waits on the user side
  // The short headers are one byte too short: 8 + 3 = 11 of 12 bytes for messages and chunks, 12 +
  // 3 = 15 of 16 for responses. The length cases claim more bytes than follow, such as 5 where
  // there are 4.
  const malformed_case cases[] = {
      {"empty queue message", {}},
      {"three bytes", {1, 0, 0}},
      {"type 0", frame_of({0, 0, 0})},
      {"type 5", frame_of({5, 0, 0})},
      {"message header cut short", frame_of({1, 0}, {0, 0, 0})},
      {"message payload longer than the frame", frame_of({1, 0, 5}, {1, 2, 3, 4})},
      {"response header cut short", frame_of({4, 0, 1}, {0, 0, 0})},
      {"response payload longer than the frame", frame_of({4, 0, 1, 3}, {1, 2})},
      {"chunk header cut short", frame_of({2, 0}, {0, 0, 0})},
      {"chunk count longer than the frame", frame_of({2, 0, 9}, {1, 2, 3})},
      {"last chunk of nothing", frame_of({3, 5, 0})},
  };
  raw_queue wire(owner_to_user());
  notification_log log;
  user_->set_notification_handler(log.handler());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.take();
    wire.put(c.frame);
    // True although the frame is dropped: the result says that a queue message was taken, not that
    // it was dispatched. The missing dispatching code in the log shows the drop.
    EXPECT_TRUE(user_->receive(soon()));
    EXPECT_EQ(log.take(), (std::vector<note::E>{note::receiving, note::message_arrived, note::received}));
    EXPECT_TRUE(user_messages_.empty());
    EXPECT_EQ(responses, 0);
    EXPECT_EQ(user_->partial_message_count(), 0u);
  }
  // The malformed responses did not use up the waiting request, so the proper response at the end
  // still finds it.
  EXPECT_EQ(user_->pending_response_count(), 1u);
  // Trailing bytes after a message's payload are not part of it.
  wire.put(frame_of({1, 0, 2}, {7, 8, 9}));
  ASSERT_TRUE(user_->receive(soon()));
  ASSERT_EQ(user_messages_.size(), 1u);
  EXPECT_EQ(user_messages_[0].payload, (bytes{7, 8}));
  ASSERT_TRUE(owner_->send_response(1, small.data(), small.size()));
  ASSERT_TRUE(user_->receive(soon()));
  EXPECT_EQ(responses, 1);
}

// ---- split frames put back together ----

// Chunk frames of one chunk id carrying the given frame, cut into slices.
std::vector<bytes> chunks_of(std::uint32_t chunk_id, const bytes& frame, std::size_t slice = 4096) {
  std::vector<bytes> result;
  for (std::size_t offset = 0; offset < frame.size(); offset += slice) {
    // The last slice takes what is left: a frame of 9012 bytes gives 4096, 4096 and 820. An empty
    // frame gives no chunks at all.
    const std::size_t n = std::min(slice, frame.size() - offset);
    const bool last = offset + n == frame.size();
    // Type 2 says that more chunks follow, type 3 ends the frame. The count covers the slice
    // without this header.
    result.push_back(frame_of({last ? 3u : 2u, chunk_id, static_cast<std::uint32_t>(n)},
                              bytes(frame.begin() + offset, frame.begin() + offset + n)));
  }
  return result;
}

TEST_F(IpcChannelTest, InterleavedChunksOfTwoMessagesArriveIntact) {
  const bytes first = pattern(9000, 1);
  const bytes second = pattern(6000, 2);
  // With their headers the frames are 9012 and 6012 bytes, so a has three chunks and b has two.
  const auto a = chunks_of(7, frame_of({1, 0, 9000}, first));
  const auto b = chunks_of(8, frame_of({1, 0, 6000}, second));
  raw_queue wire(owner_to_user());
  // The order on the wire is a, b, a whole message, a, b, a. Messages are delivered as they
  // complete: the whole one, then b at its second chunk, then a at its third.
  wire.put(a[0]);
  wire.put(b[0]);
  wire.put(frame_of({1, 0, 1}, {42}));
  wire.put(a[1]);
  wire.put(b[1]);
  wire.put(a[2]);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(user_->receive(soon()));
  ASSERT_EQ(user_messages_.size(), 3u);
  EXPECT_EQ(user_messages_[0].payload, (bytes{42}));
  EXPECT_EQ(user_messages_[1].payload, second);
  EXPECT_EQ(user_messages_[2].payload, first);
  EXPECT_EQ(user_->partial_message_count(), 0u);
}

// A reassembled frame is handed on only when it is a whole message or
// response frame; chunk frames inside chunk frames are dropped, so a frame
// can never feed its own chunk id again.
TEST_F(IpcChannelTest, AReassembledFrameMustBeAWholeMessageOrResponse) {
  raw_queue wire(owner_to_user());
  struct nested_case {
    const char* name;
    bytes inner;
  };
  // Each inner frame is over 5000 bytes and so takes two outer chunks. The first two cases would
  // be well-formed chunks of id 4 if read from the queue; here they arrive inside chunks of that
  // same id.
  const nested_case cases[] = {
      {"last chunk of the same id", frame_of({3, 4, 5000}, pattern(5000))},
      {"chunk of the same id", frame_of({2, 4, 5000}, pattern(5000))},
      {"unknown frame type", frame_of({9, 0, 5000}, pattern(5000))},
      {"message shorter than its header says", frame_of({1, 0, 6000}, pattern(5000))},
      {"response shorter than its header says", frame_of({4, 0, 1, 6000}, pattern(5000))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto chunks = chunks_of(4, c.inner);
    for (const auto& chunk : chunks) wire.put(chunk);
    for (std::size_t i = 0; i < chunks.size(); ++i) ASSERT_TRUE(user_->receive(soon()));
    EXPECT_TRUE(user_messages_.empty());
    // The collected bytes are given up together with the rejected frame, so nothing is left under
    // id 4 to spoil the next case.
    EXPECT_EQ(user_->partial_message_count(), 0u);
  }
  // Nor is a message frame longer than its header says.
  for (const auto& chunk : chunks_of(4, frame_of({1, 0, 4000}, pattern(5000)))) wire.put(chunk);
  ASSERT_TRUE(user_->receive(soon()));
  ASSERT_TRUE(user_->receive(soon()));
  EXPECT_TRUE(user_messages_.empty());
  EXPECT_EQ(user_->partial_message_count(), 0u);
  // The chunk id works again for a proper message.
  const bytes payload = pattern(5000, 3);
  for (const auto& chunk : chunks_of(4, frame_of({1, 0, 5000}, payload))) wire.put(chunk);
  ASSERT_TRUE(user_->receive(soon()));
  ASSERT_TRUE(user_->receive(soon()));
  ASSERT_EQ(user_messages_.size(), 1u);
  EXPECT_EQ(user_messages_[0].payload, payload);
}

TEST_F(IpcChannelTest, IncompleteSplitMessagesAreBounded) {
  raw_queue wire(owner_to_user());
  // At most two unfinished messages. The byte limit of 1 MiB is far above the three frames of 5012
  // bytes, so only the count matters here.
  user_->set_partial_limits({2, 1u << 20});
  // Three split messages begun, none finished: the stalest one is dropped.
  std::vector<std::vector<bytes>> split;
  for (std::uint32_t id = 0; id < 3; ++id) {
    // The id is also the seed of the data, so the checks below can tell which messages survived.
    split.push_back(chunks_of(id, frame_of({1, 0, 5000}, pattern(5000, id))));
    wire.put(split[id][0]);
    ASSERT_TRUE(user_->receive(soon()));
    EXPECT_LE(user_->partial_message_count(), 2u);
  }
  // Beginning id 2 pushed out id 0. The last chunk of id 0 now brings just the final 916 of 5012
  // bytes and makes no message, while ids 1 and 2 complete.
  for (std::uint32_t id = 0; id < 3; ++id) {
    wire.put(split[id][1]);
    ASSERT_TRUE(user_->receive(soon()));
  }
  ASSERT_EQ(user_messages_.size(), 2u);
  EXPECT_EQ(user_messages_[0].payload, pattern(5000, 1));
  EXPECT_EQ(user_messages_[1].payload, pattern(5000, 2));
  EXPECT_EQ(user_->partial_message_count(), 0u);
  user_messages_.clear();

  // A byte bound: a frame above it is never collected; two that do not fit
  // together push out the older.
  user_->set_partial_limits({64, 10000});
  for (const auto& chunk : chunks_of(10, frame_of({1, 0, 12000}, pattern(12000)))) {
    wire.put(chunk);
    ASSERT_TRUE(user_->receive(soon()));
    // Checked after each chunk: the frame of 12012 bytes is refused from its first chunk on,
    // although those 4096 bytes alone would be under the limit.
    EXPECT_EQ(user_->partial_message_count(), 0u);
  }
  // Each frame is 6012 bytes, so one fits into 10000 but the two together, 12024, do not.
  const auto older = chunks_of(11, frame_of({1, 0, 6000}, pattern(6000, 11)));
  const auto newer = chunks_of(12, frame_of({1, 0, 6000}, pattern(6000, 12)));
  // The chunks alternate so that both messages are unfinished at the same time; sent one after the
  // other, they would both fit.
  for (const auto* chunk : {&older[0], &newer[0], &older[1], &newer[1]}) {
    wire.put(*chunk);
    ASSERT_TRUE(user_->receive(soon()));
  }
  ASSERT_EQ(user_messages_.size(), 1u);
  EXPECT_EQ(user_messages_[0].payload, pattern(6000, 12));
  EXPECT_EQ(user_->partial_message_count(), 0u);
}

}  // namespace
