#pragma once

// The record of one validation by the validator service: what a caller
// creates empty, hands to ValidateUrl, ValidateUrlSummary or ValidateText
// (validator_client.h) and reads afterwards.
//
//   CQVValidatorResult result;
//   if (ValidateText(result, "<p>hi", options))
//     for (const auto& [line, message] : result.messages) show(line, message);
//
// Threads: owned by one caller; not read by another thread while a call on
// it runs.

#include <wx/string.h>

#include <cstdint>
#include <string>

#include "app/webtools/validator_messages.h"

// Why a validation gave no answer (the reason of its last failed step).
enum class ValidatorFailure : std::int32_t {
  kNone,
  // No connection to the service (no such name, refused, not in time).
  kUnreachable,
  // Connected, but no whole reply came in time.
  kNoAnswer,
  // A reply without the verdict headers, or one that breaks its framing.
  kNotAService,
  // The service's verdict was neither valid nor invalid (it could not check
  // the page, for instance could not fetch its address).
  kAborted,
  // The page could not be read.
  kPageUnreadable,
  // A page of this machine or a private network, not to be sent.
  kPrivatePage,
  // The service's address does not read (ParseValidatorAddress).
  kBadServiceAddress,
  // The call was cancelled.
  kCancelled,
};

struct CQVValidatorResult {
  // The raw reply of the last exchange that sent its request: in a
  // header-only read the status and header lines joined without their line
  // feeds, each ending in a carriage return (ValidatorHeaderLines); in a
  // full read every byte of the reply, with a chunked body decoded.
  std::string reply;
  // (line text, message text) per message of the reply, in reply order;
  // only appended to. Both are the reply's bytes (UTF-8, not checked: a
  // window shows them with utl::FromUtf8); kept as bytes in one buffer, a
  // reply of thousands of messages is read at the speed of a search through
  // it.
  CQVValidatorMessages messages;
  // The verdict word ("Valid", "Invalid" in the service's letter case);
  // empty until a reply was parsed.
  wxString status;
  std::int32_t errors = 0;
  std::int32_t warnings = 0;
  // 1 when an exchange succeeded.
  std::int32_t answered = 0;
  // Why not, when answered is 0 after a call; kNone after a success.
  ValidatorFailure failure = ValidatorFailure::kNone;
  // The service's address the call used, as the user gave it.
  wxString service;
};
