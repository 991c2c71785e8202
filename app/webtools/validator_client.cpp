/*
 * Sends a page or a piece of HTML to a markup validation service over a TCP connection and turns
 * the reply into a verdict, counts and messages. The public functions fill a Call, and RunRoad
 * takes it through a list of steps, reading the page and asking by upload or by address, until one
 * is answered. Asking goes through Attempts, which repeats ExchangeWithValidator, and that opens a
 * new Link for each attempt to connect, write and read under time limits. ValidateText has no page
 * to fetch, so it calls Attempts directly. The result carries the answer, or the reason of the
 * last failure.
 */
#include "app/webtools/validator_client.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include <boost/asio.hpp>

#include "app/utl/charset_helpers.h"
#include "app/utl/url_helpers.h"
#include "app/webtools/validator_reply.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

// How often a waiting step looks at its deadlines and the cancel flag.
constexpr std::chrono::milliseconds kSlice{50};
constexpr std::size_t kReadBlock = 1024;

// One attempt's network context. Each step is started asynchronously and
// run in slices until it completes, its step time or the attempt's time has
// passed, or the call is cancelled; then the socket is closed, which ends
// the operation, and the step fails.
class Link {
 public:
  // The attempt's time starts here, so connecting, writing and reading all draw on it. Only a
  // reference to limits is kept: the caller's object must outlive the Link.
  explicit Link(const ValidatorLimits& limits)
      : limits_(limits), socket_(io_), resolver_(io_), attemptEnd_(Clock::now() + limits.attempt) {}
  ~Link() {
    error_code ignored;
    socket_.close(ignored);
  }

  tcp::socket& socket() { return socket_; }
  tcp::resolver& resolver() { return resolver_; }

  // Runs the started step; false (the step abandoned) when a limit passed.
  bool Run(const bool& done) {
    // The earlier of the two ends counts. With the default limits of 15 s and 30 s, a step that
    // starts 20 s into the attempt has 10 s left, not 15.
    const Clock::time_point stepEnd = std::min(Clock::now() + limits_.step, attemptEnd_);
    // An io_context that ran out of work in the step before stays stopped, and run_for would
    // return at once without running this step's handler.
    io_.restart();
    while (!done) {
      const Clock::time_point now = Clock::now();
      if (now >= stepEnd || (limits_.cancelled && limits_.cancelled())) {
        Abandon();
        return false;
      }
      // A slice is never longer than kSlice, so the cancel flag is seen soon even while the
      // network is silent, and never reaches past the step's end.
      io_.run_for(std::min<Clock::duration>(kSlice, stepEnd - now));
      if (io_.stopped() && !done) io_.restart();
    }
    return true;
  }

 private:
  // The handlers write to local variables of the function that started the step. Cancelling and
  // closing makes pending operations complete with an error, and run() then lets those handlers
  // finish before Run returns and the variables go out of scope.
  void Abandon() {
    error_code ignored;
    resolver_.cancel();
    socket_.close(ignored);
    io_.restart();
    io_.run();
  }

  const ValidatorLimits& limits_;
  // Declared before the socket and the resolver, which are built on it and must be destroyed
  // before it.
  asio::io_context io_;
  tcp::socket socket_;
  tcp::resolver resolver_;
  Clock::time_point attemptEnd_;
};

bool Cancelled(const ValidatorLimits& limits) {
  return limits.cancelled && limits.cancelled();
}

bool Connect(Link& link, const ValidatorService& service) {
  bool done = false;
  error_code error = asio::error::host_not_found;
  std::vector<tcp::endpoint> endpoints;
  // An address literal needs no look-up.
  error_code notLiteral;
  const asio::ip::address literal = asio::ip::make_address(service.host, notLiteral);
  if (!notLiteral) {
    // The literal path has no resolver to read the port text, so it is converted here. std::stoi
    // throws on text that is no number, which ExchangeWithValidator catches and reports as
    // kNotAService.
    endpoints.emplace_back(literal, static_cast<unsigned short>(std::stoi(service.port)));
  } else {
    link.resolver().async_resolve(service.host, service.port,
                                  [&](const error_code& result, const tcp::resolver::results_type& found) {
                                    error = result;
                                    for (const auto& entry : found) endpoints.push_back(entry.endpoint());
                                    done = true;
                                  });
    if (!link.Run(done) || error) return false;
  }
  // The next endpoint while the last one failed.
  error = asio::error::host_not_found;
  // Only a connection error leads on to the next endpoint; a passed limit or a cancel ends the
  // whole attempt. An empty list falls through to false.
  for (const tcp::endpoint& endpoint : endpoints) {
    error_code ignored;
    // async_connect opens a closed socket for the protocol of its endpoint. A socket left open by
    // a failed IPv4 endpoint would not suit an IPv6 one.
    link.socket().close(ignored);
    done = false;
    link.socket().async_connect(endpoint, [&](const error_code& result) {
      error = result;
      done = true;
    });
    if (!link.Run(done)) return false;
    if (!error) return true;
  }
  return false;
}

bool Write(Link& link, const std::string& request) {
  bool done = false;
  error_code error;
  // asio::buffer only points into request, which therefore has to stay alive and unchanged until
  // Run returns. async_write completes when all bytes are sent or an error ends it.
  asio::async_write(link.socket(), asio::buffer(request), [&](const error_code& result, std::size_t) {
    error = result;
    done = true;
  });
  return link.Run(done) && !error;
}

// Appends one block to data; eof set at the end of the stream. False on an
// error or a limit.
bool ReadBlock(Link& link, std::string& data, bool& eof) {
  char block[kReadBlock];
  bool done = false;
  error_code error;
  std::size_t received = 0;
  link.socket().async_read_some(asio::buffer(block), [&](const error_code& result, std::size_t length) {
    error = result;
    received = length;
    done = true;
  });
  if (!link.Run(done)) return false;
  data.append(block, received);
  // The end of the stream is no failure here: ReadReply decides whether the reply may end at this
  // point.
  if (error == asio::error::eof) {
    eof = true;
    return true;
  }
  return !error;
}

// How reading ended. ExchangeWithValidator reports kNoAnswer under the same name and kBroken, a
// reply too large or malformed, as kNotAService.
enum class ReadOutcome { kRead, kNoAnswer, kBroken };

// Reads the reply into result.reply: the header lines (kHeaders), or every
// byte with a chunked body decoded.
ReadOutcome ReadReply(Link& link, CQVValidatorResult& result, ValidatorRead read,
                      const ValidatorLimits& limits) {
  std::string data;
  std::size_t bodyStart = std::string::npos;
  std::size_t searched = 0;
  bool eof = false;
  ValidatorBodyRule rule;
  std::unique_ptr<ChunkedBodyDecoder> chunks;
  // The chunked body so far: data behind the header block, copied as it
  // arrives.
  std::string body;
  for (;;) {
    if (bodyStart == std::string::npos) {
      // With 1000 bytes searched, the next search starts at 998: a line feed there, a CR at 999
      // and a line feed arriving at 1000 give a body start of 1001.
      bodyStart = ValidatorBodyStart(data, searched);
      // The blank line may have begun in the last two bytes searched.
      searched = data.size() < 2 ? 0 : data.size() - 2;
      if (bodyStart != std::string::npos) {
        // The verdict and counts are in the header lines, so the rest of the reply is left unread
        // and the connection closes with the Link.
        if (read == ValidatorRead::kHeaders) {
          result.reply = ValidatorHeaderLines(data, bodyStart);
          return ReadOutcome::kRead;
        }
        rule = ValidatorBodyRuleOf(data.substr(0, bodyStart), limits.max_reply);
        if (rule.kind == ValidatorBodyRule::kChunked)
          chunks = std::make_unique<ChunkedBodyDecoder>(limits.max_reply);
      }
    }
    if (bodyStart != std::string::npos) {
      if (rule.kind == ValidatorBodyRule::kLength && data.size() - bodyStart >= rule.length) {
        // ValidatorBodyRuleOf turns any larger Content-Length into max_reply + 1, so this
        // comparison recognises it whatever number was announced.
        if (rule.length > limits.max_reply) return ReadOutcome::kBroken;
        // Bytes received behind the announced length are cut off.
        result.reply = data.substr(0, bodyStart + rule.length);
        return ReadOutcome::kRead;
      }
      if (chunks) {
        // Copies only what is new: with bodyStart at 200 and 800 bytes already in body, copying
        // resumes at data[1000]. The decoder remembers its position in body, so body may only grow
        // at its end.
        body.append(data, bodyStart + body.size(), std::string::npos);
        const ChunkedBody state = chunks->Decode(body);
        if (state == ChunkedBody::kMalformed) return ReadOutcome::kBroken;
        if (state == ChunkedBody::kComplete) {
          result.reply = data.substr(0, bodyStart) + chunks->body();
          return ReadOutcome::kRead;
        }
      }
    }
    if (eof) {
      // The end of the stream ends only a reply without an announced end.
      if (bodyStart == std::string::npos || rule.kind != ValidatorBodyRule::kUntilClose)
        return ReadOutcome::kNoAnswer;
      result.reply = data;
      return ReadOutcome::kRead;
    }
    // Counts everything received, header lines and chunk sizes included. Since it is tested before
    // each read, data exceeds max_reply by at most one block.
    if (data.size() > limits.max_reply) return ReadOutcome::kBroken;
    if (!ReadBlock(link, data, eof)) return ReadOutcome::kNoAnswer;
  }
}

// A cancel takes precedence over the given reason, since cancelling makes the running step fail as
// if the network had. Returns false so that callers can return it directly.
bool Fail(CQVValidatorResult& result, ValidatorFailure failure, const ValidatorLimits& limits) {
  result.failure = Cancelled(limits) ? ValidatorFailure::kCancelled : failure;
  return false;
}

}  // namespace

bool ExchangeWithValidator(const std::string& request, CQVValidatorResult& result, ValidatorRead read,
                           const ValidatorService& service, const ValidatorLimits& limits) {
  try {
    Link link(limits);
    if (!Connect(link, service)) return Fail(result, ValidatorFailure::kUnreachable, limits);
    if (!Write(link, request)) return Fail(result, ValidatorFailure::kNoAnswer, limits);
    result.reply.clear();
    switch (ReadReply(link, result, read, limits)) {
      case ReadOutcome::kRead:
        break;
      case ReadOutcome::kNoAnswer:
        return Fail(result, ValidatorFailure::kNoAnswer, limits);
      case ReadOutcome::kBroken:
        return Fail(result, ValidatorFailure::kNotAService, limits);
    }
    if (!ParseValidatorHeaders(result)) {
      // A verdict other than valid or invalid (the service's abort) is the
      // service's answer that it could not check the page.
      const bool aborted = result.reply.find("X-W3C-Validator-Status") != std::string::npos &&
                           ReadValidatorStatus(result.reply).empty();
      // A status header with a word such as "Abort" reads as empty and gives kAborted; a reply
      // without that header gives kNotAService.
      return Fail(result, aborted ? ValidatorFailure::kAborted : ValidatorFailure::kNotAService, limits);
    }
    if (read == ValidatorRead::kMessages) {
      // Messages are appended, not replaced. They are parsed only once the headers have been read,
      // so failed attempts before this one have added none.
      ParseValidatorMessages(result);
    } else if (read == ValidatorRead::kCounts) {
      // The messages are read for the notices that change the counts only.
      CQVValidatorResult counted;
      counted.reply = result.reply;
      // The parser takes the direct-input notice off the warnings it is given, so it has to start
      // from the header's count: 3 becomes 2, and 0 stays 0. The messages it collects are dropped
      // with counted.
      counted.warnings = result.warnings;
      ParseValidatorMessages(counted);
      result.warnings = counted.warnings;
    }
    // An earlier attempt on the same result may have left its reason here.
    result.failure = ValidatorFailure::kNone;
    return true;
  } catch (const std::exception&) {
    return Fail(result, ValidatorFailure::kNotAService, limits);
  }
}

namespace {

// The steps a road is made of. kUpload sends what the latest kReadPage stored in the Call, so a
// reading step has to come before it.
enum class Step { kReadPage, kUpload, kAddress };

// What the steps of one call share. The references point to objects of the public function or its
// caller, which outlive the Call because everything runs synchronously.
struct Call {
  const wxString& url;
  CQVValidatorResult& result;
  std::string& page;
  const ValidatorOptions& options;
  ValidatorService service;
  // The page's upload reads the whole reply, so that its counts are those
  // of a full read (kCounts), or its messages too.
  ValidatorRead addressRead;
  ValidatorRead uploadRead;
  // The Content-Type the page's server gave.
  std::string served;
};

// Calls request anew for each attempt and repeats without a pause. When all attempts fail,
// result.failure holds the reason of the last one.
bool Attempts(Call& call, const std::function<std::string()>& request, ValidatorRead read) {
  for (int attempt = 0; attempt < kValidatorAttempts; ++attempt) {
    if (Cancelled(call.options.limits)) {
      call.result.failure = ValidatorFailure::kCancelled;
      return false;
    }
    if (ExchangeWithValidator(request(), call.result, read, call.service, call.options.limits)) return true;
  }
  return false;
}

bool Finish(CQVValidatorResult& result, bool answered) {
  result.answered = answered ? 1 : 0;
  if (answered) result.failure = ValidatorFailure::kNone;
  return answered;
}

bool FinishFailed(CQVValidatorResult& result, ValidatorFailure failure) {
  result.failure = failure;
  return Finish(result, false);
}

// A request step that gets no answer hands over to the next step, while a page that cannot be read
// ends the road.
bool RunRoad(Call& call, const std::vector<Step>& road) {
  for (Step step : road) {
    if (Cancelled(call.options.limits)) return FinishFailed(call.result, ValidatorFailure::kCancelled);
    switch (step) {
      case Step::kReadPage: {
        utl::UrlReadLimits limits = call.options.page;
        // A cancel function set for page reading itself wins. These limits reach
        // utl::ReadUrlContent only; a read_page function is not given them.
        if (!limits.cancelled) limits.cancelled = call.options.limits.cancelled;
        // A road may read the page twice, and the second reading must not add to the first.
        call.page.clear();
        call.served.clear();
        const bool read = call.options.read_page
                              ? call.options.read_page(call.url, call.page, call.served)
                              : utl::ReadUrlContent(call.url, call.page, limits, &call.served);
        if (!read) return FinishFailed(call.result, ValidatorFailure::kPageUnreadable);
        break;
      }
      case Step::kUpload: {
        // The page's own bytes as the file it is: the service reads its
        // charset as it would by address.
        const std::string name = ValidatorUploadFileName(call.url);
        const std::string type = ValidatorUploadContentType(call.url, call.served);
        const auto request = [&] { return BuildValidatorFileRequest(call.page, name, type, call.service); };
        if (Attempts(call, request, call.uploadRead)) return Finish(call.result, true);
        break;
      }
      case Step::kAddress: {
        const auto request = [&] { return BuildValidatorGetRequest(call.url, call.service); };
        if (Attempts(call, request, call.addressRead)) return Finish(call.result, true);
        break;
      }
    }
  }
  // Every step was tried without an answer; the failure set by the last attempt stays in place.
  return Finish(call.result, false);
}

bool IsLocalPage(const wxString& url) {
  return utl::IsLocalFileUrl(url) || utl::IsLocalHostUrl(url);
}

}  // namespace

bool ValidateUrl(const wxString& url, CQVValidatorResult& result, std::string& page,
                 const ValidatorOptions& options) {
  Call call{
      url, result, page, options, ValidatorService(), ValidatorRead::kMessages, ValidatorRead::kMessages, {}};
  // Set before anything can fail, so that a failed call names its service too.
  result.service = options.address;
  if (!ParseValidatorAddress(options.address, call.service))
    return FinishFailed(result, ValidatorFailure::kBadServiceAddress);
  // Both roads read the page first, because the caller gets its bytes in page along with the
  // messages. A local page can cost nine requests, three steps of three attempts, and any other
  // page six.
  if (IsLocalPage(url)) return RunRoad(call, {Step::kReadPage, Step::kUpload, Step::kAddress, Step::kUpload});
  return RunRoad(call, {Step::kReadPage, Step::kAddress, Step::kUpload});
}

bool ValidateUrlSummary(const wxString& url, CQVValidatorResult& result, const ValidatorOptions& options) {
  std::string page;
  Call call{url, result, page, options, ValidatorService(), ValidatorRead::kHeaders, ValidatorRead::kCounts,
            {}};
  result.service = options.address;
  if (!ParseValidatorAddress(options.address, call.service))
    return FinishFailed(result, ValidatorFailure::kBadServiceAddress);
  // The page is read again before the second upload, which so sends its content as it is by then.
  // This test comes before address_only, which therefore has no effect on a local page.
  if (IsLocalPage(url))
    return RunRoad(call, {Step::kReadPage, Step::kUpload, Step::kAddress, Step::kReadPage, Step::kUpload});
  if (options.address_only) return RunRoad(call, {Step::kAddress});
  return RunRoad(call, {Step::kAddress, Step::kReadPage, Step::kUpload});
}

bool ValidateText(CQVValidatorResult& result, const wxString& text, const ValidatorOptions& options) {
  // noUrl and page only fill the Call's references; no road runs here, so neither is used for a
  // request.
  const wxString noUrl;
  std::string page;
  Call call{
      noUrl, result, page, options, ValidatorService(), ValidatorRead::kMessages, ValidatorRead::kMessages,
      {}};
  result.service = options.address;
  if (!ParseValidatorAddress(options.address, call.service))
    return FinishFailed(result, ValidatorFailure::kBadServiceAddress);
  std::string utf8;
  try {
    // Encoded once, before the first attempt, and every attempt sends the same bytes. Text that
    // cannot be encoded ends the call without a request.
    utf8 = utl::EncodeText(text, u"UTF-8");
  } catch (const std::exception&) {
    return FinishFailed(result, ValidatorFailure::kPageUnreadable);
  }
  const auto request = [&] { return BuildValidatorPostRequest(utf8, call.service); };
  return Finish(result, Attempts(call, request, ValidatorRead::kMessages));
}
