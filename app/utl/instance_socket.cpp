/*
 * Carries one-byte requests between processes over a Unix stream socket. The server owns one
 * thread that sleeps until a connection or the stop event arrives, serves connections one after
 * another, and runs the handler on that same thread. The client connects, checks which user is at
 * the other end, then sends a byte and waits for the answer, or waits for the peer to vanish.
 * Waits for incoming data are measured against a fixed deadline, so interrupted calls do not
 * lengthen them.
 */
#include "app/utl/instance_socket.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace utl {

namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The closing zero must fit as well: with the 108 bytes Linux gives sun_path, 107 characters
  // pass and 108 are refused. Setting errno lets callers report this like a failed system call.
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerCredentials(int fd, ucred& credentials) {
  socklen_t length = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
         length == sizeof credentials;
}

// Waits for fd to become readable (or closed) within bound.
bool WaitReadable(int fd, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // The cast cuts toward zero, so a deadline missed by less than a millisecond still gets one
    // poll that does not wait. That is how a bound of 0 can work as a quick check.
    if (left.count() < 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int result = ::poll(&ready, 1, static_cast<int>(left.count()));
    // A hang-up or an error also counts as ready; the recv that follows tells which it was.
    if (result > 0) return true;
    if (result == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

// Atomic because the serving thread raises it while Answered may read it from another thread.
struct InstanceSocketServer::Counter {
  std::atomic<int> value{0};
};

InstanceSocketServer::InstanceSocketServer(Handler handler, uid_t peer_uid,
                                           std::chrono::milliseconds request_bound)
    : handler_(std::move(handler)),
      peer_uid_(peer_uid),
      request_bound_(request_bound),
      answered_(new Counter) {}

InstanceSocketServer::~InstanceSocketServer() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    // This wakes the poll in Serve. The thread must be joined before the descriptors are closed,
    // since it uses both until it returns.
    while (::write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (listener_ >= 0) {
    struct stat status;
    // A newer instance may have renamed its own socket over this path; device and inode tell the
    // two apart, so only this server's file is removed.
    if (::lstat(path_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_) {
      ::unlink(path_.c_str());
    }
    ::close(listener_);
  }
  if (stop_ >= 0) ::close(stop_);
}

bool InstanceSocketServer::Listen(const std::string& path) {
  if (listener_ >= 0) return true;
  // The socket is prepared under a name with the process id, such as "x.socket.4711", and renamed
  // only once it listens. Clients therefore never meet a socket at path that is not yet listening,
  // and a stale file there is replaced in one step.
  const std::string temporary = path + "." + std::to_string(::getpid());
  sockaddr_un address;
  if (!MakeAddress(temporary, address)) return false;
  stop_ = ::eventfd(0, EFD_CLOEXEC);
  if (stop_ < 0) return false;
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  ::unlink(temporary.c_str());
  struct stat status;
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(temporary.c_str(), 0600) != 0 || ::listen(listener, 16) != 0 ||
      ::lstat(temporary.c_str(), &status) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // Saved because unlink and close may overwrite the error of the step that failed.
    const int error = errno;
    ::unlink(temporary.c_str());
    ::close(listener);
    errno = error;
    return false;
  }
  // These fields are set before the thread starts, as Serve reads listener_ without a lock.
  listener_ = listener;
  path_ = path;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  try {
    thread_ = std::thread([this] { Serve(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

int InstanceSocketServer::Answered() const {
  return answered_->value;
}

void InstanceSocketServer::Serve() {
  for (;;) {
    pollfd ready[2] = {{stop_, POLLIN, 0}, {listener_, POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) continue;  // EINTR
    // The stop event is looked at first, so waiting connections cannot delay the end.
    if (ready[0].revents != 0) return;
    if ((ready[1].revents & POLLIN) == 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    ServeConnection(connection);
    ::close(connection);
  }
}

void InstanceSocketServer::ServeConnection(int connection) {
  ucred peer;
  // Every early return here closes the connection without an answer, which the client's Request
  // reports as no value.
  if (!PeerCredentials(connection, peer) || peer.uid != peer_uid_) return;
  if (!WaitReadable(connection, request_bound_)) return;
  // Room for two bytes lets a longer message show up as got == 2 and be refused.
  unsigned char request[2];
  const ssize_t got = ::recv(connection, request, sizeof request, MSG_DONTWAIT);
  if (got != 1) return;
  // Exactly one byte: more already waiting makes it something else.
  unsigned char more;
  if (::recv(connection, &more, 1, MSG_DONTWAIT | MSG_PEEK) > 0) return;
  if (request[0] != kInstanceActivate && request[0] != kInstanceOpenCommandLine) return;
  const bool handled = handler_ ? handler_(request[0]) : false;
  const unsigned char answer = handled ? request[0] : kInstanceNotHandled;
  ::send(connection, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  ++answered_->value;
}

std::unique_ptr<InstanceConnection> InstanceConnection::Open(const std::string& path, uid_t expected_uid,
                                                             std::chrono::milliseconds bound, int* error) {
  int ignored = 0;
  int& reason = error != nullptr ? *error : ignored;
  sockaddr_un address;
  if (!MakeAddress(path, address)) {
    reason = errno;
    return nullptr;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    reason = errno;
    return nullptr;
  }
  // A connect to a listener whose queue is full waits; the time-out bounds it.
  timeval limit{static_cast<time_t>(bound.count() / 1000),
                static_cast<suseconds_t>((bound.count() % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  // A bound of 2500 ms was set as 2 s and 500000 microseconds. A socket file whose process has
  // died refuses the connection at once, so it costs no waiting.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    reason = errno;
    ::close(fd);
    return nullptr;
  }
  ucred peer;
  if (!PeerCredentials(fd, peer)) {
    reason = errno;
    ::close(fd);
    return nullptr;
  }
  if (peer.uid != expected_uid) {
    reason = EPERM;
    ::close(fd);
    return nullptr;
  }
  reason = 0;
  // The new object takes over the descriptor and closes it in its destructor.
  return std::unique_ptr<InstanceConnection>(new InstanceConnection(fd, peer.pid));
}

InstanceConnection::~InstanceConnection() {
  ::close(fd_);
}

std::optional<unsigned char> InstanceConnection::Request(unsigned char request,
                                                         std::chrono::milliseconds bound) {
  // One connection serves one request, because the server closes it after answering. MSG_NOSIGNAL
  // turns a vanished peer into an error instead of a SIGPIPE that would end this process.
  if (::send(fd_, &request, 1, MSG_NOSIGNAL) != 1) return std::nullopt;
  if (!WaitReadable(fd_, bound)) return std::nullopt;
  unsigned char answer;
  if (::recv(fd_, &answer, 1, MSG_DONTWAIT) != 1) return std::nullopt;
  return answer;
}

bool InstanceConnection::WaitForPeerEnd(std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (!WaitReadable(fd_, left.count() < 0 ? std::chrono::milliseconds(0) : left)) return false;
    char bytes[64];
    const ssize_t got = ::recv(fd_, bytes, sizeof bytes, MSG_DONTWAIT);
    // The system closes a dead process's sockets, which reads as end of stream. Bytes still queued
    // come first and are thrown away by the loop. A peer that merely closes the connection looks
    // the same.
    if (got == 0) return true;
    if (got < 0 && errno != EAGAIN && errno != EINTR) return true;  // reset: the peer is gone
  }
}

}  // namespace utl
