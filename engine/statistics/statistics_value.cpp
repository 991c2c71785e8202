/*
 * Implements the handle through which named statistics are read and changed. get_statistics_value
 * checks the key and asks the manager for a handle; the handle's impl keeps the held lock, a copy
 * of the key and a pointer to the stored text, so reads and writes go straight to that text.
 * Copies of a handle share one impl, and the lock lives as long as the last of them. Numbers are
 * kept as text: adding parses the leading number, sums and writes the decimal form back.
 */
#include "engine/statistics/statistics_value.h"

#include <stdexcept>
#include <utility>

#include "engine/statistics/statistics_manager.h"
#include "tools/utf_conversion.h"

namespace qvengine {
namespace detail {

struct statistics_value::impl {
  // Takes the address of text rather than a copy, so the text must outlive the impl; held is moved
  // from and owns nothing afterwards.
  impl(tools::detail::unique_sentry<boost::recursive_mutex>&& held, tools::module_wstring& text,
       const tools::module_wstring& name)
      : value(&text), key(name), lock(std::move(held)) {}

  tools::module_wstring* value;
  tools::module_wstring key;
  // Last member: released first, before the key is freed.
  tools::detail::unique_sentry<boost::recursive_mutex> lock;
};

namespace {

bool is_ascii_letter_or_digit(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

// White space of a wide stream in the C locale.
bool is_stream_space(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r';
}

// Digits come out lowest first and are then copied in reverse. For INT32_MIN the unsigned
// magnitude is 2147483648, ten digits, which fits the buffer because the sign goes straight into
// the text.
tools::module_wstring to_decimal(std::int32_t number) {
  // Negative values through unsigned arithmetic, so INT32_MIN has a text too.
  std::uint32_t magnitude =
      number < 0 ? 0u - static_cast<std::uint32_t>(number) : static_cast<std::uint32_t>(number);
  char16_t digits[12];
  std::size_t count = 0;
  // Runs at least once, so 0 becomes "0" and not an empty text.
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  tools::module_wstring text;
  if (number < 0) text.push_back(u'-');
  while (count > 0) text.push_back(digits[--count]);
  return text;
}

}  // namespace

// On failure number is left untouched. "  -12abc" gives -12, while "abc" and a lone "-" fail.
bool read_leading_int32(const tools::module_wstring& text, std::int32_t& number) {
  std::size_t i = 0;
  while (i < text.size() && is_stream_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const std::size_t first_digit = i;
  std::uint64_t magnitude = 0;
  // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is not.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - u'0');
    // Testing after each digit stops the loop long before the 64-bit magnitude could overflow,
    // however many digits follow.
    if (magnitude > limit) return false;
  }
  if (i == first_digit) return false;
  // Negating as unsigned avoids signed overflow for a magnitude of 2147483648, which has no
  // positive 32-bit form.
  number = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
  return true;
}

statistics_value::statistics_value(tools::detail::unique_sentry<boost::recursive_mutex>&& lock,
                                   tools::module_wstring& value, const tools::module_wstring& key)
    : pimpl(std::make_shared<impl>(std::move(lock), value, key)) {}

statistics_value::operator tools::module_wstring() const {
  return *pimpl->value;
}

statistics_value& statistics_value::operator=(const tools::module_wstring& text) {
  *pimpl->value = text;
  return *this;
}

statistics_value& statistics_value::operator++() {
  return *this += 1;
}

statistics_value& statistics_value::operator++(int) {
  return *this += 1;
}

statistics_value& statistics_value::operator+=(std::int32_t n) {
  std::int32_t current = 0;
  if (!pimpl->value->empty() && !read_leading_int32(*pimpl->value, current)) current = 0;
  // Summing as unsigned makes overflow well defined: "12 items" plus 3 is stored as "15", and
  // "2147483647" plus 1 as "-2147483648".
  const std::uint32_t sum = static_cast<std::uint32_t>(current) + static_cast<std::uint32_t>(n);
  *pimpl->value = to_decimal(static_cast<std::int32_t>(sum));
  return *this;
}

void statistics_value::reset() {
  // The mutex is released here only if no other copy of the handle still shares the impl.
  pimpl.reset();
}

bool statistics_value::empty() const {
  return pimpl->value->empty();
}

bool statistics_value_equals(const statistics_value& value, const tools::module_wstring& text) {
  return *value.pimpl->value == text;
}

bool statistics_key_is_valid(const tools::module_wstring& key, const tools::module_wstring& value) {
  for (char16_t unit : key) {
    if (unit != u'_' && !is_ascii_letter_or_digit(unit)) return false;
  }
  // Must come before the suffix test, which subtracts 2 from the size. "a_n" is the shortest form
  // that passes.
  if (key.size() < 3) return false;
  if (key[key.size() - 2] != u'_') return false;
  const char16_t type = key.back();
  if (type != u'n' && type != u'p' && type != u's' && type != u't') return false;
  for (char16_t unit : value) {
    if (unit == u'&' || tools::windows::is_line_break(unit)) return false;
  }
  if (type == u's') return value.size() <= 255;
  if (type == u'n') {
    std::int32_t ignored = 0;
    // Only the start has to be a number, so "12abc" passes as well, in line with how += reads it.
    return value.empty() || read_leading_int32(value, ignored);
  }
  return true;
}

// Looser than statistics_key_is_valid: neither a length nor a type suffix is asked for.
bool statistics_key_is_safe(const tools::module_wstring& key) {
  for (char16_t unit : key) {
    if (unit != u'_' && !is_ascii_letter_or_digit(unit)) return false;
  }
  return true;
}

}  // namespace detail

detail::statistics_value get_statistics_value(const tools::module_wstring& key) {
  // Checked before the manager is touched, so a bad key gives this exception even when the
  // statistics have not started.
  if (!detail::statistics_key_is_safe(key)) throw std::invalid_argument("invalid statistics key");
  return statistics_manager::instance().get_value(key);
}

}  // namespace qvengine
