#include <langinfo.h>
#include <locale.h>

#include <string>

#include <unicode/ucnv.h>

#include "charset/native_encoding.h"

namespace tools {
namespace detail {

namespace {

// The codeset of the user's locale as the environment names it, read
// without touching the process's own locale; empty when the environment
// names a locale the system does not have.
std::string nativeCodeset() {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return std::string();
  const char* codeset = ::nl_langinfo_l(CODESET, locale);
  std::string result = codeset != nullptr ? codeset : "";
  ::freelocale(locale);
  return result;
}

// An ICU converter for the native codeset (UTF-8 when ICU does not know it)
// that writes "?" for characters the codeset cannot hold.
class NativeConverter {
 public:
  NativeConverter() {
    UErrorCode status = U_ZERO_ERROR;
    const std::string codeset = nativeCodeset();
    converter_ = codeset.empty() ? nullptr : ucnv_open(codeset.c_str(), &status);
    if (converter_ == nullptr || U_FAILURE(status)) {
      if (converter_ != nullptr) ucnv_close(converter_);
      status = U_ZERO_ERROR;
      converter_ = ucnv_open("UTF-8", &status);
    }
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter_, "?", 1, &status);
  }
  NativeConverter(const NativeConverter&) = delete;
  NativeConverter& operator=(const NativeConverter&) = delete;
  ~NativeConverter() { ucnv_close(converter_); }
  UConverter* get() const { return converter_; }

 private:
  UConverter* converter_;
};

}  // namespace

module_u16string get_default_charset() {
  const std::string codeset = nativeCodeset();
  if (codeset.empty()) return u"utf-8";
  return module_u16string(codeset.begin(), codeset.end());
}

module_u16string convert_from_native_encoding(const module_std_string& bytes) {
  module_u16string text;
  if (bytes.empty()) return text;
  NativeConverter converter;
  const int32_t length = static_cast<int32_t>(bytes.size());
  UErrorCode status = U_ZERO_ERROR;
  const int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), length, &status);
  if (needed <= 0) return text;
  text.resize(static_cast<std::size_t>(needed));
  status = U_ZERO_ERROR;
  ucnv_toUChars(converter.get(), &text[0], needed, bytes.data(), length, &status);
  return text;
}

module_std_string convert_to_native_encoding(const module_u16string& text) {
  module_std_string bytes;
  if (text.empty()) return bytes;
  NativeConverter converter;
  const int32_t length = static_cast<int32_t>(text.size());
  UErrorCode status = U_ZERO_ERROR;
  const int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), length, &status);
  if (needed <= 0) return bytes;
  bytes.resize(static_cast<std::size_t>(needed));
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter.get(), &bytes[0], needed, text.data(), length, &status);
  return bytes;
}

}  // namespace detail
}  // namespace tools
