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

struct CQVValidatorResult {
  // The raw reply of the last exchange that sent its request: in a
  // header-only read the status and header lines joined without their line
  // feeds (each keeps its carriage return); in a full read every byte of the
  // reply, with a chunked body decoded.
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
};
