#pragma once

// A small HTTP server on 127.0.0.1 for the WebKit plugin's tests: serves
// fixed pages by path, one thread per connection, "Connection: close"; a
// path ending in .css is served as a style sheet, one in .js as a script,
// the others as HTML.
//
//   qv_test::page_server server({{"/a", "<p>a</p>"}});
//   std::string url = server.url("/a");     // http://127.0.0.1:<port>/a
//
// A page whose path starts with "/slow" is answered only after slow_delay,
// or at once when the server stops or release_held() is called; one whose
// client closes its connection first is noted in cancelled(). Unknown paths get 404. requests() is the
// log of the paths asked for, in the order they arrived.

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv_test {

class page_server {
 public:
  explicit page_server(std::map<std::string, std::string> pages,
                       std::chrono::milliseconds slowDelay = std::chrono::seconds(5))
      : pages_(std::move(pages)), slowDelay_(slowDelay) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~page_server() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
      changed_.notify_all();
    }
    acceptor_.join();
    for (std::thread& t : connections_) t.join();
    close(listener_);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
  }

  // How many times the path was asked for.
  std::size_t count(const std::string& path) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t times = 0;
    for (const std::string& seen : requests_) times += seen == path;
    return times;
  }

  std::vector<std::string> cancelled() const {
    std::lock_guard<std::mutex> guard(lock_);
    return cancelled_;
  }

  // Answers the slow pages held back now; those asked for later are held
  // again.
  void release_held() {
    std::lock_guard<std::mutex> guard(lock_);
    ++release_;
    changed_.notify_all();
  }

  // A port on 127.0.0.1 where nothing listens.
  static int closed_port() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
  }

 private:
  void accept_loop() {
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (stop_) return;
      }
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 20) <= 0) continue;
      int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      std::lock_guard<std::mutex> guard(lock_);
      connections_.emplace_back([this, client] { serve(client); });
    }
  }

  void serve(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd waiting{client, POLLIN, 0};
      if (poll(&waiting, 1, 5000) <= 0) break;
      ssize_t got = read(client, buffer, sizeof buffer);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t start = request.find(' ');
    const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    const std::string path = end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
    // The release count is read with the log entry: a release_held() made
    // once the log shows this request answers it.
    unsigned released = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      requests_.push_back(path);
      released = release_;
    }
    if (path.rfind("/slow", 0) == 0 && !hold(client, path, released)) {
      close(client);
      return;
    }
    auto found = pages_.find(path);
    const std::string body = found == pages_.end() ? "not found" : found->second;
    const std::string head =
        std::string(found == pages_.end() ? "HTTP/1.1 404 Not Found" : "HTTP/1.1 200 OK") +
        "\r\nContent-Type: " + content_type(path) +
        "; charset=utf-8\r\nCache-Control: no-store\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    const std::string answer = head + body;
    std::size_t sent = 0;
    while (sent < answer.size()) {
      ssize_t put = send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += static_cast<std::size_t>(put);
    }
    close(client);
  }

  // The media type by the path's ending: a style sheet or a script served
  // as HTML is refused by a page in standards mode.
  static std::string content_type(const std::string& path) {
    const auto ends = [&](const std::string& ending) {
      return path.size() >= ending.size() &&
             path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
    };
    if (ends(".css")) return "text/css";
    if (ends(".js")) return "text/javascript";
    return "text/html";
  }

  // Holds a slow page back for slowDelay_, until the server stops or until
  // a release after the one counted as released; false when the client
  // closed its connection meanwhile.
  bool hold(int client, const std::string& path, unsigned released) {
    const auto until = std::chrono::steady_clock::now() + slowDelay_;
    std::unique_lock<std::mutex> guard(lock_);
    while (!stop_ && release_ == released && std::chrono::steady_clock::now() < until) {
      changed_.wait_for(guard, std::chrono::milliseconds(20));
      char byte = 0;
      const ssize_t got = recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        cancelled_.push_back(path);
        return false;
      }
    }
    return true;
  }

  std::map<std::string, std::string> pages_;
  std::chrono::milliseconds slowDelay_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> requests_;
  std::vector<std::string> cancelled_;
  bool stop_ = false;
  unsigned release_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace qv_test
