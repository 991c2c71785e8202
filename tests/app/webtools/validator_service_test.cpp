// The validator against a real markup validation service, where one is
// here (README: "Your own validation service"): the fixture pages
// (fixtures/validator) are validated by address and by upload, and the
// program's verdict, counts and messages are compared with the service's
// own reply to the same page, which the test asks for itself and reads on
// its own; the replies kept as fixtures are compared with the service's
// replies of today.
//
// Where the service is:
//  - QV_VALIDATOR_SERVICE names a running service (its address as Options
//    takes it, "http://127.0.0.1:8890/w3c-validator"); it must be allowed to
//    fetch pages of 127.0.0.1 ("Allow Private IPs = yes");
//  - else, where the Debian package w3c-markup-validator is installed and
//    QV_VNU_JAR names the HTML5 checker's vnu.jar (npm package vnu-jar),
//    the test starts the checker with java and the service's check script
//    under python3's CGI server (which passes the script's bare-LF header
//    lines through), with a configuration of its own, and ends both;
//  - elsewhere (CI) every test is skipped and says why.
// The checker takes about 20 s to start and each check about a second, more
// on a busy machine.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio.hpp>

#include "app/webtools/validator_client.h"
#include "app/webtools/validator_reply.h"
#include "app/webtools/validator_request.h"
#include "charset/unicode_library.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validator_stub.h"

namespace {

using namespace std::chrono_literals;
using qv_test::validator_stub;
using Messages = std::vector<std::pair<std::string, std::string>>;

const char kCheckScript[] = "/usr/lib/cgi-bin/w3c-markup-validator/check";
const char kServiceConfig[] = "/etc/w3c/validator.conf";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Fixture(const std::string& name) {
  return ReadFile(std::string(QV_TEST_SOURCE_DIR) + "/app/webtools/fixtures/validator/" + name);
}

// The program of that name on the PATH; empty when none.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

unsigned short FreePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

// One HTTP exchange of the test's own: the request's bytes sent (asking
// the server to close the connection after its reply), the reply read to
// the end of the stream.
std::string Exchange(unsigned short port, std::string request) {
  const std::string keepAlive = "Connection: keep-alive\r\n";
  const std::size_t at = request.find(keepAlive);
  if (at != std::string::npos && at < request.find("\r\n\r\n"))
    request.replace(at, keepAlive.size(), "Connection: close\r\n");
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}, error);
  if (error) return std::string();
  boost::asio::write(socket, boost::asio::buffer(request), error);
  std::string reply;
  char block[8192];
  while (!error) {
    const std::size_t got = socket.read_some(boost::asio::buffer(block), error);
    reply.append(block, got);
  }
  return reply;
}

// The service's own answer, read from its reply the plain way, without the
// program's readers: the verdict headers, and per list item with a message
// span that is not empty its line ("Line N" before the span), its kind (the
// title before it) and its text (tags dropped, references decoded, white
// space collapsed); the direct-input notice takes one warning off.
struct Answer {
  std::string status;
  int errors = -1;
  int warnings = -1;
  Messages messages;
};

std::string Decoded(const std::string& text) {
  static const std::regex reference("&(#[0-9]+|#[xX][0-9a-fA-F]+|quot|amp|lt|gt|apos|nbsp);");
  std::string out;
  auto last = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    const std::string name = (*it)[1];
    unsigned long code = 0;
    if (name == "quot")
      code = '"';
    else if (name == "amp")
      code = '&';
    else if (name == "lt")
      code = '<';
    else if (name == "gt")
      code = '>';
    else if (name == "apos")
      code = '\'';
    else if (name == "nbsp")
      code = 0xA0;
    else if (name[1] == 'x' || name[1] == 'X')
      code = std::stoul(name.substr(2), nullptr, 16);
    else
      code = std::stoul(name.substr(1));
    wxString character;
    character << wxUniChar(static_cast<wxUint32>(code));
    out += character.ToStdString(wxConvUTF8);
    last = (*it)[0].second;
  }
  out.append(last, text.cend());
  return out;
}

Answer ServiceAnswer(const std::string& reply) {
  Answer answer;
  std::smatch match;
  if (std::regex_search(reply, match, std::regex("X-W3C-Validator-Status: (\\w+)"))) answer.status = match[1];
  if (std::regex_search(reply, match, std::regex("X-W3C-Validator-Errors: (\\d+)")))
    answer.errors = std::stoi(match[1]);
  if (std::regex_search(reply, match, std::regex("X-W3C-Validator-Warnings: (\\d+)")))
    answer.warnings = std::stoi(match[1]);
  static const std::regex item("<li[ >]");
  std::vector<std::size_t> starts;
  for (std::sregex_iterator it(reply.begin(), reply.end(), item), end; it != end; ++it)
    starts.push_back(static_cast<std::size_t>(it->position()));
  starts.push_back(reply.size());
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    const std::string block = reply.substr(starts[i], starts[i + 1] - starts[i]);
    static const std::regex span("<span class=\"msg\">([\\s\\S]*?)</span>");
    if (!std::regex_search(block, match, span)) continue;
    const std::string before = block.substr(0, static_cast<std::size_t>(match.position()));
    std::string text = std::regex_replace(std::string(match[1]), std::regex("<[^>]*>"), "");
    text = std::regex_replace(Decoded(text), std::regex("[ \\t\\r\\n\\f]+"), " ");
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    if (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) continue;
    if (text == "Using Direct Input mode: UTF-8 character encoding assumed") {
      --answer.warnings;
      continue;
    }
    static const std::regex lineMark("Line (\\d+)");
    static const std::regex titleMark("title=\"(.)");
    std::string line;
    for (auto it = std::sregex_iterator(before.begin(), before.end(), lineMark); it != std::sregex_iterator();
         ++it)
      line = (*it)[1];
    std::string kind;
    for (auto it = std::sregex_iterator(before.begin(), before.end(), titleMark);
         it != std::sregex_iterator(); ++it)
      kind = (*it)[1];
    const std::string prefix = kind == "E"   ? "Error: "
                               : kind == "W" ? "Warning: "
                               : kind == "I" ? "Info: "
                                             : "";
    answer.messages.emplace_back(line, prefix + text);
  }
  return answer;
}

Answer ProgramAnswer(const CQVValidatorResult& result) {
  Answer answer;
  answer.status = result.status.ToStdString();
  answer.errors = result.errors;
  answer.warnings = result.warnings;
  for (const auto& [line, text] : result.messages) answer.messages.emplace_back(line, text);
  return answer;
}

void ExpectSame(const Answer& program, const Answer& service) {
  EXPECT_EQ(program.status, service.status);
  EXPECT_EQ(program.errors, service.errors);
  EXPECT_EQ(program.warnings, service.warnings);
  EXPECT_EQ(program.messages, service.messages);
}

// The service and the checker, started by the test or found running.
class RealService {
 public:
  // Empty when the service is there; else why not.
  std::string Start() {
    if (const char* running = std::getenv("QV_VALIDATOR_SERVICE")) {
      address_ = running;
      return ParseValidatorAddress(address_, service_)
                 ? std::string()
                 : "QV_VALIDATOR_SERVICE does not read as a service's address: " + address_;
    }
    const char* jar = std::getenv("QV_VNU_JAR");
    if (::access(kCheckScript, X_OK) != 0 || ::access(kServiceConfig, R_OK) != 0 || jar == nullptr)
      return "no validation service here: set QV_VALIDATOR_SERVICE to the address of a running one, or "
             "install "
             "the Debian package w3c-markup-validator and set QV_VNU_JAR to the HTML5 checker's vnu.jar (npm "
             "package vnu-jar) (README: Your own validation service)";
    if (::access(jar, R_OK) != 0) return std::string("QV_VNU_JAR names no readable file: ") + jar;
    const std::string java = OnPath("java");
    const std::string python = OnPath("python3");
    if (java.empty() || python.empty()) return "java and python3 are needed to run the service";

    log_ = ::open(dir_.file("service.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const unsigned short checkerPort = FreePort();
    checker_ = std::make_unique<qv_test::child_process>(
        java, std::vector<std::string>{"-cp", jar, "nu.validator.servlet.Main", std::to_string(checkerPort)},
        std::vector<std::pair<int, int>>{{log_, 1}, {log_, 2}});
    // The service's own configuration with the checker's address, pages of
    // 127.0.0.1 allowed, and its included files where the package put them.
    std::string config = ReadFile(kServiceConfig);
    config = std::regex_replace(config, std::regex("\\n\\s*#?\\s*HTML5\\s*=[^\\n]*"), "\n");
    config =
        std::regex_replace(config, std::regex("<External>"),
                           "<External>\n  HTML5 = http://127.0.0.1:" + std::to_string(checkerPort) + "/");
    config = std::regex_replace(config, std::regex("Allow Private IPs = no"), "Allow Private IPs = yes");
    config = std::regex_replace(config, std::regex("Include ([^/\\s][^\\s]*)"), "Include /etc/w3c/$1");
    std::ofstream(dir_.file("validator.conf"), std::ios::binary) << config;
    // The CGI server runs the script as nobody when it runs as root: the
    // folder and the configuration must be readable by all.
    ::chmod(dir_.path().c_str(), 0755);
    ::chmod(dir_.file("validator.conf").c_str(), 0644);
    ::mkdir(dir_.file("cgi-bin").c_str(), 0755);
    if (::symlink(kCheckScript, dir_.file("cgi-bin/check").c_str()) != 0)
      return "the check script cannot be linked";
    ::setenv("W3C_VALIDATOR_CFG", dir_.file("validator.conf").c_str(), 1);
    const unsigned short port = FreePort();
    server_ = std::make_unique<qv_test::child_process>(
        python,
        std::vector<std::string>{"-m", "http.server", "--cgi", "--bind", "127.0.0.1", "--directory",
                                 dir_.path().string(), std::to_string(port)},
        std::vector<std::pair<int, int>>{{log_, 1}, {log_, 2}});
    address_ = "http://127.0.0.1:" + std::to_string(port) + "/cgi-bin";
    ParseValidatorAddress(address_, service_);
    // The checker answers (anything) once it has started.
    const std::string probe = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (!qv_test::eventually([&] { return Exchange(checkerPort, probe).rfind("HTTP/", 0) == 0; },
                             std::chrono::milliseconds(240000)))
      return "the HTML5 checker did not start within 4 minutes; its log:\n" +
             ReadFile(dir_.file("service.log"));
    if (!qv_test::eventually([&] { return !Exchange(port, probe).empty(); },
                             std::chrono::milliseconds(60000)))
      return "the CGI server did not start";
    return std::string();
  }

  void Stop() {
    server_.reset();
    checker_.reset();
    if (log_ >= 0) ::close(log_);
    log_ = -1;
  }

  const std::string& address() const { return address_; }
  const ValidatorService& service() const { return service_; }

 private:
  qv_test::temp_dir dir_;
  int log_ = -1;
  std::unique_ptr<qv_test::child_process> checker_;
  std::unique_ptr<qv_test::child_process> server_;
  std::string address_;
  ValidatorService service_;
};

class ValidatorServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tools::unicodeLibInitialize();
    service_ = new RealService;
    why_not_ = service_->Start();
  }
  static void TearDownTestSuite() {
    service_->Stop();
    delete service_;
    service_ = nullptr;
  }

  void SetUp() override {
    if (!why_not_.empty()) GTEST_SKIP() << why_not_;
  }

  ValidatorOptions Options() const {
    ValidatorOptions options;
    options.address = service_->address();
    options.limits.step = 120s;
    options.limits.attempt = 180s;
    return options;
  }

  // The service's own reply to the page at url by address.
  std::string OwnReplyByAddress(const std::string& url) const {
    return Exchange(static_cast<unsigned short>(std::stoi(service_->service().port)),
                    BuildValidatorGetRequest(wxString::FromUTF8(url.c_str()), service_->service()));
  }

  static RealService* service_;
  static std::string why_not_;
};

RealService* ValidatorServiceTest::service_ = nullptr;
std::string ValidatorServiceTest::why_not_;

struct Page {
  const char* fixture;
  const char* contentType;
};

const Page kPages[] = {
    {"html5.html", "text/html"},
    {"entity.html", "text/html"},
    {"win1250.html", "text/html; charset=windows-1250"},
    {"html4.html", "text/html"},
};

// Each page by address (the service fetches it) and uploaded as the file
// it is, on the Validator tab's road and the status bar's: the same verdict,
// counts and messages as the service's own reply by address.
TEST_F(ValidatorServiceTest, EachPageByAddressAndByUploadGetsTheServicesOwnAnswer) {
  validator_stub pages;
  for (const Page& page : kPages)
    pages.serve_page(std::string("/") + page.fixture, Fixture(page.fixture), page.contentType);
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.fixture);
    const std::string url = pages.address(std::string("/") + page.fixture);
    const Answer own = ServiceAnswer(OwnReplyByAddress(url));
    ASSERT_TRUE(own.status == "Valid" || own.status == "Invalid") << own.status;

    CQVValidatorResult byAddress;
    ASSERT_TRUE(
        ExchangeWithValidator(BuildValidatorGetRequest(wxString::FromUTF8(url.c_str()), service_->service()),
                              byAddress, ValidatorRead::kMessages, service_->service(), Options().limits));
    ExpectSame(ProgramAnswer(byAddress), own);

    // A page of 127.0.0.1 is uploaded first: its own bytes, as a file.
    CQVValidatorResult uploaded;
    std::string bytes;
    ASSERT_TRUE(ValidateUrl(wxString::FromUTF8(url.c_str()), uploaded, bytes, Options()));
    EXPECT_EQ(bytes, Fixture(page.fixture));
    ExpectSame(ProgramAnswer(uploaded), own);

    CQVValidatorResult summary;
    ASSERT_TRUE(ValidateUrlSummary(wxString::FromUTF8(url.c_str()), summary, Options()));
    EXPECT_EQ(summary.status.ToStdString(), own.status);
    EXPECT_EQ(summary.errors, own.errors);
    EXPECT_EQ(summary.warnings, own.warnings);
  }
}

// An edited fragment (the Validator tab's Re-start) goes as the service's
// direct input: the program's answer is the service's own, its notice not
// counted, on both the full road and the summary's counts.
TEST_F(ValidatorServiceTest, AFragmentGetsTheServicesOwnAnswerWithoutItsNotice) {
  const std::string page = Fixture("html5.html");
  const std::string own = Exchange(static_cast<unsigned short>(std::stoi(service_->service().port)),
                                   BuildValidatorPostRequest(page, service_->service()));
  const Answer expected = ServiceAnswer(own);
  ASSERT_NE(own.find("Using Direct Input mode"), std::string::npos) << "the service's notice is there";
  CQVValidatorResult result;
  ASSERT_TRUE(ValidateText(result, wxString::FromUTF8(page.c_str()), Options()));
  ExpectSame(ProgramAnswer(result), expected);
  CQVValidatorResult counted;
  ASSERT_TRUE(ExchangeWithValidator(BuildValidatorPostRequest(page, service_->service()), counted,
                                    ValidatorRead::kCounts, service_->service(), Options().limits));
  EXPECT_EQ(counted.errors, expected.errors);
  EXPECT_EQ(counted.warnings, expected.warnings);
}

// The replies kept as fixtures say what the service says today: each reads
// as the service's reply to the same request does now.
TEST_F(ValidatorServiceTest, TheFixtureRepliesAreTheServicesReplies) {
  validator_stub pages;
  for (const Page& page : kPages)
    pages.serve_page(std::string("/") + page.fixture, Fixture(page.fixture), page.contentType);
  struct Kept {
    const char* reply;
    std::string request;
  };
  const ValidatorService& service = service_->service();
  const Kept kept[] = {
      {"html5_address.reply",
       BuildValidatorGetRequest(wxString::FromUTF8(pages.address("/html5.html").c_str()), service)},
      {"entity_address.reply",
       BuildValidatorGetRequest(wxString::FromUTF8(pages.address("/entity.html").c_str()), service)},
      {"html4_address_lf.reply",
       BuildValidatorGetRequest(wxString::FromUTF8(pages.address("/html4.html").c_str()), service)},
      {"html5_fragment.reply", BuildValidatorPostRequest(Fixture("html5.html"), service)},
      {"win1250_file.reply", BuildValidatorFileRequest(Fixture("win1250.html"), "win1250.html",
                                                       "text/html; charset=windows-1250", service)},
  };
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.reply);
    CQVValidatorResult now;
    now.reply = Exchange(static_cast<unsigned short>(std::stoi(service.port)), k.request);
    ASSERT_TRUE(ParseValidatorHeaders(now)) << now.reply.substr(0, 600);
    ParseValidatorMessages(now);
    CQVValidatorResult then;
    then.reply = Fixture(k.reply);
    ASSERT_TRUE(ParseValidatorHeaders(then));
    ParseValidatorMessages(then);
    ExpectSame(ProgramAnswer(now), ProgramAnswer(then));
  }
}

}  // namespace
