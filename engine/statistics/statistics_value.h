#pragma once

// Named usage values and the handle through which they are read and changed.
//
//   qvengine::get_statistics_value(u"zoom_n")++;           // count an event
//   {
//     auto version = qvengine::get_statistics_value(u"application_version_s");
//     if (version.empty()) version = u"1.3.1";             // several steps, one lock
//   }
//
// A key ends in "_" and a type letter: n a number, p a private text that is
// never uploaded, s a text of at most 255 characters, t a text. The rules are
// applied when the statistics file is loaded; at run time any text is stored.
//
// A handle holds the statistics lock (recursive) from its creation until its
// last copy is gone, so other threads wait meanwhile: keep handles for a few
// statements only, and release them on the thread that obtained them.

#include <cstdint>
#include <memory>

#include <boost/thread/recursive_mutex.hpp>

#include "engine/engine_export.h"
#include "tools/lock_sentries.h"
#include "tools/module_string.h"

namespace qvengine {
namespace detail {

struct QVENGINE_API statistics_value {
  struct impl;

  // Takes over lock (the source is left holding nothing), remembers where
  // value lives (the manager's table entry, which outlives the handle) and
  // copies key. Only the statistics manager makes handles.
  statistics_value(tools::detail::unique_sentry<boost::recursive_mutex>&& lock, tools::module_wstring& value,
                   const tools::module_wstring& key);

  // The current text.
  operator tools::module_wstring() const;

  // Replaces the text.
  statistics_value& operator=(const tools::module_wstring& text);

  // Both forms add 1 and return the handle itself.
  statistics_value& operator++();
  statistics_value& operator++(int);

  // Adds n to the number the text starts with, in wrapping 32-bit arithmetic,
  // and stores the sum's decimal text. An empty text, or one that does not
  // start with a number of the 32-bit range, counts as 0. Text after the
  // number is dropped.
  statistics_value& operator+=(std::int32_t n);

  // Gives up this handle's share; the handle must not be used afterwards
  // except to destroy it.
  void reset();

  // Whether the current text is empty.
  bool empty() const;

  std::shared_ptr<impl> pimpl;
};

// Whether the handle's text equals text unit by unit.
bool statistics_value_equals(const statistics_value& value, const tools::module_wstring& text);

// The rule a stored line must pass when the statistics file is loaded: key of
// at least 3 letters, digits or "_", its second-to-last character "_", its
// last one n, p, s or t; a value without "&" or line breaks; a value of type s
// of at most 255 units, one of type n empty or starting with a 32-bit number.
// Letters and digits are those of the C locale (ASCII).
bool statistics_key_is_valid(const tools::module_wstring& key, const tools::module_wstring& value);

// Whether key is made of ASCII letters, digits and "_" only, the keys
// get_statistics_value accepts.
bool statistics_key_is_safe(const tools::module_wstring& key);

// Reads the number a text starts with as a wide stream's integer extraction
// does: white space skipped, an optional sign, decimal digits, stopping at the
// first other unit. False when no digit follows or the number leaves the
// 32-bit range.
bool read_leading_int32(const tools::module_wstring& text, std::int32_t& number);

}  // namespace detail

// The handle of key's value, inserted with an empty text when new. Throws
// std::invalid_argument "invalid statistics key" when key holds anything but
// ASCII letters, digits and "_" (a key part that comes from a plugin must not
// reach the upload or the file with characters that frame them);
// std::logic_error "statistics system is not yet initialized!" before the
// statistics started, and "Dead Reference Detected" after they were
// destroyed at process exit.
QVENGINE_API detail::statistics_value get_statistics_value(const tools::module_wstring& key);

}  // namespace qvengine
