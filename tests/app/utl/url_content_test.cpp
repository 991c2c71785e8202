// Reading page bytes from files and from servers on 127.0.0.1.
#include "app/utl/url_content.h"

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "app/utl/module_text.h"
#include "app/utl/url_helpers.h"
#include "tests/engine/statistics/test_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using qv_test::test_http_server;

std::string http_answer(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string chunk(const std::string& bytes) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + bytes + "\r\n";
}

// Short limits, so the tests of silence end soon.
utl::UrlReadLimits short_limits() {
  utl::UrlReadLimits limits;
  limits.connect = 2000ms;
  limits.transfer = 500ms;
  return limits;
}

TEST(UrlContentTest, LocalFilesUpToTheirFirstZeroByte) {
  qv_test::temp_dir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::string content;
  };
  const Case cases[] = {
      {"plain.html", "<p>x</p>", "<p>x</p>"},
      {"zero at 4.html", std::string("abc\0def", 7), "abc"},
      {"empty.html", "", ""},
      {"caf\xc3\xa9 50%.html", "name", "name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    std::ofstream(path, std::ios::binary) << c.bytes;
    wxString url;
    utl::PathToFileUrl(url, utl::FromUtf8(path));
    for (const wxString& address : {url, utl::FromUtf8(path)}) {
      std::string content = "previous";
      EXPECT_TRUE(utl::ReadUrlContent(address, content)) << address;
      EXPECT_EQ(content, c.content);
    }
  }
}

TEST(UrlContentTest, LocalFailures) {
  qv_test::temp_dir dir;
  std::string content = "kept";
  EXPECT_FALSE(utl::ReadUrlContent("", content));
  EXPECT_FALSE(utl::ReadUrlContent(utl::FromUtf8(dir.file("missing.html")), content));
  EXPECT_FALSE(utl::ReadUrlContent(utl::FromUtf8(dir.path().string()), content));
  EXPECT_EQ(content, "kept");
}

TEST(UrlContentTest, BodyArrivesWholeAndIsAppended) {
  test_http_server server(test_http_server::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                                   chunk("<html>") + chunk(std::string(50000, 'x')) +
                                                   chunk("</html>") + chunk("")));
  std::string content = "[";
  EXPECT_TRUE(utl::ReadUrlContent(utl::FromUtf8(server.url("/Page.HTML")), content));
  EXPECT_EQ(content, "[<html>" + std::string(50000, 'x') + "</html>");
  ASSERT_EQ(server.request_count(), 1u);
  // The path keeps its case; no cookies, no agent text.
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.compare(0, 21, "GET /Page.HTML HTTP/1"), 0) << request;
  EXPECT_EQ(request.find("Cookie"), std::string::npos);
  EXPECT_EQ(request.find("User-Agent"), std::string::npos);
}

// The Content-Type the last answer gave, as the server wrote it: after a
// redirect the page's own; none for a file or an answer without one.
TEST(UrlContentTest, TheServedContentTypeIsHandedOut) {
  test_http_server server([](test_http_server::socket_type& connection, const std::string& request) {
    if (request.compare(0, 10, "GET /moved") == 0) {
      test_http_server::write(connection,
                              "HTTP/1.1 302 Found\r\nLocation: /page\r\nContent-Type: text/plain\r\n"
                              "Content-Length: 0\r\n\r\n");
    } else if (request.compare(0, 9, "GET /page") == 0) {
      test_http_server::write(connection,
                              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1250\r\n"
                              "Content-Length: 2\r\n\r\nok");
    } else {
      test_http_server::write(connection, http_answer("plain"));
    }
  });
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/page", "text/html; charset=windows-1250"},
      {"/moved", "text/html; charset=windows-1250"},
      {"/none", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string content;
    std::string type = "stale";
    EXPECT_TRUE(utl::ReadUrlContent(utl::FromUtf8(server.url(c.path)), content, utl::UrlReadLimits(), &type));
    EXPECT_EQ(type, c.type);
  }
  qv_test::temp_dir dir;
  std::ofstream(dir.file("a.html"), std::ios::binary) << "<p>";
  std::string content;
  std::string type = "stale";
  EXPECT_TRUE(utl::ReadUrlContent(utl::FromUtf8(dir.file("a.html")), content, utl::UrlReadLimits(), &type));
  EXPECT_EQ(type, "");
}

TEST(UrlContentTest, AddressWithoutSchemeGetsHttp) {
  test_http_server server(test_http_server::answer(http_answer("ok")));
  std::string content;
  EXPECT_TRUE(utl::ReadUrlContent("127.0.0.1:" + std::to_string(server.port()) + "/x", content));
  EXPECT_EQ(content, "ok");
}

TEST(UrlContentTest, ErrorStatusIsReadLikeAnyAnswer) {
  test_http_server server(
      test_http_server::answer("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"));
  std::string content;
  EXPECT_TRUE(utl::ReadUrlContent(utl::FromUtf8(server.url("/gone")), content));
  EXPECT_EQ(content, "not found");
}

// A piece holding a zero byte fails the read; the pieces before it stay.
TEST(UrlContentTest, ZeroByteFailsAndKeepsWhatCameBefore) {
  const std::string before(200000, 'a');
  test_http_server server(test_http_server::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                                   chunk(before) + chunk(std::string("b\0c", 3)) +
                                                   chunk("")));
  std::string content;
  EXPECT_FALSE(utl::ReadUrlContent(utl::FromUtf8(server.url("/zero")), content));
  EXPECT_GT(content.size(), before.size() / 2);
  EXPECT_LE(content.size(), before.size());
  EXPECT_EQ(content.find_first_not_of('a'), std::string::npos);
}

TEST(UrlContentTest, FailuresWithinTheLimits) {
  struct Case {
    const char* name;
    test_http_server::behaviour behaviour;
    std::size_t max_bytes;
  };
  const std::string big(5000, 'x');
  const Case cases[] = {
      {"no answer", test_http_server::never_answer(), 1000000},
      {"answer stops half way",
       test_http_server::answer_and_keep_open("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"), 1000000},
      {"body over the cap, announced", test_http_server::answer(http_answer(big)), 1000},
      {"body over the cap, chunked",
       test_http_server::answer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk(big) +
                                chunk("")),
       1000},
      {"redirect to a local file",
       test_http_server::answer(
           "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"),
       1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_http_server server(c.behaviour);
    utl::UrlReadLimits limits = short_limits();
    limits.max_bytes = c.max_bytes;
    std::string content;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(utl::ReadUrlContent(utl::FromUtf8(server.url("/x")), content, limits));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_EQ(content.find("root:"), std::string::npos);
    EXPECT_LE(content.size(), c.max_bytes);
  }
}

TEST(UrlContentTest, RefusedSchemesAndConnections) {
  std::string content;
  for (const char* url : {"gopher://127.0.0.1/x", "dict://127.0.0.1/x", "http://127.0.0.1:1/"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(utl::ReadUrlContent(url, content, short_limits()));
  }
  EXPECT_TRUE(content.empty());
}

}  // namespace
