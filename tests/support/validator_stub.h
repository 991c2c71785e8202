#pragma once

// A stand-in for the markup validation service on 127.0.0.1, for the
// validator's tests and the program's. It records every request byte and
// answers the request forms (the address request "GET .../check?uri=" and
// the uploads "POST .../check", of a file or of direct input) in the
// service's format: the three verdict headers and one message span per
// message. The answer comes from a table keyed by the page address (the
// decoded uri value) or by a marker the uploaded page holds, else from the
// default; each answer may be framed by Content-Length, chunked or the end
// of the stream, with header lines that end in a bare LF (as a CGI served
// by a plain server sends them), kept open, cut off, delayed, or never
// given. A thread per connection, so a stalled answer does not hold up the
// next connection. It can also serve pages (any other GET path) with the
// media type of their choice, for a service to fetch or the client to read.
//
//   qv_test::validator_stub stub;
//   stub.on("http://pages.example/a", {qv_test::validator_stub::verdict("Invalid", 2, 1)});
//   options.address = stub.address();          // "http://127.0.0.1:<port>"
//   stub.serve_page("/a.html", bytes, "text/html; charset=windows-1250");
//   ...
//   stub.requests();                            // every request's bytes, in arrival order
//   validator_stub::form_part(stub.requests()[0], "uploaded_file");   // the uploaded file
//
// Threads: the test's thread calls the public members; the stub's threads
// serve. The destructor ends every connection and joins every thread.

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio.hpp>

namespace qv_test {

class validator_stub {
 public:
  using socket_type = boost::asio::ip::tcp::socket;

  struct message {
    std::string line;  // "12": the body reads "Line 12, Column 1"; empty: no line
    char kind = 'E';   // 'E', 'W', 'I' in the title; 0: no title
    std::string text;  // as the service writes it (entities and all)
  };

  enum class framing {
    length,       // Content-Length, then the connection is closed
    chunked,      // chunks of 7 bytes, then closed
    until_close,  // no length: the end of the stream ends the body
  };

  // One part of a multipart/form-data body.
  struct part {
    bool found = false;
    std::string filename;  // the disposition's filename, when it has one
    bool has_filename = false;
    std::string content_type;  // the part's Content-Type, when it has one
    std::string value;         // its bytes
  };

  struct answer {
    std::string status = "Valid";
    int errors = 0;
    int warnings = 0;
    std::vector<message> messages;
    framing frame = framing::length;
    // The connection stays open after a complete answer (until the client
    // closes it).
    bool keep_open = false;
    // Announces the whole body but closes after half of it.
    bool cut_off = false;
    // Waits this long (or until the stub goes) before answering.
    std::chrono::milliseconds delay{0};
    // Reads the request and never answers.
    bool never = false;
    // Answers only once release_held() is called (or the stub goes).
    bool held = false;
    // Not empty: these bytes are the whole reply instead.
    std::string raw;
    // The header lines the service's script writes end in a bare LF (the
    // status line and the server's own lines keep CR LF).
    bool lf_header_lines = false;
  };

  // An answer with the verdict headers and messages.
  static answer verdict(std::string status, int errors, int warnings, std::vector<message> messages = {}) {
    answer a;
    a.status = std::move(status);
    a.errors = errors;
    a.warnings = warnings;
    a.messages = std::move(messages);
    return a;
  }

  validator_stub()
      : acceptor_(io_, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    accept_thread_ = std::thread([this] { accept_loop(); });
  }
  validator_stub(const validator_stub&) = delete;
  validator_stub& operator=(const validator_stub&) = delete;

  ~validator_stub() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stopping_ = true;
      for (const auto& connection : connections_) ::shutdown(connection->native_handle(), SHUT_RDWR);
    }
    changed_.notify_all();
    {
      boost::system::error_code ignored;
      boost::asio::io_context io;
      socket_type wake(io);
      wake.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ignored);
    }
    accept_thread_.join();
    for (std::thread& worker : workers_) worker.join();
  }

  unsigned short port() const { return port_; }
  std::string address(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // The answer to an address request for url, or to an upload whose page
  // holds marker.
  void on(const std::string& key, answer a) {
    std::lock_guard<std::mutex> guard(mutex_);
    table_.emplace_back(key, std::move(a));
  }
  // Answers for the next requests, in order, before the table is asked.
  void then(answer a) {
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(std::move(a));
  }
  // The answer when no key matches.
  void otherwise(answer a) {
    std::lock_guard<std::mutex> guard(mutex_);
    default_ = std::move(a);
  }

  // Lets every held answer go, now and later.
  void release_held() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  // Serves a page: a GET of path is answered with bytes and the media type
  // (a Content-Type value) instead of the service's answer.
  void serve_page(const std::string& path, std::string bytes, std::string content_type) {
    std::lock_guard<std::mutex> guard(mutex_);
    pages_[path] = {std::move(bytes), std::move(content_type)};
  }
  // The paths of the pages asked for, in arrival order.
  std::vector<std::string> page_requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return page_requests_;
  }

  // The requests to the service (pages served are not among them).
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return requests_;
  }
  // The methods of the requests ("GET", "POST"), in arrival order.
  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const std::string& request : requests()) out.push_back(request.substr(0, request.find(' ')));
    return out;
  }
  // True when at least count requests arrived within bound.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return requests_.size() >= count; });
  }
  // Connections whose handling has ended (answered and closed, or broken).
  std::size_t finished_connections() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_;
  }

  // The reply bytes of an answer (what the stub sends).
  static std::string reply_headers(const answer& a) {
    const std::string end = a.lf_header_lines ? "\n" : "\r\n";
    return "HTTP/1.1 200 OK\r\nServer: stub\r\n"
           "Content-Type: text/html; charset=utf-8" +
           end + "X-W3C-Validator-Recursion: 1" + end + "X-W3C-Validator-Status: " + a.status + end +
           "X-W3C-Validator-Errors: " + std::to_string(a.errors) + end +
           "X-W3C-Validator-Warnings: " + std::to_string(a.warnings) + end;
  }
  static std::string reply_body(const answer& a) {
    std::string body = "<!DOCTYPE html>\n<html><body><ol>\n";
    for (const message& m : a.messages) {
      body += "<li>";
      if (m.kind != 0)
        body += std::string("<span class=\"err_type\"><img alt=\"x\" title=\"") + m.kind + "x\"/></span>";
      if (!m.line.empty()) body += "\n  <em>Line " + m.line + ", Column 1</em>:";
      body += "\n  <span class=\"msg\">" + m.text + "</span>\n</li>\n";
    }
    body += "</ol></body></html>\n";
    return body;
  }

  // Percent-decodes a query value.
  static std::string percent_decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(text[i]);
      }
    }
    return out;
  }
  // The decoded uri value of an address request; empty for an upload.
  static std::string requested_address(const std::string& request) {
    const std::size_t at = request.find("/check?uri=");
    const std::size_t end = request.find(" HTTP/1.1\r\n");
    if (request.compare(0, 4, "GET ") != 0 || at == std::string::npos || end == std::string::npos || end < at)
      return std::string();
    return percent_decode(request.substr(at + 11, end - at - 11));
  }
  // The body of a request (after the blank line).
  static std::string body_of(const std::string& request) {
    const std::size_t at = request.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : request.substr(at + 4);
  }

  // The part named name of a multipart/form-data request, read by its
  // Content-Type's boundary; found is false when there is none (or the
  // request is no such upload).
  static part form_part(const std::string& request, const std::string& name) {
    part result;
    const std::string head = request.substr(0, request.find("\r\n\r\n"));
    const std::string mark = "Content-Type: multipart/form-data; boundary=";
    const std::size_t at = head.find(mark);
    if (at == std::string::npos) return result;
    const std::string boundary = head.substr(at + mark.size(), head.find("\r\n", at) - at - mark.size());
    const std::string body = body_of(request);
    const std::string delimiter = "--" + boundary;
    std::size_t pos = body.find(delimiter);
    while (pos != std::string::npos) {
      const std::size_t start = pos + delimiter.size();
      if (body.compare(start, 2, "--") == 0) break;
      const std::size_t headers = start + 2;
      const std::size_t headersEnd = body.find("\r\n\r\n", headers);
      const std::size_t next = body.find("\r\n" + delimiter, headers);
      if (headersEnd == std::string::npos || next == std::string::npos || headersEnd > next) break;
      const std::string partHead = body.substr(headers, headersEnd - headers);
      if (partHead.find("name=\"" + name + "\"") != std::string::npos) {
        result.found = true;
        result.value = body.substr(headersEnd + 4, next - headersEnd - 4);
        const std::size_t file = partHead.find("filename=\"");
        if (file != std::string::npos) {
          result.has_filename = true;
          result.filename = partHead.substr(file + 10, partHead.find('"', file + 10) - file - 10);
        }
        const std::size_t type = partHead.find("\r\nContent-Type: ");
        if (type != std::string::npos)
          result.content_type = partHead.substr(type + 16, partHead.find("\r\n", type + 16) - type - 16);
        return result;
      }
      pos = next + 2;
    }
    return result;
  }

 private:
  static std::size_t content_length(const std::string& header) {
    std::string lower;
    for (char c : header) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(header.substr(at + 17));
  }

  void accept_loop() {
    for (;;) {
      auto connection = std::make_shared<socket_type>(io_);
      boost::system::error_code error;
      acceptor_.accept(*connection, error);
      std::lock_guard<std::mutex> guard(mutex_);
      if (stopping_) return;
      if (error) continue;
      connections_.push_back(connection);
      workers_.emplace_back([this, connection] { serve(*connection); });
    }
  }

  answer choose(const std::string& request) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!queue_.empty()) {
      answer next = queue_.front();
      queue_.erase(queue_.begin());
      return next;
    }
    const std::string url = requested_address(request);
    const std::string body = body_of(request);
    for (const auto& entry : table_) {
      if (!url.empty() ? url == entry.first : (!body.empty() && body.find(entry.first) != std::string::npos))
        return entry.second;
    }
    return default_;
  }

  // False when the stub goes first.
  bool wait(std::chrono::milliseconds delay) {
    std::unique_lock<std::mutex> lock(mutex_);
    return !changed_.wait_for(lock, delay, [this] { return stopping_; });
  }

  static void wait_for_client_close(socket_type& connection) {
    char bytes[256];
    boost::system::error_code error;
    while (!error) connection.read_some(boost::asio::buffer(bytes), error);
  }

  void serve(socket_type& connection) {
    boost::system::error_code error;
    // Requests on one connection, one after another, while it stays open.
    std::string data;
    while (!error) {
      const std::size_t header_end =
          boost::asio::read_until(connection, boost::asio::dynamic_buffer(data), "\r\n\r\n", error);
      if (error) break;
      const std::size_t wanted = header_end + content_length(data.substr(0, header_end));
      while (data.size() < wanted && !error) {
        char bytes[4096];
        const std::size_t got = connection.read_some(boost::asio::buffer(bytes), error);
        data.append(bytes, got);
      }
      if (error) break;
      const std::string request = data.substr(0, wanted);
      data.erase(0, wanted);
      std::string page_reply;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        std::string path = request.substr(4, request.find(' ', 4) - 4);
        path = path.substr(0, path.find('?'));
        const auto page = request.compare(0, 4, "GET ") == 0 ? pages_.find(path) : pages_.end();
        if (page != pages_.end()) {
          page_requests_.push_back(path);
          page_reply = "HTTP/1.1 200 OK\r\nContent-Type: " + page->second.second +
                       "\r\nContent-Length: " + std::to_string(page->second.first.size()) + "\r\n\r\n" +
                       page->second.first;
        } else {
          requests_.push_back(request);
        }
      }
      changed_.notify_all();
      if (!page_reply.empty()) {
        boost::asio::write(connection, boost::asio::buffer(page_reply), error);
        break;
      }
      const answer a = choose(request);
      if (a.never) {
        wait_for_client_close(connection);
        break;
      }
      if (a.delay.count() > 0 && !wait(a.delay)) break;
      if (a.held) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return released_ || stopping_; });
        if (stopping_) break;
      }
      std::string reply;
      if (!a.raw.empty()) {
        reply = a.raw;
      } else {
        const std::string body = reply_body(a);
        reply = reply_headers(a);
        const std::string end = a.lf_header_lines ? "\n" : "\r\n";
        if (a.frame == framing::length) {
          reply += "Content-Length: " + std::to_string(body.size()) + end + end;
          reply += a.cut_off ? body.substr(0, body.size() / 2) : body;
        } else if (a.frame == framing::chunked) {
          reply += "Transfer-Encoding: chunked" + end + end;
          const std::string sent = a.cut_off ? body.substr(0, body.size() / 2) : body;
          for (std::size_t at = 0; at < sent.size(); at += 7) {
            const std::string piece = sent.substr(at, 7);
            char size[16];
            std::snprintf(size, sizeof size, "%zx", piece.size());
            reply += std::string(size) + "\r\n" + piece + "\r\n";
          }
          if (!a.cut_off) reply += "0\r\n\r\n";
        } else {
          reply += (a.lf_header_lines ? "\n" : "\r\n") + body;
        }
      }
      boost::asio::write(connection, boost::asio::buffer(reply), error);
      if (!a.keep_open) break;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    connection.close(error);
    ++finished_;
  }

  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  unsigned short port_ = 0;
  std::thread accept_thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool released_ = false;
  std::vector<std::pair<std::string, answer>> table_;
  std::vector<answer> queue_;
  answer default_;
  std::vector<std::shared_ptr<socket_type>> connections_;
  std::vector<std::thread> workers_;
  std::vector<std::string> requests_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
  std::vector<std::string> page_requests_;
  std::size_t finished_ = 0;
};

}  // namespace qv_test
