/*
 * Carries out one HTTP exchange on a connection of its own. send_http_request resolves the host,
 * connects, writes the text built by request_text, then reads status line, header and body in that
 * order into the response. The two header reads share one string, and whatever arrived past the
 * blank line becomes the start of the body. body_rule_of decides from the parsed status and
 * headers how the end of the body is recognised, so it has to run after both parsers.
 */
#include "engine/statistics/http_client.h"

#include <cctype>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/asio.hpp>

namespace qvengine {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

const char kDefaultAgent[] =
    "Mozilla/5.0 (Windows NT 5.1) ApleWebKit/535.7 (KHTML, like Gecko) Chrome/16.0.912.77 Safari/535.7";
const char kFallbackAgent[] =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/535.19 (KHTML, like Gecko) Chrome/18.0.1025.152 Safari/535.19";

// The cast is needed because std::isspace is undefined for negative values, which a plain char
// above 127 can have.
bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string trim(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_space(text[first])) ++first;
  while (last > first && is_space(text[last - 1])) --last;
  return text.substr(first, last - first);
}

tools::module_string to_module(const std::string& text) {
  return tools::module_string(text.data(), text.size());
}

// Equal only when both strings end at the same position, so a mere prefix does not match.
bool equals_ignoring_case(const tools::module_string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return i == a.size() && b[i] == '\0';
}

// The value of the header named name, compared without regard to letter
// case as HTTP names are; null when absent.
const tools::module_string* find_header(const http_header_map& headers, const char* name) {
  for (const auto& entry : headers) {
    if (equals_ignoring_case(entry.first, name)) return &entry.second;
  }
  return nullptr;
}

// How the end of an answer's body is known.
struct body_rule {
  // Stays in force when neither a status, a chunked coding nor a usable length decides otherwise.
  enum kind_t { until_close, by_length, by_chunks, none } kind = until_close;
  std::uint64_t length = 0;
};

// The order of the tests matters: a status without a body wins over both headers, and a chunked
// coding wins over Content-Length. With "Transfer-Encoding: chunked" and "Content-Length: 10" the
// rule is by_chunks and the 10 is not looked at.
body_rule body_rule_of(const http_response& response) {
  body_rule rule;
  const std::int32_t status = response.status_code;
  if ((status >= 100 && status < 200) || status == 204 || status == 304) {
    rule.kind = body_rule::none;
    return rule;
  }
  if (const tools::module_string* coding = find_header(response.headers, "Transfer-Encoding")) {
    std::string lower;
    for (char c : *coding) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // A substring search, so a list such as "gzip, chunked" also counts as chunked.
    if (lower.find("chunked") != std::string::npos) {
      rule.kind = body_rule::by_chunks;
      return rule;
    }
  }
  if (const tools::module_string* length = find_header(response.headers, "Content-Length")) {
    // Eighteen digits stay below 10^18 and so fit in 64 bits without an overflow check in the
    // loop. An empty, longer or non-numeric value leaves the rule at until_close.
    if (!length->empty() && length->size() <= 18) {
      std::uint64_t value = 0;
      bool digits = true;
      for (char c : *length) {
        if (c < '0' || c > '9') {
          digits = false;
          break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (digits) {
        rule.kind = body_rule::by_length;
        rule.length = value;
      }
    }
  }
  return rule;
}

// Whether bytes hold a whole chunked body up to the blank line after the
// last chunk. A malformed body is never complete.
bool chunks_complete(const char* bytes, std::size_t size) {
  // Scans from the first byte on each call, because no position is kept between reads. For
  // "4\r\nabcd\r\n0\r\n\r\n" the size line gives 4 and moves pos to 3, the data ends at 7, the
  // next size line starts at 9, and its 0 moves pos to 12, where the blank line ends the body.
  const std::string text(bytes, size);
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) return false;
    std::uint64_t chunk = 0;
    std::size_t digits = 0;
    // Stops at the first character that is not a hex digit, so an extension after the size, as in
    // "4;name=x", is passed over.
    for (std::size_t i = pos; i < end && std::isxdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
      // At most 15 hex digits keep chunk below 2^60, so neither the multiplication nor chunk + 2
      // below can overflow.
      if (++digits > 15) return false;
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      chunk = chunk * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (digits == 0) return false;
    pos = end + 2;
    if (chunk == 0) {
      // Trailer lines, then a blank line.
      for (;;) {
        const std::size_t line_end = text.find("\r\n", pos);
        if (line_end == std::string::npos) return false;
        if (line_end == pos) return true;
        pos = line_end + 2;
      }
    }
    // The chunk's data and its closing line end must both be there. pos is at most size here,
    // since the line end just found lies inside the text, so the subtraction cannot wrap.
    if (size - pos < chunk + 2) return false;
    pos += static_cast<std::size_t>(chunk);
    if (text.compare(pos, 2, "\r\n") != 0) return false;
    pos += 2;
  }
}

bool body_complete(const body_rule& rule, const byte_buffer& body) {
  switch (rule.kind) {
    case body_rule::none:
      return true;
    case body_rule::by_length:
      return body.size() >= rule.length;
    case body_rule::by_chunks:
      // The empty test comes first because data() throws on an empty buffer.
      return !body.empty() && chunks_complete(body.data(), body.size());
    case body_rule::until_close:
      // Never complete by count; the end of the stream ends the read loop in send_http_request
      // instead.
      break;
  }
  return false;
}

// One connection with its own I/O context. Every operation is started
// asynchronously and run for at most its time limit; when the limit passes
// first, the socket is closed, which abandons the operation, and its error
// becomes timed_out.
class connection {
 public:
  connection() : socket_(io_) {}
  ~connection() {
    error_code ignored;
    socket_.close(ignored);
  }

  tcp::socket& socket() { return socket_; }
  asio::io_context& io() { return io_; }

  void run(std::chrono::milliseconds limit, error_code& error) {
    // The previous step left the context stopped for lack of work; without a restart run_for would
    // return at once and the new operation would not run.
    io_.restart();
    io_.run_for(limit);
    // Not stopped means the operation is still pending. Closing the socket aborts it, and the
    // second run lets its handler finish, because that handler writes to local variables of the
    // caller. Setting timed_out comes last so that it replaces the abort error the handler stored.
    if (!io_.stopped()) {
      error_code ignored;
      socket_.close(ignored);
      io_.run();
      error = asio::error::timed_out;
    }
  }

 private:
  // Declared before the socket so that it is constructed first and destroyed last; the socket
  // refers to it.
  asio::io_context io_;
  tcp::socket socket_;
};

[[noreturn]] void fail(const char* step, const error_code& error) {
  throw std::runtime_error(std::string("request failed (id ") + step + "): " + error.message());
}

// Host goes out just as the other entries of the header map do, so parse_http_uri must have stored
// it. The length and type lines are added here when there is a body; a caller does not put them in
// the map.
std::string request_text(const http_request& request) {
  std::string text;
  text.append(request.method.begin(), request.method.end()).append(" ");
  text.append(request.path.begin(), request.path.end()).append(" ");
  text.append(request.version.begin(), request.version.end()).append("\r\n");
  for (const auto& header : request.headers) {
    text.append(header.first.begin(), header.first.end()).append(": ");
    text.append(header.second.begin(), header.second.end()).append("\r\n");
  }
  const std::size_t body_size = request.body.size();
  if (body_size != 0) {
    text.append("Content-length: ").append(std::to_string(body_size)).append("\r\n");
    text.append("Content-type: application/x-www-form-urlencoded\r\n");
  }
  // The lookup is case-sensitive. The constructor sets this header, so the fallback applies when a
  // caller has removed it.
  if (request.headers.find(tools::module_string("User-Agent")) == request.headers.end()) {
    text.append("User-Agent: ").append(kFallbackAgent).append("\r\n");
  }
  text.append("\r\n");
  if (body_size != 0) text.append(request.body.data(), body_size);
  return text;
}

// The status line: version, number and the trimmed rest, read the way
// stream extraction reads them; no number leaves code 0 and an empty message.
void parse_status_line(const std::string& line, http_response& response) {
  std::size_t pos = 0;
  while (pos < line.size() && is_space(line[pos])) ++pos;
  const std::size_t version_start = pos;
  while (pos < line.size() && !is_space(line[pos])) ++pos;
  response.version = to_module(line.substr(version_start, pos - version_start));
  while (pos < line.size() && is_space(line[pos])) ++pos;
  bool negative = false;
  if (pos < line.size() && (line[pos] == '+' || line[pos] == '-')) {
    negative = line[pos] == '-';
    ++pos;
  }
  const std::size_t digits_start = pos;
  std::int64_t code = 0;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
    code = code * 10 + (line[pos] - '0');
    // Checked after each digit, so the 64-bit code cannot overflow however long the number is. A
    // number beyond the 32-bit range is treated like a missing one, with the version already
    // stored.
    if (code > 2147483647) return;
    ++pos;
  }
  if (pos == digits_start) return;
  response.status_code = static_cast<std::int32_t>(negative ? -code : code);
  response.status_message = to_module(trim(line.substr(pos)));
}

// Lines are split at '\n' and trim removes the '\r' left at their end. A line without a colon is
// skipped, and a repeated name with the same spelling keeps its last value.
void parse_header_block(const std::string& block, http_response& response) {
  std::size_t pos = 0;
  while (pos < block.size()) {
    std::size_t end = block.find('\n', pos);
    if (end == std::string::npos) end = block.size();
    const std::string line = block.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty() || line == "\r") break;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon + 1 == line.size()) continue;
    response.headers[to_module(trim(line.substr(0, colon)))] = to_module(trim(line.substr(colon + 1)));
  }
}

}  // namespace

http_request::http_request() : method("GET"), path("/"), port("80"), version("HTTP/1.1") {
  headers[tools::module_string("Accept")] = "*/*";
  headers[tools::module_string("Connection")] = "keep-alive";
  headers[tools::module_string("User-Agent")] = kDefaultAgent;
}

http_request& parse_http_uri(http_request& request, const tools::module_string& uri) {
  tools::module_string rest = uri;
  static const char kScheme[] = "HTTP://";
  bool has_scheme = rest.size() >= 7;
  for (std::size_t i = 0; has_scheme && i < 7; ++i) {
    has_scheme = std::toupper(static_cast<unsigned char>(rest[i])) == kScheme[i];
  }
  if (has_scheme) rest.erase(0, 7);
  const auto invalid = [&rest]() {
    return std::invalid_argument("invalid uri: " + std::string(rest.begin(), rest.end()));
  };
  if (rest.empty()) throw invalid();

  const std::size_t slash = rest.find('/');
  tools::module_string authority = rest;
  if (slash != tools::module_string::npos) {
    authority = rest.substr(0, slash);
    request.path = rest.substr(slash);
  }
  // Searched in the part before the slash, so a colon in the path is not taken for a port.
  const std::size_t colon = authority.find(':');
  tools::module_string host = authority;
  if (colon != tools::module_string::npos && colon + 1 < authority.size()) {
    request.port = authority.substr(colon + 1);
    host = authority.substr(0, colon);
  }
  if (host.empty()) throw invalid();
  request.host = host;
  request.headers[tools::module_string("Host")] = host;
  return request;
}

void set_body(byte_buffer body, http_request& request) {
  request.body = std::move(body);
}

bool send_http_request(http_response& response, const http_request& request, const http_time_limits& limits) {
  connection link;
  tcp::socket& socket = link.socket();

  // Resolving an address of digits answers at once; a name goes to the
  // system's resolver.
  error_code error;
  tcp::resolver resolver(link.io());
  const tcp::resolver::results_type endpoints =
      resolver.resolve(std::string(request.host.begin(), request.host.end()),
                       std::string(request.port.begin(), request.port.end()), error);
  if (error) throw boost::system::system_error(error, "resolve");
  if (endpoints.empty()) return false;

  // A placeholder that cannot pass for success; the handler or the time limit replaces it. The
  // later steps do the same.
  error = asio::error::would_block;
  asio::async_connect(socket, endpoints,
                      [&error](const error_code& result, const tcp::endpoint&) { error = result; });
  link.run(limits.connect, error);
  if (error) return false;

  // Phase 0: the request in one write.
  const std::string text = request_text(request);
  // The text must stay alive until run returns, since asio::buffer refers to its bytes without
  // copying them.
  error = asio::error::would_block;
  asio::async_write(socket, asio::buffer(text),
                    [&error](const error_code& result, std::size_t) { error = result; });
  link.run(limits.send, error);
  if (error) fail("0 - sending request", error);

  // Phase 1: the status line. Its line end stays in the buffer, so the blank
  // line after a header without fields ends phase 2.
  std::string data;
  std::size_t status_end = 0;
  error = asio::error::would_block;
  asio::async_read_until(socket, asio::dynamic_buffer(data), "\r\n",
                         [&error, &status_end](const error_code& result, std::size_t length) {
                           error = result;
                           status_end = length;
                         });
  link.run(limits.status, error);
  if (error) fail("1 - reading response status", error);
  // status_end counts the line end too, hence the 2 taken off.
  parse_status_line(data.substr(0, status_end - 2), response);

  // Phase 2: the header fields up to the blank line.
  std::size_t header_end = 0;
  error = asio::error::would_block;
  // The search starts at the front of data, which still holds the status line. "HTTP/1.1 200
  // OK\r\n\r\n" gives status_end 17 and header_end 19, so the header block is just "\r\n" and
  // parses to no fields.
  asio::async_read_until(socket, asio::dynamic_buffer(data), "\r\n\r\n",
                         [&error, &header_end](const error_code& result, std::size_t length) {
                           error = result;
                           header_end = length;
                         });
  link.run(limits.header, error);
  if (error) fail("2 - reading rest of the header", error);
  parse_header_block(data.substr(status_end, header_end - status_end), response);

  // Phase 3: the body, until its announced end or, without one, until the
  // server closes.
  response.body.append(data.data() + header_end, data.size() - header_end);
  const body_rule rule = body_rule_of(response);
  while (!body_complete(rule, response.body)) {
    char chunk[1024];
    std::size_t received = 0;
    error = asio::error::would_block;
    socket.async_read_some(asio::buffer(chunk),
                           [&error, &received](const error_code& result, std::size_t length) {
                             error = result;
                             received = length;
                           });
    link.run(limits.data, error);
    // Appended before the error is examined, so the response keeps what arrived together with a
    // failure.
    response.body.append(chunk, received);
    if (error) {
      // The server's close is a normal end only when no other end was announced; under the other
      // rules it means the body was cut short.
      if (error == asio::error::eof && rule.kind == body_rule::until_close) break;
      fail("3 - reading response data", error);
    }
  }
  // Errors are ignored because the answer is already complete and the server may have closed
  // first.
  error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
  return true;
}

}  // namespace qvengine
