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
    const Clock::time_point stepEnd = std::min(Clock::now() + limits_.step, attemptEnd_);
    io_.restart();
    while (!done) {
      const Clock::time_point now = Clock::now();
      if (now >= stepEnd || (limits_.cancelled && limits_.cancelled())) {
        Abandon();
        return false;
      }
      io_.run_for(std::min<Clock::duration>(kSlice, stepEnd - now));
      if (io_.stopped() && !done) io_.restart();
    }
    return true;
  }

 private:
  void Abandon() {
    error_code ignored;
    resolver_.cancel();
    socket_.close(ignored);
    io_.restart();
    io_.run();
  }

  const ValidatorLimits& limits_;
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
  for (const tcp::endpoint& endpoint : endpoints) {
    error_code ignored;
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
  if (error == asio::error::eof) {
    eof = true;
    return true;
  }
  return !error;
}

// The status and header lines up to the blank line, each with its carriage
// return and without its line feed.
std::string HeaderLines(const std::string& data, std::size_t headerEnd) {
  std::string lines;
  std::size_t pos = 0;
  while (pos < headerEnd) {
    std::size_t end = data.find('\n', pos);
    if (end == std::string::npos || end > headerEnd) end = headerEnd;
    const std::size_t length = end - pos;
    if (length == 1 && data[pos] == '\r') break;
    lines.append(data, pos, length);
    pos = end + 1;
  }
  return lines;
}

// Reads the reply into result.reply; false when it fails.
bool ReadReply(Link& link, CQVValidatorResult& result, bool headersOnly, const ValidatorLimits& limits) {
  std::string data;
  std::size_t headerEnd = std::string::npos;
  std::size_t searched = 0;
  bool eof = false;
  ValidatorBodyRule rule;
  std::unique_ptr<ChunkedBodyDecoder> chunks;
  // The chunked body so far: data behind the header block, copied as it
  // arrives.
  std::string body;
  for (;;) {
    if (headerEnd == std::string::npos) {
      const std::size_t at = data.find("\r\n\r\n", searched);
      searched = data.size() < 3 ? 0 : data.size() - 3;
      if (at != std::string::npos) {
        headerEnd = at + 4;
        if (headersOnly) {
          result.reply = HeaderLines(data, headerEnd);
          return true;
        }
        rule = ValidatorBodyRuleOf(data.substr(0, at + 2), limits.max_reply);
        if (rule.kind == ValidatorBodyRule::kChunked)
          chunks = std::make_unique<ChunkedBodyDecoder>(limits.max_reply);
      }
    }
    if (headerEnd != std::string::npos) {
      if (rule.kind == ValidatorBodyRule::kLength && data.size() - headerEnd >= rule.length) {
        if (rule.length > limits.max_reply) return false;
        result.reply = data.substr(0, headerEnd + rule.length);
        return true;
      }
      if (chunks) {
        body.append(data, headerEnd + body.size(), std::string::npos);
        const ChunkedBody state = chunks->Decode(body);
        if (state == ChunkedBody::kMalformed) return false;
        if (state == ChunkedBody::kComplete) {
          result.reply = data.substr(0, headerEnd) + chunks->body();
          return true;
        }
      }
    }
    if (eof) {
      // The end of the stream ends only a reply without an announced end.
      if (headersOnly || rule.kind != ValidatorBodyRule::kUntilClose) return false;
      result.reply = data;
      return true;
    }
    if (data.size() > limits.max_reply) return false;
    if (!ReadBlock(link, data, eof)) return false;
  }
}

}  // namespace

bool ExchangeWithValidator(const std::string& request, CQVValidatorResult& result, bool headersOnly,
                           const ValidatorService& service, const ValidatorLimits& limits) {
  try {
    Link link(limits);
    if (!Connect(link, service)) return false;
    if (!Write(link, request)) return false;
    result.reply.clear();
    if (!ReadReply(link, result, headersOnly, limits)) return false;
    if (!ParseValidatorHeaders(result)) return false;
    if (!headersOnly) ParseValidatorMessages(result);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

enum class Step { kReadPage, kUpload, kAddress };

struct Call {
  const wxString& url;
  CQVValidatorResult& result;
  std::string& page;
  const ValidatorOptions& options;
  ValidatorService service;
  bool headersOnly;
};

bool UploadPhase(Call& call, const std::string& utf8) {
  for (int attempt = 0; attempt < kValidatorAttempts && !Cancelled(call.options.limits); ++attempt) {
    if (ExchangeWithValidator(BuildValidatorPostRequest(utf8, call.service), call.result, call.headersOnly,
                              call.service, call.options.limits))
      return true;
  }
  return false;
}

bool AddressPhase(Call& call) {
  for (int attempt = 0; attempt < kValidatorAttempts && !Cancelled(call.options.limits); ++attempt) {
    if (ExchangeWithValidator(BuildValidatorGetRequest(call.url, call.service), call.result, call.headersOnly,
                              call.service, call.options.limits))
      return true;
  }
  return false;
}

bool Finish(CQVValidatorResult& result, bool answered) {
  result.answered = answered ? 1 : 0;
  return answered;
}

bool RunRoad(Call& call, const std::vector<Step>& road) {
  for (Step step : road) {
    if (Cancelled(call.options.limits)) return Finish(call.result, false);
    switch (step) {
      case Step::kReadPage: {
        utl::UrlReadLimits limits = call.options.page;
        if (!limits.cancelled) limits.cancelled = call.options.limits.cancelled;
        call.page.clear();
        const bool read = call.options.read_page ? call.options.read_page(call.url, call.page)
                                                 : utl::ReadUrlContent(call.url, call.page, limits);
        if (!read) return Finish(call.result, false);
        break;
      }
      case Step::kUpload: {
        std::string utf8;
        try {
          utf8 = utl::ConvertPageToUtf8(call.page);
        } catch (const std::exception&) {
          // The charset library could not read the page: no upload.
          break;
        }
        if (UploadPhase(call, utf8)) return Finish(call.result, true);
        break;
      }
      case Step::kAddress:
        if (AddressPhase(call)) return Finish(call.result, true);
        break;
    }
  }
  return Finish(call.result, false);
}

bool IsLocalPage(const wxString& url) {
  return utl::IsLocalFileUrl(url) || utl::IsLocalHostUrl(url);
}

}  // namespace

bool ValidateUrl(const wxString& url, CQVValidatorResult& result, std::string& page,
                 const ValidatorOptions& options) {
  Call call{url, result, page, options, ValidatorService(), false};
  if (!ParseValidatorAddress(options.address, call.service)) return Finish(result, false);
  if (IsLocalPage(url)) return RunRoad(call, {Step::kReadPage, Step::kUpload, Step::kAddress, Step::kUpload});
  return RunRoad(call, {Step::kReadPage, Step::kAddress, Step::kUpload});
}

bool ValidateUrlSummary(const wxString& url, CQVValidatorResult& result, const ValidatorOptions& options) {
  std::string page;
  Call call{url, result, page, options, ValidatorService(), true};
  if (!ParseValidatorAddress(options.address, call.service)) return Finish(result, false);
  if (IsLocalPage(url))
    return RunRoad(call, {Step::kReadPage, Step::kUpload, Step::kAddress, Step::kReadPage, Step::kUpload});
  if (options.address_only) return RunRoad(call, {Step::kAddress});
  return RunRoad(call, {Step::kAddress, Step::kReadPage, Step::kUpload});
}

bool ValidateText(CQVValidatorResult& result, const wxString& text, const ValidatorOptions& options) {
  const wxString noUrl;
  std::string page;
  Call call{noUrl, result, page, options, ValidatorService(), false};
  if (!ParseValidatorAddress(options.address, call.service)) return Finish(result, false);
  std::string utf8;
  try {
    utf8 = utl::EncodeText(text, u"UTF-8");
  } catch (const std::exception&) {
    return Finish(result, false);
  }
  return Finish(result, UploadPhase(call, utf8));
}
