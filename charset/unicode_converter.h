#pragma once

// Conversion of byte text in a named charset to UTF-16 and back.
//
//   tools::UnicodeConverter latin2("ISO-8859-2");
//   tools::module_u16string text;
//   latin2.toUnicode(text, bytes.data(), static_cast<int>(bytes.size()));   // appends
//   tools::module_std_string back;
//   latin2.fromUnicode(back, text.data(), static_cast<int>(text.size()));   // appends
//
// The charset name picks the converter: "UTF-8" (exact spelling) skips a
// leading byte-order mark when decoding; "UTF-16", "UTF-16LE" and "UTF-16BE"
// are converted by this library (see toUnicode and fromUnicode for their
// byte-order rules); the UTF-32 forms are refused with
// std::logic_error("UTF-32 not implemented"); every other name goes to ICU,
// which throws BadCharset ("Invalid charset: " + name) for names it does not
// know. Malformed input never fails: ICU substitutes it.
//
// A converter keeps ICU state and is used by one thread at a time; shared
// converters are reached through a tools::shared_resource accessor.

#include <stdexcept>
#include <string>

#include "charset/charset_export.h"
#include "tools/module_string.h"

struct UConverter;

namespace tools {

// What getCharsetType makes of a charset name; the values are single bits.
struct EncodingType {
  enum E {
    Utf8 = 1,
    Utf16 = 2,
    Utf16Le = 4,
    Utf16Be = 8,
    Utf32 = 16,
    Utf32Le = 32,
    Utf32Be = 64,
    Other = 0x1000,
  };
};

// Exact, case-sensitive comparison with "UTF-8", "UTF-16", "UTF-16LE",
// "UTF-16BE", "UTF-32", "UTF-32LE" and "UTF-32BE"; any other name is Other
// (so "utf-8" in lower case goes to ICU without the byte-order-mark skip).
QVCHARSET_API EncodingType::E getCharsetType(const module_u16string& name);
QVCHARSET_API EncodingType::E getCharsetType(const module_std_string& name);

// A charset name no converter knows. what() is "Invalid charset: " + name.
class QVCHARSET_API BadCharset : public std::exception {
 public:
  explicit BadCharset(const char* name);
  // The name is narrowed to the system's native encoding for the text.
  explicit BadCharset(const char16_t* name);
  const char* what() const noexcept override;

 private:
  std::string message_;
};

// Owner of one ICU converter: copying clones it, destruction closes it.
class QVCHARSET_API ConverterBase {
 public:
  ConverterBase() noexcept;
  ConverterBase(const ConverterBase& other);
  ~ConverterBase();
  ConverterBase& operator=(const ConverterBase& other);

  // Opens the named converter, closing one held before. Throws BadCharset
  // when ICU does not know the name.
  void init(const char* name);
  void init(const char16_t* name);
  bool isInit() const noexcept { return converter_ != nullptr; }
  // Resets the conversion state.
  void clearState();
  UConverter* get() const noexcept { return converter_; }
  // Closes the held converter.
  void destroy() noexcept;

 private:
  // Replaces the held converter by a clone of source's. Throws
  // std::runtime_error("failed to clone ICU converter") when ICU cannot
  // clone it (then nothing is held).
  void copy(const ConverterBase& source);

  UConverter* converter_;
};

class QVCHARSET_API UnicodeConverter {
 public:
  struct Impl;

  // A converter for the named charset; a null name means "UTF-8".
  explicit UnicodeConverter(const char* charset);
  explicit UnicodeConverter(const char16_t* charset) : impl_(nullptr) { construct(charset); }
  explicit UnicodeConverter(const module_u16string& charset) : impl_(nullptr) { construct(charset.c_str()); }
  // Copies get their own ICU converter.
  UnicodeConverter(const UnicodeConverter& other);
  UnicodeConverter& operator=(const UnicodeConverter& other);
  ~UnicodeConverter();

  // Decodes len bytes of data (-1: up to the first zero byte; for the
  // UTF-16 forms up to the first zero unit). Nothing happens when data is
  // null. The ICU-based converters append to out; the UTF-16 forms replace
  // out's content (and leave it alone when len is 0). UTF-16 takes its byte
  // order from a byte-order mark and is big-endian without one; UTF-16LE and
  // UTF-16BE keep their order whatever mark is present; a leading mark is
  // dropped by all three, and an odd last byte is dropped.
  void toUnicode(module_u16string& out, const char* data, int len) const;

  // Encodes len units of text (-1: up to the first zero unit), appending to
  // out. UTF-8 writes no byte-order mark; "UTF-16" and "UTF-16LE" write
  // FF FE and little-endian units, "UTF-16BE" FE FF and big-endian units
  // (nothing at all for null text or len 0).
  void fromUnicode(module_std_string& out, const char16_t* text, int len) const;

 private:
  // makeImpl for a constructor: a failure frees the Impl before the
  // exception leaves, since no destructor will run.
  void construct(const char16_t* name) {
    try {
      makeImpl(name);
    } catch (...) {
      destroyImpl();
      throw;
    }
  }
  void destroyImpl() noexcept;
  void rebuildImpl();
  void makeImpl(const char* name);
  void makeImpl(const char16_t* name);
  void makeImpl(const Impl* other);

  Impl* impl_;
};

}  // namespace tools
