// The validator service's client against a stub of the service on
// 127.0.0.1: the exact bytes of both requests, the order of the attempts,
// the reading of the verdict headers and message spans, the reply forms
// (length, chunks, end of stream, kept open, cut off, too large), the
// limits on a service that stalls or refuses, and the upload boundary.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/webtools/validator_client.h"
#include "app/webtools/validator_reply.h"
#include "app/webtools/validator_request.h"
#include "charset/unicode_library.h"
#include "tests/support/validator_stub.h"

namespace {

using namespace std::chrono_literals;

// Uploads detect the page's charset: the charset library is started once.
class CharsetLibrary : public ::testing::Environment {
 public:
  void SetUp() override { tools::unicodeLibInitialize(); }
};
const ::testing::Environment* const kCharsetLibrary = ::testing::AddGlobalTestEnvironment(new CharsetLibrary);

using qv_test::validator_stub;

const std::string kB = "---------------------------20979020161015755898978594534";

// Generous limits: a stub that answers does so at once.
ValidatorOptions OptionsFor(const validator_stub& stub, const std::string& path = "") {
  ValidatorOptions options;
  options.address = stub.address(path);
  options.limits.step = 20s;
  options.limits.attempt = 20s;
  return options;
}

validator_stub::answer Abort() {
  return validator_stub::verdict("Abort", 0, 0);
}

std::string Field(const std::string& boundary, const std::string& name, const std::string& value) {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
         "\r\n";
}

std::string ExpectedUploadBody(const std::string& boundary, const std::string& page) {
  return Field(boundary, "fragment", page) + Field(boundary, "prefill", "0") +
         Field(boundary, "doctype", "Inline") + Field(boundary, "prefill_doctype", "html401") +
         Field(boundary, "group", "0") + "--" + boundary + "--\r\n";
}

TEST(ValidatorClientTest, TheUploadIsSentByteForByteToTheConfiguredHostPortAndPath) {
  validator_stub stub;
  stub.otherwise(validator_stub::verdict("Valid", 0, 0));
  CQVValidatorResult result;
  ASSERT_TRUE(ValidateText(result, wxString::FromUTF8("<p>caf\xC3\xA9</p>"), OptionsFor(stub, "/w3c/")));
  EXPECT_EQ(result.answered, 1);
  EXPECT_EQ(result.status, "Valid");
  ASSERT_EQ(stub.requests().size(), 1u);
  const std::string body = ExpectedUploadBody(kB, "<p>caf\xC3\xA9</p>");
  const std::string authority = "127.0.0.1:" + std::to_string(stub.port());
  EXPECT_EQ(stub.requests()[0],
            "POST /w3c/check HTTP/1.1\r\n"
            "Host: " +
                authority +
                "\r\n"
                "Accept: */*\r\n"
                "Keep-alive: 115\r\n"
                "Connection: keep-alive\r\n"
                "Referer: http://" +
                authority +
                "/w3c/\r\n"
                "Content-Type: multipart/form-data; boundary=" +
                kB +
                "\r\n"
                "Content-Length: " +
                std::to_string(body.size()) +
                "\r\n"
                "\r\n" +
                body);
}

TEST(ValidatorClientTest, AnEmptyFragmentIsStillUploadedAsAnEmptyField) {
  validator_stub stub;
  CQVValidatorResult result;
  ASSERT_TRUE(ValidateText(result, "", OptionsFor(stub)));
  ASSERT_EQ(stub.requests().size(), 1u);
  EXPECT_EQ(validator_stub::body_of(stub.requests()[0]), ExpectedUploadBody(kB, ""));
}

TEST(ValidatorClientTest, TheAddressRequestCarriesThePageAddressPercentEncoded) {
  validator_stub stub;
  const std::string page = "http://a.test/x y?a=1&b=2#top\r\nX-Forged: 1\xC3\xA9";
  stub.on(page, validator_stub::verdict("Invalid", 4, 2));
  ValidatorOptions options = OptionsFor(stub);
  options.address_only = true;
  CQVValidatorResult result;
  ASSERT_TRUE(ValidateUrlSummary(wxString::FromUTF8(page.c_str()), result, options));
  EXPECT_EQ(result.status, "Invalid");
  EXPECT_EQ(result.errors, 4);
  EXPECT_EQ(result.warnings, 2);
  ASSERT_EQ(stub.requests().size(), 1u);
  EXPECT_EQ(stub.requests()[0],
            "GET /check?uri=http%3A%2F%2Fa.test%2Fx%20y%3Fa%3D1%26b%3D2%23top%0D%0AX-Forged%3A%201%C3%A9 "
            "HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(stub.port()) +
                "\r\n"
                "Accept: */*\r\n"
                "Connection: close\r\n\r\n");
  EXPECT_EQ(validator_stub::requested_address(stub.requests()[0]), page);
  // A header-only read keeps the status and header lines, each with its CR.
  EXPECT_EQ(result.reply.find('\n'), std::string::npos);
  EXPECT_NE(result.reply.find("X-W3C-Validator-Errors: 4\r"), std::string::npos);
  EXPECT_TRUE(result.messages.empty());
}

TEST(ValidatorClientTest, ThePublicServiceOnPort80IsTheDefaultAndNamesNoPort) {
  ValidatorService service;
  ASSERT_TRUE(ParseValidatorAddress(kDefaultValidatorAddress, service));
  EXPECT_EQ(service.Authority(), "validator.w3.org");
  EXPECT_EQ(service.port, "80");
  const std::string get = BuildValidatorGetRequest("http://a.test/", service);
  EXPECT_EQ(get.substr(0, get.find("\r\n\r\n")),
            "GET /check?uri=http%3A%2F%2Fa.test%2F HTTP/1.1\r\nHost: validator.w3.org\r\nAccept: */*\r\n"
            "Connection: close");
  EXPECT_NE(BuildValidatorPostRequest("", service).find("Referer: http://validator.w3.org/\r\n"),
            std::string::npos);
}

TEST(ValidatorClientTest, ServiceAddressesThatDoNotReadFailWithoutTraffic) {
  struct row {
    const char* address;
    bool reads;
    const char* authority;
    const char* path;
  };
  const row rows[] = {
      {"http://checker.lan:8888/w3c/", true, "checker.lan:8888", "/w3c"},
      {"HTTP://Checker.Lan", true, "Checker.Lan", ""},
      {"checker.lan:80", true, "checker.lan", ""},
      {"http://[::1]:9000", true, "[::1]:9000", ""},
      {"https://validator.w3.org", false, "", ""},
      {"http://", false, "", ""},
      {"http://host:0", false, "", ""},
      {"http://host:65536", false, "", ""},
      {"http://host:8x", false, "", ""},
      {"http://host/check?x=1", false, "", ""},
      {"http://ho st/", false, "", ""},
      {"http://user@host/", false, "", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.address);
    ValidatorService service;
    ASSERT_EQ(ParseValidatorAddress(r.address, service), r.reads);
    if (!r.reads) continue;
    EXPECT_EQ(service.Authority(), r.authority);
    EXPECT_EQ(service.path, r.path);
  }
  ValidatorOptions options;
  options.address = "https://validator.w3.org";
  CQVValidatorResult result;
  EXPECT_FALSE(ValidateText(result, "<p>", options));
  EXPECT_EQ(result.answered, 0);
}

// Which requests each entry makes, for a local and another page, when the
// first `failures` attempts fail (the service's abort verdict).
TEST(ValidatorClientTest, TheAttemptsFollowEachEntrysRoad) {
  enum entry { url, summary, summary_address_only, text };
  struct row {
    const char* name;
    entry call;
    bool local;
    int failures;
    std::vector<std::string> methods;
    int reads;
    bool answered;
  };
  const std::vector<std::string> P3{"POST", "POST", "POST"};
  const std::vector<std::string> G3{"GET", "GET", "GET"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::vector<row> rows = {
      {"url local, first upload answers", url, true, 0, {"POST"}, 1, true},
      {"url local, uploads fail", url, true, 3, join({P3, {"GET"}}), 1, true},
      {"url local, uploads and addresses fail", url, true, 6, join({P3, G3, {"POST"}}), 1, true},
      {"url local, all fail", url, true, 9, join({P3, G3, P3}), 1, false},
      {"url other, first address answers", url, false, 0, {"GET"}, 1, true},
      {"url other, addresses fail", url, false, 3, join({G3, {"POST"}}), 1, true},
      {"url other, all fail", url, false, 6, join({G3, P3}), 1, false},
      {"summary local, first upload answers", summary, true, 0, {"POST"}, 1, true},
      {"summary local, uploads and addresses fail", summary, true, 6, join({P3, G3, {"POST"}}), 2, true},
      {"summary local, all fail", summary, true, 9, join({P3, G3, P3}), 2, false},
      {"summary other, first address answers", summary, false, 0, {"GET"}, 0, true},
      {"summary other, addresses fail", summary, false, 3, join({G3, {"POST"}}), 1, true},
      {"summary other, all fail", summary, false, 6, join({G3, P3}), 1, false},
      {"summary other by address only, all fail", summary_address_only, false, 3, G3, 0, false},
      {"summary local by address only keeps its road", summary_address_only, true, 3, join({P3, {"GET"}}), 1,
       true},
      {"text, third upload answers", text, false, 2, P3, 0, true},
      {"text, all fail", text, false, 3, P3, 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    validator_stub stub;
    for (int i = 0; i < r.failures; ++i) stub.then(Abort());
    stub.otherwise(validator_stub::verdict("Valid", 0, 0));
    ValidatorOptions options = OptionsFor(stub);
    options.address_only = r.call == summary_address_only;
    int reads = 0;
    options.read_page = [&reads](const wxString&, std::string& bytes) {
      ++reads;
      bytes = "<p>page";
      return true;
    };
    const wxString address = r.local ? "http://localhost/page.html" : "http://pages.example/a";
    CQVValidatorResult result;
    std::string page;
    bool answered = false;
    switch (r.call) {
      case url:
        answered = ValidateUrl(address, result, page, options);
        break;
      case summary:
      case summary_address_only:
        answered = ValidateUrlSummary(address, result, options);
        break;
      case text:
        answered = ValidateText(result, "<p>text", options);
        break;
    }
    EXPECT_EQ(answered, r.answered);
    EXPECT_EQ(result.answered, r.answered ? 1 : 0);
    EXPECT_EQ(stub.methods(), r.methods);
    EXPECT_EQ(reads, r.reads);
    if (r.call == url) EXPECT_EQ(page, "<p>page");
    for (const std::string& request : stub.requests()) {
      if (request.compare(0, 4, "POST") == 0)
        EXPECT_NE(request.find(r.call == text ? "<p>text" : "<p>page"), std::string::npos);
    }
  }
}

TEST(ValidatorClientTest, APageThatCannotBeReadEndsTheCallWithoutTraffic) {
  validator_stub stub;
  ValidatorOptions options = OptionsFor(stub);
  options.read_page = [](const wxString&, std::string&) { return false; };
  CQVValidatorResult result;
  std::string page;
  EXPECT_FALSE(ValidateUrl("http://pages.example/a", result, page, options));
  EXPECT_FALSE(ValidateUrlSummary("file:///nowhere/a.html", result, options));
  EXPECT_EQ(result.answered, 0);
  EXPECT_TRUE(stub.requests().empty());
}

TEST(ValidatorClientTest, AFullReplyIsReadInEveryFormAndItsMessagesParsed) {
  struct row {
    const char* name;
    validator_stub::framing frame;
    bool keepOpen;
  };
  const row rows[] = {
      {"Content-Length, closed", validator_stub::framing::length, false},
      {"Content-Length, kept open", validator_stub::framing::length, true},
      {"chunked, closed", validator_stub::framing::chunked, false},
      {"chunked, kept open", validator_stub::framing::chunked, true},
      {"to the end of the stream", validator_stub::framing::until_close, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    validator_stub stub;
    validator_stub::answer a =
        validator_stub::verdict("Invalid", 2, 2,
                                {{"", 'I', "Using Direct Input mode: UTF-8 character encoding assumed"},
                                 {"12", 'E', "end tag for &quot;p&quot; omitted"},
                                 {"", 'W', "a\tb\r\nc &amp;lt;"}});
    a.frame = r.frame;
    a.keep_open = r.keepOpen;
    stub.otherwise(a);
    CQVValidatorResult result;
    // A service that keeps the connection open would hold a reader that
    // waits for its end until the attempt's limit, and fail it.
    ASSERT_TRUE(ValidateText(result, "<p>", OptionsFor(stub)));
    EXPECT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(result.status, "Invalid");
    EXPECT_EQ(result.errors, 2);
    EXPECT_EQ(result.warnings, 1) << "the direct-input notice takes one warning off";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"12", "Error: end tag for \"p\" omitted"},
        {"12", "Warning: a  bc &lt;"},
    };
    EXPECT_EQ(result.messages, expected);
    EXPECT_EQ(
        result.reply,
        validator_stub::reply_headers(a) +
            (r.frame == validator_stub::framing::length
                 ? "Content-Length: " + std::to_string(validator_stub::reply_body(a).size()) + "\r\n\r\n"
             : r.frame == validator_stub::framing::chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                                                           : "\r\n") +
            validator_stub::reply_body(a))
        << "the chunked body decoded";
  }
}

TEST(ValidatorClientTest, BrokenStalledRefusedAndOversizedRepliesFailWithinTheLimits) {
  struct row {
    const char* name;
    validator_stub::answer answer;
    std::chrono::milliseconds step;
    std::chrono::milliseconds attempt;
    std::size_t maxReply;
  };
  validator_stub::answer cutLength = validator_stub::verdict("Valid", 0, 0, {{"1", 'E', "m"}});
  cutLength.cut_off = true;
  validator_stub::answer cutChunks = cutLength;
  cutChunks.frame = validator_stub::framing::chunked;
  validator_stub::answer never;
  never.never = true;
  validator_stub::answer late = validator_stub::verdict("Valid", 0, 0);
  late.delay = 60s;
  validator_stub::answer large = validator_stub::verdict("Valid", 0, 0);
  large.messages.assign(200, {"1", 'E', std::string(100, 'x')});
  validator_stub::answer largeChunks = large;
  largeChunks.frame = validator_stub::framing::chunked;
  validator_stub::answer largeOpen = large;
  largeOpen.frame = validator_stub::framing::until_close;
  validator_stub::answer noHeaders;
  noHeaders.raw = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  validator_stub::answer badChunk;
  badChunk.raw =
      "HTTP/1.1 200 OK\r\nX-W3C-Validator-Status: Valid\r\nX-W3C-Validator-Errors: 0\r\n"
      "X-W3C-Validator-Warnings: 0\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n";
  const row rows[] = {
      {"cut off before its length", cutLength, 20s, 20s, 1u << 20},
      {"cut off before its last chunk", cutChunks, 20s, 20s, 1u << 20},
      {"never answers: the step's limit", never, 300ms, 20s, 1u << 20},
      {"never answers: the attempt's limit", never, 20s, 300ms, 1u << 20},
      {"answers too late", late, 20s, 300ms, 1u << 20},
      {"larger than the cap, by length", large, 20s, 20s, 4096},
      {"larger than the cap, in chunks", largeChunks, 20s, 20s, 4096},
      {"larger than the cap, to the end", largeOpen, 20s, 20s, 4096},
      {"no verdict headers", noHeaders, 20s, 20s, 1u << 20},
      {"a chunk size that is no number", badChunk, 20s, 20s, 1u << 20},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    validator_stub stub;
    stub.otherwise(r.answer);
    ValidatorOptions options = OptionsFor(stub);
    options.limits.step = r.step;
    options.limits.attempt = r.attempt;
    options.limits.max_reply = r.maxReply;
    CQVValidatorResult result;
    EXPECT_FALSE(ValidateText(result, "<p>", options));
    EXPECT_EQ(result.answered, 0);
    // A request the client gave up on may be read by the stub after the
    // call returned.
    EXPECT_TRUE(stub.wait_for_requests(3));
    EXPECT_EQ(stub.requests().size(), 3u) << "each of the three attempts was sent and failed";
    EXPECT_TRUE(result.messages.empty());
  }
  // Nothing listens on the port: every attempt fails at its connection.
  unsigned short closedPort = 0;
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  ValidatorOptions options;
  options.address = "http://127.0.0.1:" + std::to_string(closedPort);
  CQVValidatorResult result;
  EXPECT_FALSE(ValidateText(result, "<p>", options));
  EXPECT_TRUE(result.reply.empty());
}

TEST(ValidatorClientTest, ACancelledCallStopsItsAttemptAndMakesNoOther) {
  validator_stub stub;
  validator_stub::answer never;
  never.never = true;
  stub.otherwise(never);
  std::atomic<bool> cancelled{false};
  ValidatorOptions options = OptionsFor(stub);
  options.limits.step = 600s;
  options.limits.attempt = 600s;
  options.limits.cancelled = [&cancelled] { return cancelled.load(); };
  std::atomic<bool> done{false};
  CQVValidatorResult result;
  std::thread worker([&] {
    ValidateText(result, "<p>", options);
    done = true;
  });
  ASSERT_TRUE(stub.wait_for_requests(1));
  EXPECT_FALSE(done.load());
  cancelled = true;
  worker.join();
  EXPECT_EQ(result.answered, 0);
  EXPECT_EQ(stub.requests().size(), 1u);
}

TEST(ValidatorClientTest, APageHoldingTheBoundaryLineGetsALongerBoundary) {
  validator_stub stub;
  const std::string page =
      "<p>a</p>\r\n--" + kB + "\r\nContent-Disposition: form-data; name=\"group\"\r\n\r\n1\r\n";
  CQVValidatorResult result;
  ASSERT_TRUE(ValidateText(result, wxString::FromUTF8(page.c_str()), OptionsFor(stub)));
  ASSERT_EQ(stub.requests().size(), 1u);
  const std::string request = stub.requests()[0];
  const std::string mark = "boundary=";
  const std::size_t at = request.find(mark);
  ASSERT_NE(at, std::string::npos);
  const std::string boundary = request.substr(at + mark.size(), request.find("\r\n", at) - at - mark.size());
  EXPECT_EQ(boundary.compare(0, kB.size(), kB), 0) << "the boundary is lengthened";
  EXPECT_GT(boundary.size(), kB.size());
  EXPECT_EQ(boundary.find_first_not_of("-0123456789"), std::string::npos);
  EXPECT_EQ(page.find(boundary), std::string::npos);
  EXPECT_EQ(validator_stub::body_of(request), ExpectedUploadBody(boundary, page));
  // Without the line in the page, the boundary stays the same.
  EXPECT_EQ(ChooseValidatorBoundary("<p>--" + kB.substr(0, kB.size() - 1)), kB);
}

// Header parsing over the reply text: the first occurrence of each name.
TEST(ValidatorReplyTest, TheVerdictHeadersReadAsTheServiceSentThem) {
  struct row {
    const char* name;
    std::string reply;
    bool parses;
    const char* status;
    int errors;
    int warnings;
  };
  const std::string counts = "X-W3C-Validator-Errors: 3\r\nX-W3C-Validator-Warnings: 4\r\n";
  const row rows[] = {
      {"valid", "X-W3C-Validator-Status: Valid\r\n" + counts, true, "Valid", 3, 4},
      {"invalid in capitals", "X-W3C-Validator-Status: INVALID\r\n" + counts, true, "INVALID", 3, 4},
      {"abort verdict", "X-W3C-Validator-Status: Abort\r\n" + counts, false, "", 0, 0},
      {"a longer word", "X-W3C-Validator-Status: Validated\r\n" + counts, false, "", 0, 0},
      {"no status", counts, false, "", 0, 0},
      {"no warnings", "X-W3C-Validator-Status: Valid\r\nX-W3C-Validator-Errors: 3\r\n", false, "", 0, 0},
      {"a count without digits", "X-W3C-Validator-Status: Valid\r\nX-W3C-Validator-Errors: none", false, "",
       0, 0},
      {"digits after other bytes",
       "X-W3C-Validator-Status:\t\"valid\"\r\nX-W3C-Validator-Errors:  = 07x\r\n"
       "X-W3C-Validator-Warnings: ..12",
       true, "valid", 7, 12},
      {"a count that does not fit",
       "X-W3C-Validator-Status: Valid\r\nX-W3C-Validator-Errors: 2147483648\r\n"
       "X-W3C-Validator-Warnings: 0",
       false, "", 0, 0},
      {"the largest count",
       "X-W3C-Validator-Status: Valid\r\nX-W3C-Validator-Errors: 2147483647\r\n"
       "X-W3C-Validator-Warnings: 0",
       true, "Valid", 2147483647, 0},
      {"names are exact", "x-w3c-validator-status: Valid\r\n" + counts, false, "", 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CQVValidatorResult result;
    result.status = "old";
    result.errors = 9;
    result.reply = r.reply;
    EXPECT_EQ(ParseValidatorHeaders(result), r.parses);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.errors, r.errors);
    EXPECT_EQ(result.warnings, r.warnings);
  }
}

TEST(ValidatorReplyTest, MessagesTakeTheLastLineAndKindBeforeThemAndAreDecoded) {
  using messages = std::vector<std::pair<std::string, std::string>>;
  struct row {
    const char* name;
    std::string body;
    bool parses;
    messages expected;
    int warnings;
  };
  const std::string S = "<span class=\"msg\">";
  const std::string E = "</span>";
  const row rows[] = {
      {"none", "<p>no messages</p>", true, {}, 1},
      {"no line anywhere before", S + "m" + E, true, {{"", "m"}}, 1},
      {"the line and kind before it",
       "title=\"Error\" Line 12, Column 7: " + S + "m" + E,
       true,
       {{"12", "Error: m"}},
       1},
      {"an earlier line is inherited",
       "Line 3, x title=\"W\"" + S + "a" + E + " title=\"I\" " + S + "b" + E,
       true,
       {{"3", "Warning: a"}, {"3", "Info: b"}},
       1},
      {"an unknown kind gives no prefix", "title=\"x\" " + S + "m" + E, true, {{"", "m"}}, 1},
      {"a line number that does not fit reads 0", "Line 99999999999, " + S + "m" + E, true, {{"0", "m"}}, 1},
      {"a line text without a comma ends at the text's end",
       "Line 5" + std::string(10, ' ') + S + "m" + E,
       true,
       {{"5          <span class=\"msg\">m</span>", "m"}},
       1},
      {"entities, tabs and line breaks",
       S + "&amp;quot;&lt;b&gt;\t&#39;x&#38;\r\ny" + E,
       true,
       {{"", "&quot;<b>  'x&y"}},
       1},
      {"the direct-input notice is skipped",
       S + "Using Direct Input mode: UTF-8 character encoding assumed" + E + S + "m" + E,
       true,
       {{"", "m"}},
       0},
      {"an open span without its end keeps those before", S + "a" + E + S + "b", false, {{"", "a"}}, 1},
      {"bytes that are no UTF-8 stay as they came",
       S + "a\xFF" + "b" + E,
       true,
       {{"",
         "a\xFF"
         "b"}},
       1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CQVValidatorResult result;
    result.warnings = 1;
    result.reply = r.body;
    EXPECT_EQ(ParseValidatorMessages(result), r.parses);
    EXPECT_EQ(result.messages, r.expected);
    EXPECT_EQ(result.warnings, r.warnings);
  }
  // The notice takes nothing off a warning count of 0.
  CQVValidatorResult result;
  result.reply = S + "Using Direct Input mode: UTF-8 character encoding assumed" + E;
  ParseValidatorMessages(result);
  EXPECT_EQ(result.warnings, 0);
}

TEST(ValidatorReplyTest, MessagesOfALaterReplyAreAppendedAndEarlierOnesKeepTheirBytes) {
  const std::string S = "<span class=\"msg\">";
  const std::string E = "</span>";
  CQVValidatorResult result;
  result.reply = "Line 7, title=\"E\"" + S + "first" + E + S + E;
  ASSERT_TRUE(ParseValidatorMessages(result));
  // The next reply is read into the same record: the messages grow, the
  // ones before stay as they were (an empty line text or message text
  // included), however much the message bytes had to grow.
  result.reply =
      S + "&lt;" + E + "title=\"W\"" + std::string(5000, ' ') + "Line 12," + S + std::string(3000, 'x') + E;
  ASSERT_TRUE(ParseValidatorMessages(result));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"7", "Error: first"},
      {"7", "Error: "},
      {"", "<"},
      {"12", "Warning: " + std::string(3000, 'x')},
  };
  EXPECT_EQ(result.messages, expected);
  std::vector<std::pair<std::string, std::string>> walked;
  for (const auto& [line, message] : result.messages) walked.emplace_back(line, message);
  EXPECT_EQ(walked, expected);
  CQVValidatorMessages copy = result.messages;
  EXPECT_TRUE(copy == result.messages);
  copy.emplace_back("", "");
  EXPECT_FALSE(copy == result.messages);
  EXPECT_EQ(copy[4], CQVValidatorMessages::value_type("", ""));
  copy.clear();
  EXPECT_TRUE(copy.empty());
}

TEST(ValidatorReplyTest, ChunkedBodiesDecodeAsTheyArriveAndMalformedOnesFail) {
  struct row {
    const char* name;
    std::string bytes;
    ChunkedBody state;
    std::string body;
  };
  const row rows[] = {
      {"two chunks", "3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n", ChunkedBody::kComplete, "abcde"},
      {"a trailer", "1\r\nx\r\n0\r\nX-T: 1\r\n\r\n", ChunkedBody::kComplete, "x"},
      {"hex sizes", "A\r\n0123456789\r\n0\r\n\r\n", ChunkedBody::kComplete, "0123456789"},
      {"no last chunk yet", "3\r\nabc\r\n", ChunkedBody::kIncomplete, "abc"},
      {"no blank line yet", "3\r\nabc\r\n0\r\n", ChunkedBody::kIncomplete, "abc"},
      {"a size that is no number", "zz\r\nab\r\n", ChunkedBody::kMalformed, ""},
      {"a chunk longer than its size", "2\r\nabc\r\n", ChunkedBody::kMalformed, ""},
      {"a size of 16 digits", "1000000000000000\r\n", ChunkedBody::kMalformed, ""},
      {"a body past the limit", "401\r\n", ChunkedBody::kMalformed, ""},
      {"a size line without end", std::string(2000, '1'), ChunkedBody::kMalformed, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ChunkedBodyDecoder whole(1024);
    EXPECT_EQ(whole.Decode(r.bytes), r.state);
    EXPECT_EQ(whole.body(), r.body);
    // The same bytes handed over one at a time.
    ChunkedBodyDecoder bytewise(1024);
    std::string so_far;
    ChunkedBody state = ChunkedBody::kIncomplete;
    for (char c : r.bytes) {
      so_far.push_back(c);
      state = bytewise.Decode(so_far);
      if (state != ChunkedBody::kIncomplete) break;
    }
    EXPECT_EQ(state, r.state);
    EXPECT_EQ(bytewise.body(), r.body);
  }
}

TEST(ValidatorReplyTest, TheBodyRuleComesFromTheHeaders) {
  struct row {
    const char* name;
    const char* headers;
    ValidatorBodyRule::Kind kind;
    std::size_t length;
  };
  const row rows[] = {
      {"length", "HTTP/1.1 200 OK\r\ncontent-length:  12 \r\n", ValidatorBodyRule::kLength, 12},
      {"chunked wins", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: Chunked\r\n",
       ValidatorBodyRule::kChunked, 0},
      {"no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n", ValidatorBodyRule::kUntilClose, 0},
      {"past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n",
       ValidatorBodyRule::kLength, 101},
      {"the status line is no header", "Content-Length: 5\r\n", ValidatorBodyRule::kUntilClose, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const ValidatorBodyRule rule = ValidatorBodyRuleOf(r.headers, 100);
    EXPECT_EQ(rule.kind, r.kind);
    EXPECT_EQ(rule.length, r.length);
  }
}

}  // namespace
