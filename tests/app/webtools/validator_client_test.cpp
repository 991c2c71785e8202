// The validator service's client against a stub of the service on
// 127.0.0.1: the exact bytes of the requests (a page uploaded as the file
// it is, a fragment as direct input), the order of the attempts, the
// reading of the verdict headers and message spans (replies of the real
// service kept in fixtures/validator), the reply forms (length, chunks, end
// of stream, header lines ending in CR LF or a bare LF, kept open, cut off,
// too large), the same counts on the header-only and the full road, the
// reasons of failures, the limits on a service that stalls or refuses, and
// the upload boundary.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/webtools/validator_client.h"
#include "app/webtools/validator_reply.h"
#include "app/webtools/validator_request.h"
#include "charset/unicode_library.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validator_stub.h"

namespace {

using namespace std::chrono_literals;

// Uploads detect the page's charset: the charset library is started once.
class CharsetLibrary : public ::testing::Environment {
 public:
  void SetUp() override { tools::unicodeLibInitialize(); }
};
// Registered while the file's globals are initialized, before the tests run. GoogleTest owns the
// environment from then on and deletes it, so nothing here may.
const ::testing::Environment* const kCharsetLibrary = ::testing::AddGlobalTestEnvironment(new CharsetLibrary);

using qv_test::validator_stub;

// The boundary an upload uses unless the page itself holds its line. The expected requests are
// built from it, so a change of the client's default shows up as a byte difference.
const std::string kB = "---------------------------20979020161015755898978594534";

using Messages = std::vector<std::pair<std::string, std::string>>;

// A reply of the real service, or a page it validated, kept in the tree.
std::string Fixture(const std::string& name) {
  // Read in binary mode: line ends and bytes that are no UTF-8 are part of what the tests check. A
  // file that cannot be opened gives an empty string, which is why callers check for one where it
  // would hide a failure.
  std::ifstream in(std::string(QV_TEST_SOURCE_DIR) + "/app/webtools/fixtures/validator/" + name,
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Generous limits: a stub that answers does so at once.
ValidatorOptions OptionsFor(const validator_stub& stub, const std::string& path = "") {
  // The path is added to the stub's address, so a test can place the service below a directory
  // such as "/w3c/".
  ValidatorOptions options;
  options.address = stub.address(path);
  options.limits.step = 20s;
  options.limits.attempt = 20s;
  return options;
}

// A well-formed reply whose verdict says that the service gave up. The client counts it as a
// failed attempt, which makes it a cheap way to drive the retries without waiting for a timeout.
validator_stub::answer Abort() {
  return validator_stub::verdict("Abort", 0, 0);
}

// One plain form field: delimiter line, header, blank line, value and the line end that belongs to
// the next delimiter. An empty value keeps both line ends around it.
std::string Field(const std::string& boundary, const std::string& name, const std::string& value) {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
         "\r\n";
}

// The form for a fragment, in the order the client writes it; the comparison is by byte, so the
// order counts. The last delimiter has two more hyphens, which end the form. A page sent as a file
// has other fields.
std::string ExpectedUploadBody(const std::string& boundary, const std::string& page) {
  return Field(boundary, "fragment", page) + Field(boundary, "prefill", "0") +
         Field(boundary, "doctype", "Inline") + Field(boundary, "prefill_doctype", "html401") +
         Field(boundary, "group", "0") + "--" + boundary + "--\r\n";
}

TEST(ValidatorClientTest, TheUploadIsSentByteForByteToTheConfiguredHostPortAndPath) {
  validator_stub stub;
  stub.otherwise(validator_stub::verdict("Valid", 0, 0));
  CQVValidatorResult result;
  // The service path ends in a slash here, yet the request has to go to "/w3c/check" with a single
  // slash between.
  ASSERT_TRUE(ValidateText(result, wxString::FromUTF8("<p>caf\xC3\xA9</p>"), OptionsFor(stub, "/w3c/")));
  EXPECT_EQ(result.answered, 1);
  EXPECT_EQ(result.status, "Valid");
  ASSERT_EQ(stub.requests().size(), 1u);
  // The letter beyond ASCII takes two bytes, so the fragment has 11 characters and 12 bytes.
  // Content-Length is taken from the byte size of this body; a count of characters would make the
  // service stop short.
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
  // An empty text is still a call with one request, not an early return: the form carries a
  // fragment field with nothing between its blank line and its line end.
  ASSERT_TRUE(ValidateText(result, "", OptionsFor(stub)));
  ASSERT_EQ(stub.requests().size(), 1u);
  EXPECT_EQ(validator_stub::body_of(stub.requests()[0]), ExpectedUploadBody(kB, ""));
}

TEST(ValidatorClientTest, TheAddressRequestCarriesThePageAddressPercentEncoded) {
  validator_stub stub;
  // The address holds characters that have a meaning in a query and in a request: space, "&", "#"
  // and a line break followed by something like a header. All have to arrive as part of the one
  // uri parameter. A raw CR LF would end the request line and start a new header.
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
  // The space becomes %20 and not "+", the line break %0D%0A, and the last letter its two UTF-8
  // bytes %C3%A9. Letters, digits and the dot stay as they are.
  EXPECT_EQ(stub.requests()[0],
            "GET /check?uri=http%3A%2F%2Fa.test%2Fx%20y%3Fa%3D1%26b%3D2%23top%0D%0AX-Forged%3A%201%C3%A9 "
            "HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(stub.port()) +
                "\r\n"
                "Accept: */*\r\n"
                "Connection: close\r\n\r\n");
  // The reverse check: decoding the parameter gives back the address byte for byte.
  EXPECT_EQ(validator_stub::requested_address(stub.requests()[0]), page);
  // A header-only read keeps the status and header lines, each with its CR.
  EXPECT_EQ(result.reply.find('\n'), std::string::npos);
  // The line feeds are gone but the CR stays, so searching for the count together with its CR
  // tells 4 from 40.
  EXPECT_NE(result.reply.find("X-W3C-Validator-Errors: 4\r"), std::string::npos);
  // An address-only summary reads no messages, although its counts are filled in from the headers.
  EXPECT_TRUE(result.messages.empty());
}

TEST(ValidatorClientTest, ThePublicServiceOnPort80IsTheDefaultAndNamesNoPort) {
  ValidatorService service;
  // The port is kept as "80" for connecting but left out of Authority(), and so out of the Host
  // and Referer lines. Any other port appears in them.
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
  // The scheme may be missing or in capitals, the host keeps its case, and a trailing slash is
  // dropped from the path: "/w3c/" becomes "/w3c". An IPv6 host keeps its brackets, so its colons
  // are not taken for a port. Ports run from 1 to 65535, which turns down 0 and 65536. Another
  // scheme, a query, a space or a user name makes the address unreadable.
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
    // For a refused address only the return value is checked; what is left in the service record
    // is not part of the promise.
    if (!r.reads) continue;
    EXPECT_EQ(service.Authority(), r.authority);
    EXPECT_EQ(service.path, r.path);
  }
  ValidatorOptions options;
  options.address = "https://validator.w3.org";
  CQVValidatorResult result;
  // No stub runs here because the address fails to parse before any connection could be made.
  EXPECT_FALSE(ValidateText(result, "<p>", options));
  EXPECT_EQ(result.answered, 0);
}

// Which requests each entry makes, for a local and another page, when the
// first `failures` attempts fail (the service's abort verdict).
TEST(ValidatorClientTest, TheAttemptsFollowEachEntrysRoad) {
  // Two of the entries call the same function: summary_address_only is ValidateUrlSummary with
  // options.address_only set.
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
  // A road gives each kind of request three tries before it moves on to the next kind.
  const std::vector<std::string> P3{"POST", "POST", "POST"};
  const std::vector<std::string> G3{"GET", "GET", "GET"};
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // For a local page the order is upload, address, upload; for another page address, then upload.
  // With six failures a local page uses up three uploads and three address requests, and the
  // seventh request, an upload, answers. The full read fetches the page once and reuses it. The
  // summary fetches it when an upload begins, so a local page that reaches its second round of
  // uploads is read twice.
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
    // Each queued abort is used up by one attempt; after them the stub's standing answer is Valid.
    // The number of failures therefore picks the attempt that succeeds.
    for (int i = 0; i < r.failures; ++i) stub.then(Abort());
    stub.otherwise(validator_stub::verdict("Valid", 0, 0));
    ValidatorOptions options = OptionsFor(stub);
    options.address_only = r.call == summary_address_only;
    int reads = 0;
    // Stands in for fetching the page, so the reads can be counted and no web server is needed.
    // The third argument is left untouched.
    options.read_page = [&reads](const wxString&, std::string& bytes, std::string&) {
      ++reads;
      bytes = "<p>page";
      return true;
    };
    // The host alone makes the difference between the two roads: localhost is a page of this
    // machine.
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
    // This is 1 for a call that got an answer however many attempts it took. The row "text, third
    // upload answers" also gives 1.
    EXPECT_EQ(result.answered, r.answered ? 1 : 0);
    EXPECT_EQ(stub.methods(), r.methods);
    EXPECT_EQ(reads, r.reads);
    // The full read hands the page back even when all attempts failed, so the caller can still
    // show its source.
    if (r.call == url) EXPECT_EQ(page, "<p>page");
    for (const std::string& request : stub.requests()) {
      // Every upload, including those of the second round, has to carry the content; address
      // requests have no body to check.
      if (request.compare(0, 4, "POST") == 0)
        EXPECT_NE(request.find(r.call == text ? "<p>text" : "<p>page"), std::string::npos);
    }
  }
}

TEST(ValidatorClientTest, APageThatCannotBeReadEndsTheCallWithoutTraffic) {
  validator_stub stub;
  ValidatorOptions options = OptionsFor(stub);
  options.read_page = [](const wxString&, std::string&, std::string&) { return false; };
  CQVValidatorResult result;
  std::string page;
  // The full read needs the page's source whatever the verdict, so an unreadable page ends it even
  // though the address could still be sent. That explains why no GET is seen for a page elsewhere.
  EXPECT_FALSE(ValidateUrl("http://pages.example/a", result, page, options));
  // A summary reads the page only when it is about to upload. A file URL is used here because a
  // local page starts with the upload; a summary of another page would first ask by address.
  EXPECT_FALSE(ValidateUrlSummary("file:///nowhere/a.html", result, options));
  EXPECT_EQ(result.answered, 0);
  EXPECT_TRUE(stub.requests().empty());
}

TEST(ValidatorClientTest, AFullReplyIsReadInEveryFormAndItsMessagesParsed) {
  struct row {
    const char* name;
    validator_stub::framing frame;
    bool keepOpen;
    bool lf;
  };
  // Three ways to tell where the body ends, crossed with a closed or open connection and both line
  // ends. A body that runs to the end of the stream cannot be combined with a connection kept
  // open, so that pair is missing.
  const row rows[] = {
      {"Content-Length, closed", validator_stub::framing::length, false, false},
      {"Content-Length, kept open", validator_stub::framing::length, true, false},
      {"chunked, closed", validator_stub::framing::chunked, false, false},
      {"chunked, kept open", validator_stub::framing::chunked, true, false},
      {"to the end of the stream", validator_stub::framing::until_close, false, false},
      {"LF header lines, Content-Length, kept open", validator_stub::framing::length, true, true},
      {"LF header lines, chunked, kept open", validator_stub::framing::chunked, true, true},
      {"LF header lines, to the end of the stream", validator_stub::framing::until_close, false, true},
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
    a.lf_header_lines = r.lf;
    stub.otherwise(a);
    CQVValidatorResult result;
    // A service that keeps the connection open would hold a reader that
    // waits for its end until the attempt's limit, and fail it.
    ASSERT_TRUE(ValidateText(result, "<p>", OptionsFor(stub)));
    // One request means that the first attempt was read. A reply that was misread would be retried
    // and show more requests, even if a later one succeeded.
    EXPECT_EQ(stub.requests().size(), 1u);
    EXPECT_EQ(result.status, "Invalid");
    EXPECT_EQ(result.errors, 2);
    EXPECT_EQ(result.warnings, 1) << "the direct-input notice takes one warning off";
    // The tab and the line break each turn into one space. The twice-escaped "&amp;lt;" is decoded
    // once and stays "&lt;".
    const Messages expected = {
        {"12", "Error: end tag for \"p\" omitted"},
        {"", "Warning: a b c &lt;"},
    };
    EXPECT_EQ(result.messages, expected);
    const std::string end = r.lf ? "\n" : "\r\n";
    // The kept reply is the headers as sent, line ends included, and then the body without its
    // chunk sizes. The framing line is added here because the stub writes it after the headers
    // that reply_headers returns.
    EXPECT_EQ(result.reply,
              validator_stub::reply_headers(a) +
                  (r.frame == validator_stub::framing::length
                       ? "Content-Length: " + std::to_string(validator_stub::reply_body(a).size()) + end + end
                   : r.frame == validator_stub::framing::chunked ? "Transfer-Encoding: chunked" + end + end
                                                                 : end) +
                  validator_stub::reply_body(a))
        << "the chunked body decoded";
  }
}

// Every reader takes header lines that end in a bare LF, as a CGI served
// by a plain server writes them: the header-only read by address, the
// summary's upload, the full reads. The last row is the real service's
// reply through such a server.
TEST(ValidatorClientTest, EveryReaderTakesHeaderLinesThatEndInABareLineFeed) {
  enum entry { summary_by_address, summary_upload, url_upload, text };
  struct row {
    const char* name;
    entry call;
    validator_stub::answer answer;
    int errors;
    int warnings;
    std::size_t messages;
  };
  validator_stub::answer lf = validator_stub::verdict("Invalid", 3, 1, {{"4", 'E', "m"}});
  lf.lf_header_lines = true;
  // On an open connection the end of the stream cannot help out: a reader that does not recognize
  // the empty line between bare LFs would wait until its limit.
  validator_stub::answer lfOpen = lf;
  lfOpen.keep_open = true;
  validator_stub::answer real;
  real.raw = Fixture("html4_address_lf.reply");
  // The summaries list no messages, so their last number is 0 even when the reply contains some.
  // The counts have to be the same for every reader of the same reply.
  const row rows[] = {
      {"summary by address", summary_by_address, lf, 3, 1, 0},
      {"summary by address, kept open", summary_by_address, lfOpen, 3, 1, 0},
      {"summary of an upload, kept open", summary_upload, lfOpen, 3, 1, 0},
      {"full read of an upload, kept open", url_upload, lfOpen, 3, 1, 1},
      {"full read of a fragment", text, lf, 3, 1, 1},
      {"the real service's reply, summary by address", summary_by_address, real, 2, 0, 0},
      {"the real service's reply, full read", url_upload, real, 2, 0, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    validator_stub stub;
    stub.otherwise(r.answer);
    // The stub is both the web server of the page and the validation service. Fetching the page is
    // not listed among its requests, so one request below means one upload.
    stub.serve_page("/page.html", "<p>page", "text/html");
    ValidatorOptions options = OptionsFor(stub);
    options.address_only = r.call == summary_by_address;
    CQVValidatorResult result;
    std::string page;
    bool answered = false;
    switch (r.call) {
      case summary_by_address:
        answered = ValidateUrlSummary("http://pages.example/a", result, options);
        break;
      case summary_upload:
        answered = ValidateUrlSummary(stub.address("/page.html"), result, options);
        break;
      case url_upload:
        answered = ValidateUrl(stub.address("/page.html"), result, page, options);
        break;
      case text:
        answered = ValidateText(result, "<p>", options);
        break;
    }
    // On failure the reason and the raw reply are printed, since the return value alone would not
    // tell a framing error from a missing verdict.
    ASSERT_TRUE(answered) << static_cast<int>(result.failure) << " " << result.reply;
    EXPECT_EQ(stub.requests().size(), 1u) << "the first attempt was read";
    EXPECT_EQ(result.status, "Invalid");
    EXPECT_EQ(result.errors, r.errors);
    EXPECT_EQ(result.warnings, r.warnings);
    EXPECT_EQ(result.messages.size(), r.messages);
  }
}

// A page of this machine is uploaded as the file it is: its own bytes,
// its name and the media type and charset its server gave, with the
// fields of the service's own file form; never decoded and sent as text.
TEST(ValidatorClientTest, APageIsUploadedAsItsOwnBytesAsTheFileItIs) {
  qv_test::temp_dir dir;
  const std::string win1250 = Fixture("win1250.html");
  // Every row compares against these bytes, and an empty page would let them all pass without
  // showing anything.
  ASSERT_FALSE(win1250.empty());
  std::ofstream(dir.file("say \"hi\".html"), std::ios::binary) << win1250;
  struct row {
    const char* name;
    std::string path;  // served by the stub; empty: the file below
    std::string served;
    std::string fileUrl;
    const char* filename;
    const char* contentType;
  };
  // A readable media type is passed on with its charset. "html" has no subtype, so the type comes
  // from the extension .xhtml instead, after the query is cut and %20 decoded in the name. The
  // root "/" has no name and becomes index.html. Quotes turn into underscores because a quote
  // would end the quoted filename in the part's header.
  const row rows[] = {
      {"the server's charset", "/pages/win1250.html", "text/html; charset=windows-1250", "", "win1250.html",
       "text/html; charset=windows-1250"},
      {"the site's root", "/", "text/html", "", "index.html", "text/html"},
      {"a media type that does not read, and a query", "/a%20b.xhtml?x=1", "html", "", "a b.xhtml",
       "application/xhtml+xml"},
      {"a file with a quote in its name", "", "", "file://" + dir.file("say%20%22hi%22.html"),
       "say _hi_.html", "text/html"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The summary and the full read go through the same checks, so the form sent cannot differ
    // between them.
    for (bool summary : {false, true}) {
      SCOPED_TRACE(summary ? "summary" : "full");
      validator_stub stub;
      stub.otherwise(validator_stub::verdict("Valid", 0, 0));
      std::string url = r.fileUrl;
      if (!r.path.empty()) {
        // The stub knows the page by its path alone; the query stays only in the address being
        // validated. For a path without "?" find returns npos and substr keeps the whole path.
        stub.serve_page(r.path.substr(0, r.path.find('?')), win1250, r.served);
        url = stub.address(r.path);
      }
      CQVValidatorResult result;
      std::string page;
      ASSERT_TRUE(summary ? ValidateUrlSummary(wxString::FromUTF8(url.c_str()), result, OptionsFor(stub))
                          : ValidateUrl(wxString::FromUTF8(url.c_str()), result, page, OptionsFor(stub)));
      ASSERT_EQ(stub.requests().size(), 1u);
      const std::string request = stub.requests()[0];
      // form_part reads the request back as a form, so these checks do not depend on the order of
      // the fields; the exact bytes are compared after the loop.
      const validator_stub::part file = validator_stub::form_part(request, "uploaded_file");
      ASSERT_TRUE(file.found) << request;
      EXPECT_TRUE(file.has_filename);
      EXPECT_EQ(file.filename, r.filename);
      EXPECT_EQ(file.content_type, r.contentType);
      EXPECT_EQ(file.value, win1250) << "the page's own bytes, not converted";
      // Sending the page both ways would give the service two documents, so the text field must be
      // missing from a file upload.
      EXPECT_FALSE(validator_stub::form_part(request, "fragment").found);
      // The charset field stays on automatic detection even if the web server named one. That
      // charset travels in the part's own Content-Type.
      EXPECT_EQ(validator_stub::form_part(request, "charset").value, "(detect automatically)");
      EXPECT_EQ(validator_stub::form_part(request, "doctype").value, "Inline");
      EXPECT_EQ(validator_stub::form_part(request, "group").value, "0");
    }
  }
  // The whole request, byte for byte.
  ValidatorService service;
  ASSERT_TRUE(ParseValidatorAddress("http://checker.lan:8888/w3c", service));
  // Unlike the form for a fragment, this one has a charset field and no prefill fields. The
  // service path is given without a trailing slash here, and the Referer still ends in one.
  const std::string body =
      "--" + kB +
      "\r\nContent-Disposition: form-data; name=\"uploaded_file\"; filename=\"a.html\"\r\n"
      "Content-Type: text/html; charset=windows-1250\r\n\r\n" +
      win1250 + "\r\n" + Field(kB, "charset", "(detect automatically)") + Field(kB, "doctype", "Inline") +
      Field(kB, "group", "0") + "--" + kB + "--\r\n";
  EXPECT_EQ(BuildValidatorFileRequest(win1250, "a.html", "text/html; charset=windows-1250", service),
            "POST /w3c/check HTTP/1.1\r\nHost: checker.lan:8888\r\nAccept: */*\r\nKeep-alive: 115\r\n"
            "Connection: keep-alive\r\nReferer: http://checker.lan:8888/w3c/\r\n"
            "Content-Type: multipart/form-data; boundary=" +
                kB + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// The status bar's counts (the summary) and the Validator tab's (the full
// read) of the same upload agree: the direct-input notice counts on
// neither road.
TEST(ValidatorClientTest, TheSummaryCountsAsTheFullReadDoes) {
  // The headers count 2 warnings, one of them the notice. The notice stands only in the body, so
  // the summary has to look into the body of an upload's reply to arrive at 1, although it lists
  // no messages.
  validator_stub::answer notice =
      validator_stub::verdict("Invalid", 1, 2,
                              {{"", 'I', "Using Direct Input mode: UTF-8 character encoding assumed"},
                               {"3", 'W', "w"},
                               {"4", 'E', "e"}});
  validator_stub::answer real;
  real.raw = Fixture("html5_fragment.reply");
  struct row {
    const char* name;
    validator_stub::answer answer;
    int errors;
    int warnings;
  };
  const row rows[] = {
      {"the stub's reply with the notice", notice, 1, 1},
      {"the real service's reply to an upload", real, 4, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    validator_stub stub;
    stub.otherwise(r.answer);
    stub.serve_page("/page.html", "<p>page", "text/html");
    const wxString url = stub.address("/page.html");
    CQVValidatorResult summary;
    // The summary and the full read get separate records, so neither can borrow counts from the
    // other.
    ASSERT_TRUE(ValidateUrlSummary(url, summary, OptionsFor(stub)));
    CQVValidatorResult full;
    std::string page;
    ASSERT_TRUE(ValidateUrl(url, full, page, OptionsFor(stub)));
    // One upload per call: both counts come from a first answer and not from a retry.
    EXPECT_EQ(stub.methods(), (std::vector<std::string>{"POST", "POST"}));
    EXPECT_EQ(summary.errors, r.errors);
    EXPECT_EQ(summary.warnings, r.warnings);
    EXPECT_EQ(full.errors, summary.errors);
    EXPECT_EQ(full.warnings, summary.warnings);
    EXPECT_TRUE(summary.messages.empty()) << "the summary lists nothing";
    EXPECT_FALSE(full.messages.empty());
  }
}

// A call that gets no answer says why, and names the service it asked.
TEST(ValidatorClientTest, AFailedCallSaysWhy) {
  enum entry { url, summary, text };
  struct row {
    const char* name;
    entry call;
    std::function<void(validator_stub&, ValidatorOptions&)> setUp;
    ValidatorFailure failure;
  };
  // A loopback port with no listener gives a refused connection at once, which is told apart from
  // a service that accepts and then says nothing.
  const std::string closed = "http://127.0.0.1:" + std::to_string(qv_test::page_server::closed_port());
  // The reasons separate where a call ended: before any traffic (a bad service address, an
  // unreadable page), at the connection, at a reply without verdict headers, or at a verdict of
  // Abort. The last is a proper answer from the service, so it gets its own reason.
  const row rows[] = {
      {"answered", text, [](validator_stub&, ValidatorOptions&) {}, ValidatorFailure::kNone},
      {"nothing listens", text, [&](validator_stub&, ValidatorOptions& o) { o.address = closed; },
       ValidatorFailure::kUnreachable},
      {"the service's abort verdict", summary,
       [](validator_stub& s, ValidatorOptions&) { s.otherwise(Abort()); }, ValidatorFailure::kAborted},
      {"a web server that is no validation service", url,
       [](validator_stub& s, ValidatorOptions&) {
         validator_stub::answer page;
         page.raw = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 8\r\n\r\n<p>hello";
         s.otherwise(page);
       },
       ValidatorFailure::kNotAService},
      {"the page cannot be read", url,
       [](validator_stub&, ValidatorOptions& o) {
         o.read_page = [](const wxString&, std::string&, std::string&) { return false; };
       },
       ValidatorFailure::kPageUnreadable},
      {"the service's address does not read", summary,
       [](validator_stub&, ValidatorOptions& o) { o.address = "https://validator.w3.org"; },
       ValidatorFailure::kBadServiceAddress},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    validator_stub stub;
    ValidatorOptions options = OptionsFor(stub);
    // A readable page by default, so that rows which fall back to an upload fail for the reason
    // they name and not for want of a page.
    options.read_page = [](const wxString&, std::string& bytes, std::string&) {
      bytes = "<p>page";
      return true;
    };
    // Runs after the defaults are in place, because some rows replace the page reader or the
    // service address set above.
    r.setUp(stub, options);
    CQVValidatorResult result;
    std::string page;
    switch (r.call) {
      case url:
        ValidateUrl("http://pages.example/a", result, page, options);
        break;
      case summary:
        ValidateUrlSummary("http://pages.example/a", result, options);
        break;
      case text:
        ValidateText(result, "<p>", options);
        break;
    }
    EXPECT_EQ(result.answered, r.failure == ValidatorFailure::kNone ? 1 : 0);
    EXPECT_EQ(result.failure, r.failure);
    // The service is named as it was configured, even when that address could not be parsed, so a
    // message to the user can quote it.
    EXPECT_EQ(result.service, options.address);
  }
}

TEST(ValidatorClientTest, BrokenStalledRefusedAndOversizedRepliesFailWithinTheLimits) {
  struct row {
    const char* name;
    validator_stub::answer answer;
    std::chrono::milliseconds step;
    std::chrono::milliseconds attempt;
    std::size_t maxReply;
    ValidatorFailure failure;
  };
  // The one message gives the reply a body that can be cut. Its headers alone would be a full
  // verdict of Valid, so the test shows that a verdict with a broken body is not accepted by a
  // full read.
  validator_stub::answer cutLength = validator_stub::verdict("Valid", 0, 0, {{"1", 'E', "m"}});
  cutLength.cut_off = true;
  validator_stub::answer cutChunks = cutLength;
  cutChunks.frame = validator_stub::framing::chunked;
  // The stub takes the request and leaves it unanswered, so only the client's own limits end the
  // attempt.
  validator_stub::answer never;
  never.never = true;
  validator_stub::answer late = validator_stub::verdict("Valid", 0, 0);
  late.delay = 60s;
  validator_stub::answer large = validator_stub::verdict("Valid", 0, 0);
  // 200 messages of 100 characters make at least 20000 bytes, well over the cap of 4096 used in
  // these rows.
  large.messages.assign(200, {"1", 'E', std::string(100, 'x')});
  validator_stub::answer largeChunks = large;
  largeChunks.frame = validator_stub::framing::chunked;
  validator_stub::answer largeOpen = large;
  largeOpen.frame = validator_stub::framing::until_close;
  validator_stub::answer noHeaders;
  noHeaders.raw = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  // The verdict headers are complete and valid, so only the chunk size "zz" can make this reply
  // fail.
  validator_stub::answer badChunk;
  badChunk.raw =
      "HTTP/1.1 200 OK\r\nX-W3C-Validator-Status: Valid\r\nX-W3C-Validator-Errors: 0\r\n"
      "X-W3C-Validator-Warnings: 0\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n";
  // In the limit rows one of step and attempt is 300 ms and the other 20 s, so each limit is shown
  // to work without the other. A connection that ends or stalls before the reply is whole gives
  // kNoAnswer. Bytes that did arrive but are too many, lack the verdict or break the framing give
  // kNotAService.
  const row rows[] = {
      {"cut off before its length", cutLength, 20s, 20s, 1u << 20, ValidatorFailure::kNoAnswer},
      {"cut off before its last chunk", cutChunks, 20s, 20s, 1u << 20, ValidatorFailure::kNoAnswer},
      {"never answers: the step's limit", never, 300ms, 20s, 1u << 20, ValidatorFailure::kNoAnswer},
      {"never answers: the attempt's limit", never, 20s, 300ms, 1u << 20, ValidatorFailure::kNoAnswer},
      {"answers too late", late, 20s, 300ms, 1u << 20, ValidatorFailure::kNoAnswer},
      {"larger than the cap, by length", large, 20s, 20s, 4096, ValidatorFailure::kNotAService},
      {"larger than the cap, in chunks", largeChunks, 20s, 20s, 4096, ValidatorFailure::kNotAService},
      {"larger than the cap, to the end", largeOpen, 20s, 20s, 4096, ValidatorFailure::kNotAService},
      {"no verdict headers", noHeaders, 20s, 20s, 1u << 20, ValidatorFailure::kNotAService},
      {"a chunk size that is no number", badChunk, 20s, 20s, 1u << 20, ValidatorFailure::kNotAService},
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
    EXPECT_EQ(result.failure, r.failure);
    // A request the client gave up on may be read by the stub after the
    // call returned.
    EXPECT_TRUE(stub.wait_for_requests(3));
    // A failure does not end the call early: a text is sent three times whatever went wrong with
    // the attempt before.
    EXPECT_EQ(stub.requests().size(), 3u) << "each of the three attempts was sent and failed";
    EXPECT_TRUE(result.messages.empty());
  }
  // Nothing listens on the port: every attempt fails at its connection.
  unsigned short closedPort = 0;
  {
    // Port 0 lets the system pick a free port. The acceptor closes at the end of this block, which
    // leaves a port number with nothing listening on it.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  ValidatorOptions options;
  options.address = "http://127.0.0.1:" + std::to_string(closedPort);
  CQVValidatorResult result;
  EXPECT_FALSE(ValidateText(result, "<p>", options));
  // No connection was made, so there is nothing to keep as a reply.
  EXPECT_TRUE(result.reply.empty());
  EXPECT_EQ(result.failure, ValidatorFailure::kUnreachable);
}

TEST(ValidatorClientTest, ACancelledCallStopsItsAttemptAndMakesNoOther) {
  validator_stub stub;
  validator_stub::answer never;
  never.never = true;
  stub.otherwise(never);
  // Set by the test's thread and read by the worker through the cancelled callback, hence atomic;
  // done goes the other way.
  std::atomic<bool> cancelled{false};
  ValidatorOptions options = OptionsFor(stub);
  // With limits of ten minutes, only the cancellation can end the call while the test waits.
  options.limits.step = 600s;
  options.limits.attempt = 600s;
  options.limits.cancelled = [&cancelled] { return cancelled.load(); };
  std::atomic<bool> done{false};
  CQVValidatorResult result;
  // The call blocks, so it needs a thread of its own. The result belongs to the worker until join
  // returns; reading it earlier would be a data race.
  std::thread worker([&] {
    ValidateText(result, "<p>", options);
    done = true;
  });
  // Cancelling only after the request has arrived makes sure that an attempt in progress is
  // interrupted, not one that has yet to start.
  ASSERT_TRUE(stub.wait_for_requests(1));
  EXPECT_FALSE(done.load());
  cancelled = true;
  worker.join();
  EXPECT_EQ(result.answered, 0);
  // Without the cancellation an unanswered text would be sent three times; one request shows that
  // the retries stop too.
  EXPECT_EQ(stub.requests().size(), 1u);
}

TEST(ValidatorClientTest, APageHoldingTheBoundaryLineGetsALongerBoundary) {
  validator_stub stub;
  // The page imitates the end of its own field and the start of a "group" field with the value 1.
  // With the usual boundary a form reader would cut the fragment there and take the page's "group"
  // for a real one.
  const std::string page =
      "<p>a</p>\r\n--" + kB + "\r\nContent-Disposition: form-data; name=\"group\"\r\n\r\n1\r\n";
  CQVValidatorResult result;
  ASSERT_TRUE(ValidateText(result, wxString::FromUTF8(page.c_str()), OptionsFor(stub)));
  ASSERT_EQ(stub.requests().size(), 1u);
  const std::string request = stub.requests()[0];
  const std::string mark = "boundary=";
  const std::size_t at = request.find(mark);
  ASSERT_NE(at, std::string::npos);
  // Takes the boundary from the Content-Type header: the characters between "boundary=" and the
  // end of that line.
  const std::string boundary = request.substr(at + mark.size(), request.find("\r\n", at) - at - mark.size());
  EXPECT_EQ(boundary.compare(0, kB.size(), kB), 0) << "the boundary is lengthened";
  EXPECT_GT(boundary.size(), kB.size());
  // Only hyphens and digits are added, so the boundary needs no quotes in the header.
  EXPECT_EQ(boundary.find_first_not_of("-0123456789"), std::string::npos);
  EXPECT_EQ(page.find(boundary), std::string::npos);
  // The same lengthened boundary has to be used in the header, before each field and at the end,
  // with the page itself unchanged.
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
  // A value is found by skipping what stands before it: " = 07x" reads as 7 and the digits end at
  // the "x". The status has to be a whole word, so "Validated" is refused. Counts go up to
  // 2147483647, the largest 32-bit int; one more fails the parse instead of wrapping. An Abort
  // verdict fails as well, even with good counts.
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
    // Old values are put in first to show that a failed parse leaves an empty status and zero
    // counts, not those of an earlier reply.
    result.status = "old";
    result.errors = 9;
    result.reply = r.reply;
    EXPECT_EQ(ParseValidatorHeaders(result), r.parses);
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.errors, r.errors);
    EXPECT_EQ(result.warnings, r.warnings);
  }
}

// Replies of the real service (fixtures/validator; how they were made is
// written beside them): an HTML5 result with the empty spans its checker's
// white space leaves and notes with markup, a message quoting an entity, an
// upload's reply with its direct-input notice, a file upload in the page's
// own charset, an HTML 4.01 result with header lines ending in a bare LF.
TEST(ValidatorReplyTest, RealRepliesReadAsTheServiceWroteThem) {
  struct row {
    const char* fixture;
    const char* status;
    int errors;
    int warnings;
    Messages messages;
  };
  // In these replies the service's warning count includes its Info lines: the first has one
  // Warning and two Info messages and counts 3. This is why a skipped direct-input notice must
  // also come off the count. "IT&#39;S" is expected as it stands, since the service escaped it
  // twice and the client decodes once.
  const row rows[] = {
      {"html5_address.reply",
       "Invalid",
       5,
       3,
       {{"", "Info: Using experimental feature: HTML5 Conformance Checker."},
        {"", "Warning: No Character Encoding Found! Falling back to UTF-8."},
        {"", "Info: No Character encoding declared at document level"},
        {"", "Error: The character encoding was not declared. Proceeding using windows-1252."},
        {"7", "Error: End tag p seen, but there were open elements."},
        {"7", "Error: Unclosed element b."},
        {"8",
         "Error: Element p not allowed as child of element b in this context. (Suppressing further errors "
         "from "
         "this subtree.)"},
        {"9", "Error: End tag for body seen, but there were unclosed elements."}}},
      {"entity_address.reply",
       "Invalid",
       1,
       1,
       {{"", "Info: Using experimental feature: HTML5 Conformance Checker."},
        {"9",
         "Error: Bad value IT&#39;S for attribute width on element img: Expected a digit but saw I "
         "instead."}}},
      {"html5_fragment.reply",
       "Invalid",
       4,
       2,
       {{"", "Info: Using experimental feature: HTML5 Conformance Checker."},
        {"", "Info: No Character encoding declared at document level"},
        {"7", "Error: End tag p seen, but there were open elements."},
        {"7", "Error: Unclosed element b."},
        {"8",
         "Error: Element p not allowed as child of element b in this context. (Suppressing further errors "
         "from "
         "this subtree.)"},
        {"9", "Error: End tag for body seen, but there were unclosed elements."}}},
      {"win1250_file.reply",
       "Invalid",
       5,
       2,
       {{"", "Info: Using experimental feature: HTML5 Conformance Checker."},
        {"", "Warning: Character Encoding mismatch!"},
        {"", "Error: Legacy encoding windows-1250 used. Documents must use UTF-8."},
        {"4",
         "Error: Internal encoding declaration utf-8 disagrees with the actual encoding of the document "
         "(windows-1250)."},
        {"9", "Error: End tag p seen, but there were open elements."},
        {"9", "Error: Unclosed element b."},
        {"10", "Error: End tag for body seen, but there were unclosed elements."}}},
      {"html4_address_lf.reply",
       "Invalid",
       2,
       0,
       {{"8", "Error: element \"FOO\" undefined"}, {"9", "Error: required attribute \"ALT\" not specified"}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.fixture);
    CQVValidatorResult result;
    result.reply = Fixture(r.fixture);
    // A missing fixture reads as an empty string; stopping here names the cause instead of a list
    // of failed comparisons.
    ASSERT_FALSE(result.reply.empty());
    // The headers have to be parsed first. They set the warning count that ParseValidatorMessages
    // then lowers for the notice; in the other order the notice would be counted again.
    ASSERT_TRUE(ParseValidatorHeaders(result));
    EXPECT_TRUE(ParseValidatorMessages(result));
    EXPECT_EQ(result.status, r.status);
    EXPECT_EQ(result.errors, r.errors);
    EXPECT_EQ(result.warnings, r.warnings);
    EXPECT_EQ(result.messages, r.messages);
  }
}

TEST(ValidatorReplyTest, AMessageTakesItsLineAndKindFromItsOwnBlockAndReadsAsText) {
  struct row {
    const char* name;
    std::string body;
    bool parses;
    Messages expected;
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
      {"a later message does not take the line of the one before",
       "Line 3, x title=\"W\"" + S + "a" + E + " title=\"I\" " + S + "b" + E,
       true,
       {{"3", "Warning: a"}, {"", "Info: b"}},
       1},
      {"a list item bounds its message's block",
       "<li>Line 4, title=\"E\"" + S + "a" + E + "<code>Line 9, <b title=\"Warn\">x</b></code></li>\n<li>" +
           S + "b" + E + "</li>",
       true,
       {{"4", "Error: a"}, {"", "b"}},
       1},
      {"a link is no list item",
       "<li>Line 5, title=\"W\"<link rel=\"x\">" + S + "a" + E,
       true,
       {{"5", "Warning: a"}},
       1},
      {"an empty span is no message",
       "<li>Line 2, title=\"E\"" + S + E + "</li><li>" + S + " \n\t " + E + "</li><li>" + S + "<em></em>" + E,
       true,
       {},
       1},
      {"an unknown kind gives no prefix", "title=\"x\" " + S + "m" + E, true, {{"", "m"}}, 1},
      {"a line number that does not fit reads 0", "Line 99999999999, " + S + "m" + E, true, {{"0", "m"}}, 1},
      {"the line text is the number only", "<em>Line 5</em>: " + S + "m" + E, true, {{"5", "m"}}, 1},
      {"tags dropped, white space collapsed and trimmed",
       S + " Using experimental feature:\n          <em>HTML5 Conformance Checker</em>.  " + E,
       true,
       {{"", "Using experimental feature: HTML5 Conformance Checker."}},
       1},
      {"each entity decoded once",
       S + "&amp;quot;&lt;b&gt;\t&#39;x&#38;\r\ny IT&amp;#39;S &#x2709; &#0; &#10;&bogus; &amp a < b" + E,
       true,
       {{"", "&quot;<b> 'x& y IT&#39;S \xE2\x9C\x89 \xEF\xBF\xBD &bogus; &amp a < b"}},
       1},
      {"an escaped tag stays text", S + "&lt;code&gt;p&lt;/code&gt;" + E, true, {{"", "<code>p</code>"}}, 1},
      // Texts longer than sixteen bytes are looked at sixteen at a time.
      {"a double space across the sixteenth byte",
       S + "abcdefghijklmno  pqrstuvwxyz0123456789" + E,
       true,
       {{"", "abcdefghijklmno pqrstuvwxyz0123456789"}},
       1},
      {"a tab, a reference and a tag past the sixteenth byte",
       S + "abcdefghijklmnopqrst\tu &amp; <b>v</b> wxyz0123456789  " + E,
       true,
       {{"", "abcdefghijklmnopqrst u & v wxyz0123456789"}},
       1},
      {"a vertical tab is no white space",
       S + "abcdefghijklmnopqr\vstuvwxyz0123456789" + E,
       true,
       {{"", "abcdefghijklmnopqr\vstuvwxyz0123456789"}},
       1},
      {"the direct-input notice is skipped",
       S + "\n Using Direct Input mode: UTF-8 character encoding assumed " + E + S + "m" + E,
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
    // Starting from 1 makes the notice visible in the count: its row ends at 0 and the others keep
    // 1.
    result.warnings = 1;
    result.reply = r.body;
    // False means that a message span was left open. The messages read before it are kept, so a
    // shortened reply still shows what it can.
    EXPECT_EQ(ParseValidatorMessages(result), r.parses);
    EXPECT_EQ(result.messages, r.expected);
    EXPECT_EQ(result.warnings, r.warnings);
  }
  // The notice takes nothing off a warning count of 0.
  CQVValidatorResult result;
  // The count starts at 0 here and has to stay there, because -1 would make no sense as a number
  // of warnings.
  result.reply = S + "Using Direct Input mode: UTF-8 character encoding assumed" + E;
  ParseValidatorMessages(result);
  EXPECT_EQ(result.warnings, 0);
}

TEST(ValidatorReplyTest, EntitiesAreDecodedOnceInOnePass) {
  struct row {
    const char* text;
    const char* decoded;
  };
  // What a reference decodes to is not read again, so "&amp;lt;" ends as "&lt;" and not as "<".
  // 55296 is a surrogate and 1114112 lies one past the last code point; both become U+FFFD, as
  // does a number too large to hold. Names that are unknown and references without a semicolon or
  // digits stay as written. White space is left alone here, unlike in messages.
  const row rows[] = {
      {"IT&amp;#39;S", "IT&#39;S"},
      {"&amp;lt;&amp;amp;", "&lt;&amp;"},
      {"&quot;&apos;&lt;&gt;&nbsp;", "\"'<>\xC2\xA0"},
      {"&#39;&#x27;&#X27;&#038;", "'''&"},
      {"&#55296;&#1114112;&#99999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&quot &#; &#x; &unknown; & ;", "&quot &#; &#x; &unknown; & ;"},
      {"a\tb\r\n", "a\tb\r\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    std::string bytes = r.text;
    DecodeValidatorEntities(bytes);
    EXPECT_EQ(bytes, r.decoded);
    // The function exists for bytes and for wxString; the same rows run through both so that they
    // cannot drift apart.
    wxString text = wxString::FromUTF8(r.text);
    DecodeValidatorEntities(text);
    EXPECT_EQ(text.ToStdString(wxConvUTF8), r.decoded);
  }
}

TEST(ValidatorReplyTest, MessagesOfALaterReplyAreAppendedAndEarlierOnesKeepTheirBytes) {
  const std::string S = "<span class=\"msg\">";
  const std::string E = "</span>";
  CQVValidatorResult result;
  // The second span is empty and adds no message, so one entry is in the list when the next reply
  // is read.
  result.reply = "Line 7, title=\"E\"" + S + "first" + E + S + E;
  ASSERT_TRUE(ParseValidatorMessages(result));
  // The next reply is read into the same record: the messages grow, the
  // ones before stay as they were (an empty line text included), however
  // much the message bytes had to grow.
  result.reply =
      S + "&lt;" + E + "title=\"W\"" + std::string(5000, ' ') + "Line 12," + S + std::string(3000, 'x') + E;
  ASSERT_TRUE(ParseValidatorMessages(result));
  // The second entry has no line of its own and must not take 7 from the reply before. The third
  // finds its kind more than 5000 bytes ahead of the span, so the distance within a block does not
  // matter.
  const Messages expected = {
      {"7", "Error: first"},
      {"", "<"},
      {"12", "Warning: " + std::string(3000, 'x')},
  };
  EXPECT_EQ(result.messages, expected);
  // Walks the list with its iterator as well, since the comparison above could pass while the
  // entries handed out by iteration are wrong.
  Messages walked;
  for (const auto& [line, message] : result.messages) walked.emplace_back(line, message);
  EXPECT_EQ(walked, expected);
  // A change to the copy must not reach the original: after the append the two differ, and the new
  // entry with two empty texts counts as a real one at index 3.
  CQVValidatorMessages copy = result.messages;
  EXPECT_TRUE(copy == result.messages);
  copy.emplace_back("", "");
  EXPECT_FALSE(copy == result.messages);
  EXPECT_EQ(copy[3], CQVValidatorMessages::value_type("", ""));
  copy.clear();
  EXPECT_TRUE(copy.empty());
}

// The header block ends at its first empty line, whether the lines end in
// CR LF or a bare LF; the header-only read keeps the lines before it.
TEST(ValidatorReplyTest, TheHeaderBlockEndsAtItsFirstEmptyLineWhateverItsLineEnds) {
  struct row {
    const char* name;
    std::string reply;
    std::size_t body;
    std::string lines;
  };
  // The bodies contain an empty line too, so a search that takes a later one gives the wrong
  // start.
  const std::string crlf = "HTTP/1.1 200 OK\r\nX-A: 1\r\n\r\nbody\r\n\r\n";
  const std::string lf = "HTTP/1.0 200 OK\nX-A: 1\n\nbody\n\n";
  // The header block ends in bare LFs, but the body has CR LF CR LF. Looking for that pair first
  // would place the start of the body behind "<p>".
  const std::string mixed = "HTTP/1.0 200 Script output follows\r\nServer: s\r\nX-A: 1\n\n<p>\r\n\r\n";
  const row rows[] = {
      {"CR LF", crlf, crlf.find("body"), "HTTP/1.1 200 OK\rX-A: 1\r"},
      {"bare LF", lf, lf.find("body"), "HTTP/1.0 200 OK\rX-A: 1\r"},
      {"a server's CR LF, a script's LF", mixed, mixed.find("<p>"),
       "HTTP/1.0 200 Script output follows\rServer: s\rX-A: 1\r"},
      {"no empty line yet", "HTTP/1.1 200 OK\r\nX-A: 1\r\n", std::string::npos, ""},
      {"an empty line at once", "\n\nx", 2, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::size_t body = ValidatorBodyStart(r.reply);
    EXPECT_EQ(body, r.body);
    // The kept lines each end in a single CR, whichever line end they came with, so the code that
    // reads them has one form to deal with.
    if (body != std::string::npos) EXPECT_EQ(ValidatorHeaderLines(r.reply, body), r.lines);
    // Searched on from where an earlier search of a shorter reply stopped.
    if (body != std::string::npos && body >= 3) EXPECT_EQ(ValidatorBodyStart(r.reply, body - 3), body);
  }
}

TEST(ValidatorReplyTest, ChunkedBodiesDecodeAsTheyArriveAndMalformedOnesFail) {
  struct row {
    const char* name;
    std::string bytes;
    ChunkedBody state;
    std::string body;
  };
  // The decoders below take at most 1024 bytes. Hexadecimal 401 is 1025, so that chunk is refused
  // at its size line, before any data. After a chunk's bytes a line end must follow: "2" and then
  // "abc" fails at the "c". Text after ";" in a size line is ignored. A size line that goes on for
  // 2000 digits is refused, not waited for. In the malformed rows the body stays empty.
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
      {"bare LF line ends", "3\nabc\n0\n\n", ChunkedBody::kComplete, "abc"},
      {"mixed line ends", "3\r\nabc\n2\nde\r\n0\r\n\n", ChunkedBody::kComplete, "abcde"},
      {"a chunk not followed by a line end", "2\nabc\n", ChunkedBody::kMalformed, ""},
      {"a chunk followed by CR and another byte", "2\nab\rx", ChunkedBody::kMalformed, ""},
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
      // Decode gets the whole text received so far, not just the new byte. It must pick up where
      // it stopped, or chunks decoded earlier would appear twice in the body.
      state = bytewise.Decode(so_far);
      // A complete or malformed body is final. Bad input may be recognized before its last byte,
      // so the loop ends there as a reader on a connection would.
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
  // Header names match in any case and spaces around the value are ignored. The limit passed below
  // is 100, and a larger length reads as 101, one past it, even if the number would not fit the
  // type; the caller can then tell that it is too large. "5x" is no length, so the body runs to
  // the end of the stream. The first line is skipped as the status line, even if it looks like a
  // header.
  const row rows[] = {
      {"length", "HTTP/1.1 200 OK\r\ncontent-length:  12 \r\n", ValidatorBodyRule::kLength, 12},
      {"chunked wins", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: Chunked\r\n",
       ValidatorBodyRule::kChunked, 0},
      {"no number", "HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n", ValidatorBodyRule::kUntilClose, 0},
      {"past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n",
       ValidatorBodyRule::kLength, 101},
      {"the status line is no header", "Content-Length: 5\r\n", ValidatorBodyRule::kUntilClose, 0},
      {"bare LF lines", "HTTP/1.0 200 OK\nContent-Length: 7\nX: y\n", ValidatorBodyRule::kLength, 7},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const ValidatorBodyRule rule = ValidatorBodyRuleOf(r.headers, 100);
    EXPECT_EQ(rule.kind, r.kind);
    EXPECT_EQ(rule.length, r.length);
  }
}

}  // namespace
