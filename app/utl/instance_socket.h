#pragma once

// The socket over which a second start of the program reaches the running
// instance: a Unix stream socket beside the instance record.
//
//   // The running instance (from PublishMainWindow until it ends):
//   utl::InstanceSocketServer server([](unsigned char request) { return handleOnUiThread(request); });
//   server.Listen(folder + "/QuenvarFGF78HHAA77672HJ.socket");
//
//   // A second start:
//   int error = 0;
//   auto connection = utl::InstanceConnection::Open(path, ::geteuid(), std::chrono::seconds(2), &error);
//   if (connection && connection->Request(utl::kInstanceActivate, std::chrono::seconds(5)) ==
//   utl::kInstanceActivate)
//     ;  // the running instance brought its window to the front
//
// Protocol:
// - The socket file has mode 0600 in a folder only its user may enter. The
//   instance binds it under a temporary name and renames it into place, so
//   a start never meets a half-made socket; a socket left by an instance
//   that died refuses connections (ECONNREFUSED), which callers take as "no
//   instance".
// - Both sides check the peer's user id (SO_PEERCRED) against their own
//   user and close the connection when it differs.
// - A request is exactly one byte: kInstanceActivate (0x01: bring the main
//   window to the front) or kInstanceOpenCommandLine (0x02: read the
//   hand-over field, message 0x650). The instance answers with one byte and
//   closes: the request byte when the user-interface thread did the work
//   within the instance's bound, kInstanceNotHandled (0x00) when it did not
//   (or has no window). Anything else (another byte, more than one byte,
//   nothing within the request bound of about a second, an end of input)
//   closes the connection without an answer.
// - The instance serves one connection at a time on a thread of its own and
//   never waits longer than its bounds: the request bound, and the
//   handler's own bound on the user-interface thread. A caller waits for
//   each answer with a bound of its own, longer than the instance's.
// - The instance stops serving when the server object goes (the process
//   ends) and removes the socket file only while the path still names the
//   socket it bound (same device and inode).
// - A socket path must fit a Unix socket address (107 bytes); a longer one
//   cannot be bound or reached (ENAMETOOLONG), and there is no hand-over.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace utl {

constexpr unsigned char kInstanceNotHandled = 0x00;
constexpr unsigned char kInstanceActivate = 0x01;
constexpr unsigned char kInstanceOpenCommandLine = 0x02;

// How long the instance waits for a request byte after accepting.
constexpr std::chrono::milliseconds kInstanceRequestBound{1000};

class InstanceSocketServer {
 public:
  // Does the work of a request; true when it was done within the
  // handler's bound. Called on the server's thread.
  using Handler = std::function<bool(unsigned char request)>;

  // peer_uid: the only user whose connections are served (the caller's own
  // in the program; tests choose another to see a stranger refused).
  explicit InstanceSocketServer(Handler handler, uid_t peer_uid = ::geteuid(),
                                std::chrono::milliseconds request_bound = kInstanceRequestBound);
  InstanceSocketServer(const InstanceSocketServer&) = delete;
  InstanceSocketServer& operator=(const InstanceSocketServer&) = delete;
  // Stops serving (waits for a request in progress), removes the socket
  // file when it is still this server's.
  ~InstanceSocketServer();

  // Binds the socket at path (replacing whatever is there) and starts
  // serving; false (errno set) when it cannot. Called once.
  bool Listen(const std::string& path);

  // The number of requests answered so far (tests).
  int Answered() const;

 private:
  void Serve();
  void ServeConnection(int connection);

  Handler handler_;
  const uid_t peer_uid_;
  const std::chrono::milliseconds request_bound_;
  std::string path_;
  int listener_ = -1;
  int stop_ = -1;  // eventfd
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::thread thread_;
  struct Counter;
  std::unique_ptr<Counter> answered_;
};

// A caller's connection to a running instance.
class InstanceConnection {
 public:
  // Connects to the socket at path within bound and checks that its peer
  // runs as expected_uid. Empty when there is no instance (no socket, or
  // nobody listening: *error ENOENT or ECONNREFUSED), when the peer is
  // another user (*error EPERM) or the connection fails otherwise.
  static std::unique_ptr<InstanceConnection> Open(const std::string& path, uid_t expected_uid,
                                                  std::chrono::milliseconds bound, int* error = nullptr);
  InstanceConnection(const InstanceConnection&) = delete;
  InstanceConnection& operator=(const InstanceConnection&) = delete;
  ~InstanceConnection();

  // The process that listens on the socket.
  pid_t peer_pid() const { return peer_pid_; }

  // Sends the request byte and waits at most bound for the answer byte;
  // empty when none came.
  std::optional<unsigned char> Request(unsigned char request, std::chrono::milliseconds bound);

  // Waits at most bound for the instance to close its end (its process
  // ended); whether it did.
  bool WaitForPeerEnd(std::chrono::milliseconds bound);

 private:
  InstanceConnection(int fd, pid_t peer_pid) : fd_(fd), peer_pid_(peer_pid) {}
  int fd_;
  pid_t peer_pid_;
};

}  // namespace utl
