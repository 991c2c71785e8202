/*
 * Binds a loopback listener to a port the kernel picks, then starts a serving thread that accepts
 * connections and hands each to a handler thread of its own. A handler reads the request head,
 * counts the path, copies the canned response under mutex_ and writes it out. One condition
 * variable carries three signals: a request has arrived, held answers may go, the server is
 * stopping. Call set() before the client asks, since the response is looked up once, when the
 * request arrives.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the loading tests. Each path has
// a canned response; a response may be held back until the test releases
// it, or stall without ever answering. One connection at a time is served
// per worker thread; the server closes every connection after its answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halcyne_test {

class TestHttpServer {
 public:
  struct Response {
    int status = 200;
    std::string content_type = "text/html";
    std::string body;
    std::string extra_headers;  // each ending in "\r\n"
    bool hold = false;          // wait for release() before answering
    bool stall = false;         // never answer
  };

  TestHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() below reads the number back for
    // url().
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, when listener_ and port_ are set and every member is constructed.
    thread_ = std::thread([this] { serve(); });
  }
  // Setting both flags wakes held and stalled handlers alike. The serving thread must be joined
  // first: it alone appends to handlers_, so the vector can then be walked without a lock.
  ~TestHttpServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      released_ = true;
    }
    changed_.notify_all();
    thread_.join();
    for (auto& t : handlers_) t.join();
    ::close(listener_);
  }

  void set(const std::string& path, Response response) {
    std::lock_guard<std::mutex> lock(mutex_);
    responses_[path] = std::move(response);
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Never set back to false, so one release also opens held responses requested later.
      released_ = true;
    }
    changed_.notify_all();
  }
  // Waits until a request for path has arrived (at most 10 s).
  bool wait_for_request(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return requested_.count(path) != 0; });
  }
  int requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Plain indexing would insert a zero entry, which wait_for_request() would take for an arrived
    // request.
    return requested_.count(path) != 0 ? requested_[path] : 0;
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // A port on 127.0.0.1 where nothing listens.
  static int closed_port() {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    // The socket was bound but never put into listening state, so a connection to this port finds
    // no listener.
    return ntohs(address.sin_port);
  }

 private:
  void serve() {
    while (true) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
      }
      pollfd p{listener_, POLLIN, 0};
      // The 20 ms limit bounds how long a quiet listener keeps the loop from seeing stopping_.
      if (::poll(&p, 1, 20) <= 0) continue;
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      handlers_.emplace_back([this, connection] { handle(connection); });
    }
  }

  void handle(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd p{connection, POLLIN, 0};
      // A client that connects and sends nothing must not block shutdown, hence the short poll.
      if (::poll(&p, 1, 50) <= 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) break;
        continue;
      }
      ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    std::string path;
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from index 4 give "/a".
    // Without any space the path stays empty and is still counted.
    std::size_t first_space = request.find(' ');
    if (first_space != std::string::npos)
      path = request.substr(first_space + 1, request.find(' ', first_space + 1) - first_space - 1);
    Response response;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++requested_[path];
      changed_.notify_all();
      auto found = responses_.find(path);
      if (found == responses_.end()) {
        response.status = 404;
        response.body = "<p>not found</p>";
      } else {
        response = found->second;
      }
      // Waiting gives up mutex_, so other handlers, set() and release() carry on meanwhile.
      if (response.hold) changed_.wait(lock, [&] { return released_; });
      if (response.stall) changed_.wait(lock, [&] { return stopping_; });
    }
    if (!response.stall) {
      std::string reply = "HTTP/1.1 " + std::to_string(response.status) +
                          " X\r\nContent-Type: " + response.content_type +
                          "\r\nContent-Length: " + std::to_string(response.body.size()) +
                          "\r\nConnection: close\r\n" + response.extra_headers + "\r\n" + response.body;
      std::size_t sent = 0;
      while (sent < reply.size()) {
        // send() may take only part of the reply, so the loop resumes at sent. MSG_NOSIGNAL turns
        // a client that has gone away into an error return instead of a SIGPIPE that would end the
        // test process.
        ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
    }
    ::close(connection);
  }

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool released_ = false;
  std::map<std::string, Response> responses_;
  std::map<std::string, int> requested_;
  std::thread thread_;
  std::vector<std::thread> handlers_;  // touched by the serving thread only, joined at the end
};

}  // namespace halcyne_test
