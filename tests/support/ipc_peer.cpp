// The far side of a channel for tests and benchmarks: opens the user side of
// the channel named on its command line and serves the requests of
// ipc_peer_protocol.h until told to quit.
//
//   qv_ipc_peer <channel> [<pipe read fd> <pipe write fd>]
//
// Exit codes: 0 after quit, 2 when the channel cannot be opened, 3 from
// die_holding_lock, 4 after two minutes without a message. It also ends when
// the process that started it ends.
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <boost/thread/thread_time.hpp>

#include "tests/support/ipc_peer_protocol.h"
#include "tests/support/queue_lock.h"
#include "tools/ipc/channel_manager.h"

namespace {

namespace peer = qv_test::ipc_peer;

// A pipe may hand over fewer bytes than asked, so this reads on until the whole length has come.
// End of file and errors both give false, and what was read up to then stays in the buffer. A
// length of zero succeeds without reading.
bool read_all(int fd, void* data, std::size_t length) {
  char* at = static_cast<char*>(data);
  while (length != 0) {
    const ssize_t got = ::read(fd, at, length);
    if (got <= 0) return false;
    at += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

// The counterpart of read_all: a partial write is continued from where it stopped.
bool write_all(int fd, const void* data, std::size_t length) {
  const char* at = static_cast<const char*>(data);
  while (length != 0) {
    const ssize_t put = ::write(fd, at, length);
    if (put <= 0) return false;
    at += put;
    length -= static_cast<std::size_t>(put);
  }
  return true;
}

// Each round starts with two 32-bit numbers in native byte order: how many bytes follow and how
// many to send back. A header of {4, 10} reads 4 bytes and writes 10; the 6 beyond the input are
// zeros or leftovers of earlier rounds. The first number doubles as the end mark, so pipe_end
// cannot serve as a length.
void serve_pipe(int in, int out) {
  std::vector<char> buffer;
  for (;;) {
    std::uint32_t header[2];
    if (!read_all(in, header, sizeof header) || header[0] == peer::pipe_end) return;
    // Sized for the larger of the two, since the same buffer takes the input and supplies the
    // answer.
    buffer.resize(std::max(header[0], header[1]));
    if (!read_all(in, buffer.data(), header[0])) return;
    if (!write_all(out, buffer.data(), header[1])) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s <channel> [<pipe read fd> <pipe write fd>]\n", argv[0]);
    return 1;
  }
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const std::string channel_name = argv[1];

  tools::ipc::channel_manager channel;
  try {
    channel = tools::ipc::channel_manager(channel_name.c_str(), tools::ipc::queue_side::user);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "cannot open channel %s: %s\n", channel_name.c_str(), error.what());
    return 2;
  }

  std::thread pipe_server;
  // The pipe is served on its own thread, so its rounds run beside the channel's messages.
  if (argc == 4) pipe_server = std::thread(serve_pipe, std::atoi(argv[2]), std::atoi(argv[3]));

  bool quit = false;
  std::uint32_t counted = 0;
  channel.set_message_handler([&](tools::ipc::imessage message) {
    const auto kind = message.read<std::int32_t>();
    // Taken after the kind is read, so it points past it, into the message's own bytes.
    const unsigned char* rest = message.data() + message.position();
    const std::size_t rest_length = message.remaining();
    switch (kind) {
      case peer::echo: {
        tools::ipc::omessage reply;
        // A request gets the bare bytes back as its reply; a plain message gets a new message,
        // which needs the echoed kind in front to be told apart.
        if (message.expects_response()) {
          reply.append_bytes(rest, rest_length);
          message.get_responder().respond(reply);
        } else {
          reply.append<std::int32_t>(peer::echoed).append_bytes(rest, rest_length);
          channel.send(reply);
        }
        break;
      }
      case peer::digest: {
        tools::ipc::omessage reply;
        // The hash covers the bytes as they arrived, before the mask is applied. Applying the same
        // mask again restores them.
        reply.append<std::uint64_t>(peer::fnv1a(rest, rest_length));
        std::vector<unsigned char> transformed(rest, rest + rest_length);
        for (auto& byte : transformed) byte ^= peer::transform_mask;
        reply.append_bytes(transformed.data(), transformed.size());
        message.get_responder().respond(reply);
        break;
      }
      case peer::count:
        ++counted;
        break;
      case peer::how_many: {
        tools::ipc::omessage reply;
        reply.append<std::uint32_t>(counted);
        message.get_responder().respond(reply);
        break;
      }
      case peer::burst: {
        // The order of these two reads is the message's layout: number of items, then bytes in
        // each. With 3 and 0, three items go out that hold only their kind and index 0, 1 and 2.
        const auto n = message.read<std::uint32_t>();
        const auto size = message.read<std::uint32_t>();
        std::vector<unsigned char> bytes(size);
        for (std::uint32_t index = 0; index < n; ++index) {
          for (std::size_t i = 0; i < size; ++i) bytes[i] = peer::pattern_byte(index, i);
          tools::ipc::omessage item;
          item.append<std::int32_t>(peer::burst_item)
              .append<std::uint32_t>(index)
              .append_bytes(bytes.data(), size);
          channel.send(item);
        }
        break;
      }
      case peer::quit:
        // Only sets the flag; the loop below ends once the current receive has returned, and the
        // farewell is sent from there.
        quit = true;
        break;
      case peer::die_holding_lock: {
        qv_test::queue_lock lock(tools::ipc::binary_message_queue::user_to_owner_name(channel_name));
        // The process ends with the lock taken: _exit runs no destructors, so nothing here
        // releases it.
        lock.lock();
        ::_exit(3);
      }
      default:
        break;
    }
  });

  tools::ipc::omessage hello;
  hello.append<std::int32_t>(peer::started);
  // Sent once the handler is in place, so whoever waits for this message can start sending
  // requests.
  channel.send(hello);

  // Only channel messages renew this deadline; pipe traffic does not. The short receive bound lets
  // the loop look at the deadline about five times a second.
  auto idle_until = boost::get_system_time() + boost::posix_time::minutes(2);
  while (!quit) {
    if (channel.receive(boost::get_system_time() + boost::posix_time::milliseconds(200))) {
      idle_until = boost::get_system_time() + boost::posix_time::minutes(2);
    } else if (boost::get_system_time() > idle_until) {
      ::_exit(4);
    }
  }

  tools::ipc::omessage bye;
  bye.append<std::int32_t>(peer::exiting);
  channel.send(bye);
  // The pipe thread may be blocked in a read, so joining could hang; _exit ends it with the
  // process.
  if (pipe_server.joinable()) pipe_server.detach();
  ::_exit(0);
}
