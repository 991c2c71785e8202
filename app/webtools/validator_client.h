#pragma once

// The validator service's client: a page address or a piece of HTML sent
// to the markup validation service, its verdict, counts and messages read
// back into a CQVValidatorResult. Synchronous: every call blocks its thread
// (a worker) until it has an answer or has given up, and shares nothing
// with other calls.
//
//   ValidatorOptions options;
//   options.address = profileAddress;          // "http://validator.w3.org" unless set
//   options.limits.cancelled = [&] { return stopping.load(); };
//   CQVValidatorResult result;
//   std::string page;
//   if (ValidateUrl("http://a.test/", result, page, options)) show(result.messages, page);
//
// Roads (each phase up to 3 attempts; the first attempt that succeeds ends
// the call; a page is uploaded as its own bytes, as the file it is, with
// the media type and charset its server gave; only ValidateText uploads
// text, as the service's direct input):
//   ValidateUrl         local page: read page, upload, address, upload
//                       other page: read page, address, upload
//   ValidateUrlSummary  local page: read page, upload, address, read page again, upload
//                       other page: address, read page, upload (address only
//                       with options.address_only)
//   ValidateText        upload of the text as UTF-8
// A page is local when utl::IsLocalFileUrl or utl::IsLocalHostUrl says so.
// A page that cannot be read ends the call at once, before any request.
//
// One attempt connects to the service, writes the request and reads the
// reply, whose header lines may end in CR LF or a bare LF: in a full read
// until its Content-Length or last chunk (the body decoded), else to the
// end of the stream; in a header-only read (ValidateUrlSummary by address)
// up to the blank line. ValidateUrlSummary's uploads read the whole reply,
// so that their counts are those of ValidateUrl (the service's direct-input
// notice not counted). Every step (name look-up, connection, write, each
// read) ends within limits.step and the whole attempt within
// limits.attempt; a reply larger than limits.max_reply, a reply cut off
// before its announced end, a missing or unreadable verdict header fails
// the attempt. limits.cancelled (asked about every 50 ms) aborts the
// attempt and the call. A call that fails says why in result.failure (the
// reason of its last failed step) and names the service in result.service.

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "app/utl/url_content.h"
#include "app/webtools/validator_request.h"
#include "app/webtools/validator_result.h"

struct ValidatorLimits {
  std::chrono::milliseconds step{15000};
  std::chrono::milliseconds attempt{30000};
  std::size_t max_reply = 8u * 1024u * 1024u;
  // True ends the call as soon as it is seen; must not block.
  std::function<bool()> cancelled;
};

struct ValidatorOptions {
  // The service's address (ParseValidatorAddress); one that does not read
  // fails every call without traffic.
  wxString address = kDefaultValidatorAddress;
  ValidatorLimits limits;
  // Reading the page (its cancelled is the limits' when left empty).
  utl::UrlReadLimits page;
  // Reads a page (the validated address) into its bytes and the
  // Content-Type its server gave (empty when none); empty:
  // utl::ReadUrlContent with the page limits.
  std::function<bool(const wxString& url, std::string& bytes, std::string& contentType)> read_page;
  // ValidateUrlSummary of a page that is not local asks by address only:
  // the page is neither read nor uploaded.
  bool address_only = false;
};

// Attempts of each request form.
constexpr int kValidatorAttempts = 3;

bool ValidateUrl(const wxString& url, CQVValidatorResult& result, std::string& page,
                 const ValidatorOptions& options = ValidatorOptions());
bool ValidateUrlSummary(const wxString& url, CQVValidatorResult& result,
                        const ValidatorOptions& options = ValidatorOptions());
bool ValidateText(CQVValidatorResult& result, const wxString& text,
                  const ValidatorOptions& options = ValidatorOptions());

// How much of a reply an attempt reads.
enum class ValidatorRead {
  // The header lines: the verdict and the counts as the service sent them.
  kHeaders,
  // The whole reply: the verdict and the counts less the notices that a
  // full read takes off; no messages.
  kCounts,
  // The whole reply with its messages.
  kMessages,
};

// One attempt: request sent to service, reply read and parsed into result.
// True when the verdict headers read; else result.failure says why.
bool ExchangeWithValidator(const std::string& request, CQVValidatorResult& result, ValidatorRead read,
                           const ValidatorService& service, const ValidatorLimits& limits);
