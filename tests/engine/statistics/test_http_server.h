#pragma once

// A small HTTP server on 127.0.0.1 for the statistics tests. It accepts one
// connection at a time on its own thread, reads one request (the header and
// as many body bytes as its Content-length names), records the raw request
// bytes and hands the connection to the test's behaviour, which answers (or
// does not). The connection is closed when the behaviour returns.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>

namespace qv_test {

class test_http_server {
 public:
  using socket_type = boost::asio::ip::tcp::socket;
  using behaviour = std::function<void(socket_type& connection, const std::string& request)>;

  explicit test_http_server(behaviour respond)
      : respond_(std::move(respond)),
        acceptor_(io_, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { serve(); });
  }
  test_http_server(const test_http_server&) = delete;
  test_http_server& operator=(const test_http_server&) = delete;

  ~test_http_server() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stopping_ = true;
    }
    // Wakes the blocking accept.
    boost::system::error_code ignored;
    boost::asio::io_context io;
    socket_type wake(io);
    wake.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
    thread_.join();
  }

  unsigned short port() const { return port_; }
  std::string url(const std::string& path = "/stats") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Raw bytes of every request read so far.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
  }
  std::size_t request_count() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_.size();
  }

  // Behaviours ------------------------------------------------------------

  // Blocks until the client closes its end (or the connection fails).
  static void wait_for_client_close(socket_type& connection) {
    char byte[256];
    boost::system::error_code error;
    while (!error) connection.read_some(boost::asio::buffer(byte), error);
  }

  static void write(socket_type& connection, const std::string& bytes) {
    boost::system::error_code ignored;
    boost::asio::write(connection, boost::asio::buffer(bytes), ignored);
  }

  // Sends bytes and closes.
  static behaviour answer(std::string bytes) {
    return [bytes](socket_type& connection, const std::string&) { write(connection, bytes); };
  }

  // Sends bytes and keeps the connection open until the client closes it.
  static behaviour answer_and_keep_open(std::string bytes) {
    return [bytes](socket_type& connection, const std::string&) {
      write(connection, bytes);
      wait_for_client_close(connection);
    };
  }

  // Reads the request and never answers.
  static behaviour never_answer() {
    return [](socket_type& connection, const std::string&) { wait_for_client_close(connection); };
  }

  // A complete answer with the given status and no body.
  static std::string status_answer(int code) {
    return "HTTP/1.1 " + std::to_string(code) + " Status\r\nContent-Length: 0\r\n\r\n";
  }

 private:
  static std::size_t content_length(const std::string& header) {
    std::string lower;
    for (char c : header) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(header.substr(at + 17));
  }

  void serve() {
    for (;;) {
      socket_type connection(io_);
      boost::system::error_code error;
      acceptor_.accept(connection, error);
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (stopping_) return;
      }
      if (error) continue;
      std::string request;
      const std::size_t header_end =
          boost::asio::read_until(connection, boost::asio::dynamic_buffer(request), "\r\n\r\n", error);
      if (error) continue;
      const std::size_t wanted = header_end + content_length(request.substr(0, header_end));
      if (request.size() < wanted) {
        const std::size_t missing = wanted - request.size();
        std::string rest(missing, '\0');
        boost::asio::read(connection, boost::asio::buffer(&rest[0], missing), error);
        request += rest;
        if (error) continue;
      }
      {
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(request);
      }
      respond_(connection, request);
      connection.close(error);
    }
  }

  behaviour respond_;
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::vector<std::string> requests_;
};

}  // namespace qv_test
