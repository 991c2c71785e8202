#pragma once

// A small blocking HTTP/1.1 client: one request over one fresh TCP
// connection, every wait bounded.
//
//   qvengine::http_request request;
//   request.method = "POST";
//   qvengine::parse_http_uri(request, "http://127.0.0.1:8080/stats");
//   qvengine::set_body(std::move(body), request);
//   qvengine::http_response response;
//   if (qvengine::send_http_request(response, request) && response.status_code == 200) ok();
//
// The answer is complete when the bytes its Content-Length names, or its last
// chunk, have arrived (an answer to which no body belongs, status 1xx, 204
// or 304, is complete after its header); an answer with neither is read until
// the server closes. So a server that keeps the connection open after its
// answer is served at once, and one that closes before the announced end has
// failed.
//
// Calls block the calling thread; each call owns its connection and I/O
// objects, so calls on several threads do not meet. A request record is only
// read by the call.

#include <chrono>
#include <cstdint>

#include <boost/container/map.hpp>

#include "engine/statistics/byte_buffer.h"
#include "tools/module_string.h"

namespace qvengine {

// Header name -> value, names compared byte by byte (case-sensitive).
using http_header_map = tools::module_map<tools::module_string, tools::module_string>;

struct http_request {
  http_request();

  tools::module_string method;   // "GET"
  tools::module_string host;     // set by parse_http_uri
  tools::module_string path;     // "/"
  tools::module_string port;     // "80"
  tools::module_string version;  // "HTTP/1.1"
  http_header_map headers;       // Accept, Connection, User-Agent
  byte_buffer body;              // empty
};

struct http_response {
  tools::module_string version;         // first word of the status line
  tools::module_string status_message;  // rest of the status line, trimmed
  std::int32_t status_code = 0;         // 0 when the status line carries no number
  http_header_map headers;
  byte_buffer body;  // every byte received after the header block
};

// How long each step of an exchange may take. A step that runs out of time
// ends with the error "Connection timed out".
struct http_time_limits {
  std::chrono::milliseconds connect{10000};  // all connection attempts together
  std::chrono::milliseconds send{10000};     // writing the whole request
  std::chrono::milliseconds status{3000};    // the status line
  std::chrono::milliseconds header{3000};    // the rest of the header
  std::chrono::milliseconds data{5000};      // each pause in the body
};

// Fills host, port, path and the "Host" header from an "http://" address
// (the scheme is optional and compared without regard to letter case).
// Throws std::invalid_argument "invalid uri: " + the address without its
// scheme when the address names no host.
http_request& parse_http_uri(http_request& request, const tools::module_string& uri);

// Moves body into the request.
void set_body(byte_buffer body, http_request& request);

// Sends request and fills response. Returns false when no connection could be
// made (in time); true when the exchange ended cleanly. Throws
// boost::system::system_error ("resolve: ...") when the host or port cannot
// be resolved, and std::runtime_error "request failed (id N - step): " + the
// error's text when step N fails: 0 sending request, 1 reading response
// status, 2 reading rest of the header, 3 reading response data. The response
// keeps what was filled before a failure.
bool send_http_request(http_response& response, const http_request& request,
                       const http_time_limits& limits = http_time_limits());

}  // namespace qvengine
