// The statistics' HTTP client: addresses, the exact request bytes, how an
// answer is read and where it ends, and the time limits of every step.
#include "engine/statistics/http_client.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/system/system_error.hpp>

#include "tests/engine/statistics/test_http_server.h"

namespace {

using qv_test::test_http_server;
using qvengine::http_request;
using qvengine::http_response;
using qvengine::http_time_limits;

// The agent a request carries unless the caller removes it. The tests below compare whole requests
// byte for byte, so this text must match the engine's own exactly, spelling included.
const std::string kAgent =
    "Mozilla/5.0 (Windows NT 5.1) ApleWebKit/535.7 (KHTML, like Gecko) Chrome/16.0.912.77 Safari/535.7";
// Sent in place of kAgent when the headers hold no User-Agent at all. The two strings differ, so a
// test can tell which path supplied the header.
const std::string kFallbackAgent =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/535.19 (KHTML, like Gecko) Chrome/18.0.1025.152 Safari/535.19";

// Builds from the iterator range rather than c_str(), so a zero byte inside the text would survive
// the copy into std::string.
std::string text(const tools::module_string& s) {
  return std::string(s.begin(), s.end());
}
// The empty check has to come first, because data() throws std::logic_error on an empty buffer. An
// answer without a body thus compares equal to "".
std::string text(const qvengine::byte_buffer& b) {
  return b.empty() ? std::string() : std::string(b.data(), b.size());
}

// Takes the address through parse_http_uri instead of setting fields, so host, port, path and the
// Host header are filled as in real use. The method and the other headers keep their defaults.
http_request request_for(const test_http_server& server, const std::string& path = "/stats") {
  http_request request;
  qvengine::parse_http_uri(request, tools::module_string(server.url(path).c_str()));
  return request;
}

// The failure text of a call that must throw std::runtime_error.
std::string failure_of(http_response& response, const http_request& request, const http_time_limits& limits) {
  // boost::system::system_error derives from std::runtime_error, so resolver errors are caught
  // here as well. The bool result is dropped: a call that returns false without throwing also
  // gives "no failure". The caller owns the response and can check what was filled in before the
  // exception.
  try {
    qvengine::send_http_request(response, request, limits);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no failure";
}

// Sets all five limits to 300 ms, so a test that waits for a time-out finishes quickly whichever
// step it stalls in.
http_time_limits short_limits() {
  http_time_limits limits;
  limits.connect = limits.send = limits.status = limits.header = limits.data = std::chrono::milliseconds(300);
  return limits;
}

// ---------------------------------------------------------------------------
// Addresses

struct uri_case {
  const char* name;
  const char* uri;
  const char* host;
  const char* port;
  // The expected path keeps its query, and it is "/" when the address has none.
  const char* path;
};

TEST(HttpClientTest, ParsesAddresses) {
  const uri_case cases[] = {
      {"full", "http://10.1.2.3:8080/stats/upload", "10.1.2.3", "8080", "/stats/upload"},
      {"capital scheme", "HTTP://10.1.2.3:8080/stats/upload", "10.1.2.3", "8080", "/stats/upload"},
      {"mixed scheme", "hTtP://10.1.2.3:8080/stats/upload", "10.1.2.3", "8080", "/stats/upload"},
      {"no scheme", "10.1.2.3:8080/stats/upload", "10.1.2.3", "8080", "/stats/upload"},
      {"host only", "http://10.1.2.3", "10.1.2.3", "80", "/"},
      {"host and path", "http://example.test/a?b=c", "example.test", "80", "/a?b=c"},
      {"colon at the end", "http://10.1.2.3:", "10.1.2.3:", "80", "/"},
      {"colon in the path", "http://host/a:b", "host", "80", "/a:b"},
  };
  for (const uri_case& c : cases) {
    SCOPED_TRACE(c.name);
    http_request request;
    http_request& result = qvengine::parse_http_uri(request, c.uri);
    // The result is the caller's own request by reference, not a copy, so calls can be chained.
    EXPECT_EQ(&result, &request);
    EXPECT_EQ(text(request.host), c.host);
    EXPECT_EQ(text(request.port), c.port);
    EXPECT_EQ(text(request.path), c.path);
    EXPECT_EQ(text(request.headers[tools::module_string("Host")]), c.host);
  }
}

TEST(HttpClientTest, AddressesWithoutHostAreRefused) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://", "invalid uri: "},
      {"", "invalid uri: "},
      {"HTTP:///stats", "invalid uri: /stats"},
      {":8080/stats", "invalid uri: :8080/stats"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    http_request request;
    try {
      qvengine::parse_http_uri(request, c.first);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.second);
    }
    // A refused address must not leave a Host header behind in the request.
    EXPECT_EQ(request.headers.count(tools::module_string("Host")), 0u);
  }
}

TEST(HttpClientTest, SetBodyMovesTheBuffer) {
  qvengine::byte_buffer body;
  body.append("abc", 3);
  http_request request;
  qvengine::set_body(std::move(body), request);
  EXPECT_EQ(text(request.body), "abc");
}

// ---------------------------------------------------------------------------
// Request bytes

TEST(HttpClientTest, DefaultRequestBytesAndHeaderOrder) {
  test_http_server server(test_http_server::answer(test_http_server::status_answer(200)));
  http_request request = request_for(server, "/");
  http_response response;
  ASSERT_TRUE(qvengine::send_http_request(response, request));
  // Stops the test before requests()[0] is read if the server recorded nothing.
  ASSERT_EQ(server.request_count(), 1u);
  // The whole request is compared, so a changed header order or an extra header fails here.
  // Without a body there is neither a Content-length nor a Content-type line.
  EXPECT_EQ(server.requests()[0],
            "GET / HTTP/1.1\r\n"
            "Accept: */*\r\n"
            "Connection: keep-alive\r\n"
            "Host: 127.0.0.1\r\n"
            "User-Agent: " +
                kAgent +
                "\r\n"
                "\r\n");
}

TEST(HttpClientTest, PostWithBodyAnnouncesItsLengthAndType) {
  test_http_server server(test_http_server::answer(test_http_server::status_answer(200)));
  http_request request = request_for(server);
  request.method = "POST";
  qvengine::byte_buffer body;
  // The 12 given here is the byte count of the form text and has to reappear in the Content-length
  // line below.
  body.append("id=1-2&a_n=3", 12);
  qvengine::set_body(std::move(body), request);
  http_response response;
  ASSERT_TRUE(qvengine::send_http_request(response, request));
  ASSERT_EQ(server.request_count(), 1u);
  // The two content headers follow the request's own headers, and the blank line separates them
  // from the body, which is sent unchanged with no line break after it.
  EXPECT_EQ(server.requests()[0],
            "POST /stats HTTP/1.1\r\n"
            "Accept: */*\r\n"
            "Connection: keep-alive\r\n"
            "Host: 127.0.0.1\r\n"
            "User-Agent: " +
                kAgent +
                "\r\n"
                "Content-length: 12\r\n"
                "Content-type: application/x-www-form-urlencoded\r\n"
                "\r\n"
                "id=1-2&a_n=3");
}

TEST(HttpClientTest, FallbackAgentOnlyWhenTheCallerRemovedTheAgent) {
  test_http_server server(test_http_server::answer(test_http_server::status_answer(200)));
  http_request request = request_for(server, "/x");
  // The request already holds the default agent at this point. Erasing the entry is what triggers
  // the fallback; leaving it in place would send kAgent.
  request.headers.erase(tools::module_string("User-Agent"));
  request.headers[tools::module_string("X-Extra")] = "1";
  qvengine::byte_buffer body;
  body.append("ab", 2);
  qvengine::set_body(std::move(body), request);
  http_response response;
  ASSERT_TRUE(qvengine::send_http_request(response, request));
  ASSERT_EQ(server.request_count(), 1u);
  // The position shows which path was taken: the fallback agent comes last, after the content
  // headers, while the default one stands among the request's own headers. The body and its two
  // headers are sent for GET as well, so they depend on the body and not on the method.
  EXPECT_EQ(server.requests()[0],
            "GET /x HTTP/1.1\r\n"
            "Accept: */*\r\n"
            "Connection: keep-alive\r\n"
            "Host: 127.0.0.1\r\n"
            "X-Extra: 1\r\n"
            "Content-length: 2\r\n"
            "Content-type: application/x-www-form-urlencoded\r\n"
            "User-Agent: " +
                kFallbackAgent +
                "\r\n"
                "\r\n"
                "ab");
}

// ---------------------------------------------------------------------------
// Reading the answer

TEST(HttpClientTest, ReadsStatusHeaderAndBody) {
  // Each line covers one parsing rule: spaces around the status message, the header name and the
  // value are trimmed, a line without a colon is skipped, the last of two equal names wins, and a
  // value is split off at the first colon, so "a:b" stays whole.
  test_http_server server(
      test_http_server::answer("HTTP/1.1 200   All fine  \r\n"
                               "Content-Type :  text/plain \r\n"
                               "X-Empty:\r\n"
                               "not a header line\r\n"
                               "X-Twice: first\r\n"
                               "X-Twice: second\r\n"
                               "X-Colon: a:b\r\n"
                               "\r\n"
                               "line one\r\nline two"));
  http_response response;
  ASSERT_TRUE(qvengine::send_http_request(response, request_for(server)));
  EXPECT_EQ(text(response.version), "HTTP/1.1");
  EXPECT_EQ(response.status_code, 200);
  EXPECT_EQ(text(response.status_message), "All fine");
  EXPECT_EQ(text(response.headers[tools::module_string("Content-Type")]), "text/plain");
  // Checked with count() before the lookup below, since operator[] would create a missing entry
  // and then return the same empty text.
  ASSERT_EQ(response.headers.count(tools::module_string("X-Empty")), 1u);
  EXPECT_EQ(text(response.headers[tools::module_string("X-Empty")]), "");
  EXPECT_EQ(text(response.headers[tools::module_string("X-Twice")]), "second");
  EXPECT_EQ(text(response.headers[tools::module_string("X-Colon")]), "a:b");
  // The four are Content-Type, X-Empty, X-Twice and X-Colon. The line without a colon adds none,
  // and a lookup above under a name that was not stored would have raised the count.
  EXPECT_EQ(response.headers.size(), 4u);
  EXPECT_EQ(text(response.body), "line one\r\nline two");
}

TEST(HttpClientTest, StatusLineWithoutNumberGivesCodeZero) {
  // "OK" stands where the number belongs. The call still succeeds with code 0, so a true result
  // alone does not mean that the server reported success.
  test_http_server server(test_http_server::answer("HTTP/1.1 OK\r\n\r\n"));
  http_response response;
  ASSERT_TRUE(qvengine::send_http_request(response, request_for(server)));
  EXPECT_EQ(text(response.version), "HTTP/1.1");
  EXPECT_EQ(response.status_code, 0);
  EXPECT_TRUE(response.headers.empty());
}

// A server that keeps the connection open after a complete answer: the call
// ends when the answer is complete, well before any time limit.
struct framed_case {
  const char* name;
  std::string answer;
  int status;
  // The body as the client hands it over. For chunked answers this is the raw framing, with size
  // lines and trailer, not the joined data.
  std::string body;
};

TEST(HttpClientTest, AnswerEndsAtItsAnnouncedEndWhileTheConnectionStaysOpen) {
  // Each answer marks its own end in a different way: by a length, by the zero-size chunk with its
  // closing blank line, or by status 204, which has no body. Header names and the word "chunked"
  // match in any case. Chunk sizes are hexadecimal, so "A" covers the ten digits, and the
  // extension after ";" in "3;x=y" does not disturb the size.
  const framed_case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 200, "hello"},
      {"length in lower case", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhi", 200, "hi"},
      {"length zero", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", 500, ""},
      {"chunks",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n3;x=y\r\nabc\r\n0\r\n\r\n", 200,
       "5\r\nhello\r\n3;x=y\r\nabc\r\n0\r\n\r\n"},
      {"chunks with trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\nA\r\n0123456789\r\n0\r\nT: v\r\n\r\n", 200,
       "A\r\n0123456789\r\n0\r\nT: v\r\n\r\n"},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
  };
  for (const framed_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server per case, as each one holds its connection open and can give just one prepared
    // answer.
    test_http_server server(test_http_server::answer_and_keep_open(c.answer));
    // Limits far above the test's own bound: reaching one would fail the call.
    http_time_limits limits;
    limits.data = std::chrono::milliseconds(60000);
    http_response response;
    ASSERT_TRUE(qvengine::send_http_request(response, request_for(server), limits));
    EXPECT_EQ(response.status_code, c.status);
    EXPECT_EQ(text(response.body), c.body);
  }
}

TEST(HttpClientTest, AnswerWithoutLengthIsReadUntilTheServerCloses) {
  std::string body(5000, 'x');
  // Replaces the filler with a repeating a to z pattern, so that a lost or swapped piece of the
  // answer shows up, which 5000 equal letters would hide.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  test_http_server server(test_http_server::answer("HTTP/1.0 200 OK\r\n\r\n" + body));
  http_response response;
  // With neither a length nor chunks, the server's close is the regular end of the body and the
  // call succeeds. The same close before an announced end is an error, as
  // ServerThatClosesMidBodyFails shows.
  ASSERT_TRUE(qvengine::send_http_request(response, request_for(server)));
  EXPECT_EQ(text(response.body), body);
}

// ---------------------------------------------------------------------------
// Failures and time limits

TEST(HttpClientTest, NoListenerMeansNoConnection) {
  unsigned short port = 0;
  {
    // A port that was free a moment ago and has no listener now.
    boost::asio::io_context io;
    // Port 0 lets the system choose a free port. The number is read while the acceptor is open,
    // and leaving the block closes it, so the connection attempt below is refused.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    port = probe.local_endpoint().port();
  }
  http_request request;
  qvengine::parse_http_uri(request,
                           tools::module_string(("http://127.0.0.1:" + std::to_string(port)).c_str()));
  http_response response;
  // A refused connection is reported by the return value, not by an exception, unlike the failures
  // of later steps. The response stays untouched, with code 0.
  EXPECT_FALSE(qvengine::send_http_request(response, request));
  EXPECT_EQ(response.status_code, 0);
}

TEST(HttpClientTest, UnresolvablePortThrowsTheResolveError) {
  http_request request;
  // The parser accepts any text as the port. It goes to the resolver as a service name, and the
  // error appears only when the request is sent.
  qvengine::parse_http_uri(request, "http://127.0.0.1:no-such-service-here/x");
  http_response response;
  try {
    qvengine::send_http_request(response, request);
    ADD_FAILURE() << "no exception";
  } catch (const boost::system::system_error& error) {
    // rfind with position 0 tests for a prefix. Only the leading "resolve" is compared, because
    // the rest of the message comes from the system and varies.
    EXPECT_EQ(std::string(error.what()).rfind("resolve", 0), 0u) << error.what();
  }
}

TEST(HttpClientTest, ServerThatNeverAnswersFailsAfterTheStatusLimit) {
  test_http_server server(test_http_server::never_answer());
  http_response response;
  const auto start = std::chrono::steady_clock::now();
  const std::string failure = failure_of(response, request_for(server), http_time_limits());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The id names the step that failed: 0 sending, 1 status line, 2 rest of the header, 3 body. The
  // tests below rely on the same numbering and wording.
  EXPECT_EQ(failure, "request failed (id 1 - reading response status): Connection timed out");
  // The default limit of the status line is 3 seconds.
  EXPECT_GE(elapsed, std::chrono::milliseconds(2900));
  // The upper bound is loose on purpose for slow machines; it just has to show that the wait ends
  // by itself.
  EXPECT_LT(elapsed, std::chrono::seconds(20));
  EXPECT_EQ(response.status_code, 0);
}

TEST(HttpClientTest, HeaderThatNeverEndsFailsInPhaseTwo) {
  // The status line and one header arrive, but the blank line that ends the header does not. Step
  // 1 therefore succeeds and the time runs out in step 2.
  test_http_server server(test_http_server::answer_and_keep_open("HTTP/1.1 200 OK\r\nA: b\r\n"));
  http_response response;
  EXPECT_EQ(failure_of(response, request_for(server), short_limits()),
            "request failed (id 2 - reading rest of the header): Connection timed out");
  // What was read before the failure stays.
  EXPECT_EQ(response.status_code, 200);
}

TEST(HttpClientTest, ServerThatClosesMidBodyFails) {
  // 100 bytes are announced, 10 are sent, and then the server closes.
  test_http_server server(
      test_http_server::answer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"));
  http_response response;
  http_time_limits limits;
  limits.data = std::chrono::milliseconds(60000);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failure_of(response, request_for(server), limits),
            "request failed (id 3 - reading response data): End of file");
  // Well below the 60-second data limit set above, so the failure must come from the close itself
  // and not from waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_EQ(response.status_code, 200);
  // The bytes received before the failure stay in the response, so a caller that catches the
  // exception can find a partial body there.
  EXPECT_EQ(text(response.body), "only ten b");
}

TEST(HttpClientTest, ServerThatClosesMidChunkFails) {
  // The first chunk is complete, but the second announces 8 bytes and delivers 3. Complete chunks
  // do not make up for the missing end.
  test_http_server server(test_http_server::answer(
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n8\r\nabc"));
  http_response response;
  EXPECT_EQ(failure_of(response, request_for(server), short_limits()),
            "request failed (id 3 - reading response data): End of file");
}

TEST(HttpClientTest, OpenConnectionWithoutAnnouncedEndFailsAfterTheDataLimit) {
  // Nothing in this header says where the body ends, so only a close could end it, and this server
  // does not close. The call fails although the answer may look complete to a reader.
  test_http_server server(test_http_server::answer_and_keep_open("HTTP/1.1 200 OK\r\n\r\npartial"));
  http_response response;
  EXPECT_EQ(failure_of(response, request_for(server), short_limits()),
            "request failed (id 3 - reading response data): Connection timed out");
  EXPECT_EQ(text(response.body), "partial");
}

TEST(HttpClientTest, PauseInsideAnAnnouncedBodyFailsAfterTheDataLimit) {
  // Three of nine announced bytes arrive and then nothing more. Unlike the close in
  // ServerThatClosesMidBodyFails, silence is noticed only through the data limit, hence the short
  // limits.
  test_http_server server(
      test_http_server::answer_and_keep_open("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc"));
  http_response response;
  EXPECT_EQ(failure_of(response, request_for(server), short_limits()),
            "request failed (id 3 - reading response data): Connection timed out");
  EXPECT_EQ(text(response.body), "abc");
}

TEST(HttpClientTest, SendingToAServerThatNeverReadsFailsAfterTheSendLimit) {
  // A listener that never accepts: the system completes the connection, but
  // nobody reads, so a body far larger than the socket buffers cannot be
  // written.
  boost::asio::io_context io;
  // Has to stay alive until the call returns: closing the listener would reset the connection and
  // give another error than the time-out.
  boost::asio::ip::tcp::acceptor silent(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  http_request request;
  qvengine::parse_http_uri(
      request,
      tools::module_string(("http://127.0.0.1:" + std::to_string(silent.local_endpoint().port())).c_str()));
  request.method = "POST";
  qvengine::byte_buffer body;
  // 64u << 20 is 67,108,864 bytes, or 64 MiB.
  const std::size_t size = 64u << 20;
  // grow provides the room in one step and the bytes are filled in place, which avoids building a
  // second string of that size.
  char* bytes = body.grow(size);
  std::fill(bytes, bytes + size, 'x');
  qvengine::set_body(body, request);
  http_response response;
  EXPECT_EQ(failure_of(response, request, short_limits()),
            "request failed (id 0 - sending request): Connection timed out");
}

}  // namespace
