/*
 * Converts byte text to and from UTF-16 by picking a byte converter from the charset's name and
 * forwarding each call to it. UnicodeConverter owns an Impl, which in turn owns one byte
 * converter; copying builds a new Impl and clones the byte converter into it. Converting non-null
 * input needs that chain to be complete and throws std::logic_error otherwise. ConverterBase wraps
 * a single ICU handle and closes the old one before it opens or clones the next.
 */
#include "charset/unicode_converter.h"

#include <cstring>
#include <stdexcept>

#include <unicode/ucnv.h>

#include "charset/byte_converters.h"
#include "charset/icu_calls.h"
#include "charset/native_encoding.h"

namespace tools {

namespace {

// The order must follow the bits of EncodingType, because typeOf turns an index into a bit:
// "UTF-16BE" at index 3 gives 1 << 3 = 8, which is Utf16Be.
const char* const kTypeNames[] = {"UTF-8",  "UTF-16",   "UTF-16LE", "UTF-16BE",
                                  "UTF-32", "UTF-32LE", "UTF-32BE"};

template <class Unit>
EncodingType::E typeOf(const Unit* name, std::size_t length) {
  for (int i = 0; i < 7; ++i) {
    const char* candidate = kTypeNames[i];
    const std::size_t n = std::strlen(candidate);
    if (n != length) continue;
    bool same = true;
    // Both sides are widened rather than the name narrowed. Cut to a byte, the unit U+0155 would
    // become 0x55 and pass for 'U'.
    for (std::size_t k = 0; k < n && same; ++k)
      same = static_cast<unsigned>(name[k]) == static_cast<unsigned char>(candidate[k]);
    if (same) return static_cast<EncodingType::E>(1 << i);
  }
  return EncodingType::Other;
}

template <class Unit>
ByteConverterBase* makeByteConverter(const Unit* name) {
  // The name must be non-null and zero-terminated, since its length is measured here. Callers
  // replace a null name by "UTF-8" beforehand.
  switch (typeOf(name, std::char_traits<Unit>::length(name))) {
    case EncodingType::Utf8:
      return new ByteConverterUTF8();
    case EncodingType::Utf16:
      return new ByteConverterUTF16();
    case EncodingType::Utf16Le:
      return new ByteConverterUTF16LE();
    case EncodingType::Utf16Be:
      return new ByteConverterUTF16BE();
    case EncodingType::Utf32:
    case EncodingType::Utf32Le:
    case EncodingType::Utf32Be:
      throw std::logic_error("UTF-32 not implemented");
    default:
      return new ByteConverterNarrow(name);
  }
}

}  // namespace

EncodingType::E getCharsetType(const module_u16string& name) {
  return typeOf(name.data(), name.size());
}
EncodingType::E getCharsetType(const module_std_string& name) {
  return typeOf(name.data(), name.size());
}

// ---------------------------------------------------------------- BadCharset

BadCharset::BadCharset(const char* name) : message_(std::string("Invalid charset: ") + (name ? name : "")) {}

BadCharset::BadCharset(const char16_t* name) : message_("Invalid charset: ") {
  // A null name leaves just the prefix as the message, as in the char constructor.
  if (name != nullptr) {
    const module_std_string narrow = detail::convert_to_native_encoding(module_u16string(name));
    message_.append(narrow.data(), narrow.size());
  }
}

const char* BadCharset::what() const noexcept {
  return message_.c_str();
}

// ------------------------------------------------------------- ConverterBase

ConverterBase::ConverterBase() noexcept : converter_(nullptr) {}

ConverterBase::ConverterBase(const ConverterBase& other) : converter_(nullptr) {
  copy(other);
}

ConverterBase::~ConverterBase() {
  destroy();
}

ConverterBase& ConverterBase::operator=(const ConverterBase& other) {
  // Without this test a self-assignment would end empty, because copy closes the held converter
  // before it looks at the source.
  if (this != &other) copy(other);
  return *this;
}

void ConverterBase::init(const char* name) {
  // Closing first means that a failed open leaves the object empty, with isInit() false, instead
  // of still holding the previous charset.
  destroy();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status)) {
    if (converter != nullptr) ucnv_close(converter);
    throw BadCharset(name);
  }
  converter_ = converter;
}

void ConverterBase::init(const char16_t* name) {
  destroy();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_openU(name, &status);
  if (U_FAILURE(status)) {
    if (converter != nullptr) ucnv_close(converter);
    throw BadCharset(name);
  }
  converter_ = converter;
}

void ConverterBase::clearState() {
  if (converter_ != nullptr) ucnv_reset(converter_);
}

void ConverterBase::destroy() noexcept {
  if (converter_ != nullptr) {
    ucnv_close(converter_);
    converter_ = nullptr;
  }
}

void ConverterBase::copy(const ConverterBase& source) {
  destroy();
  // Copying an empty source is no error: the target simply ends up empty too.
  if (source.converter_ == nullptr) return;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* clone = detail::icuCalls().clone(source.converter_, &status);
  if (U_FAILURE(status) || clone == nullptr) {
    if (clone != nullptr) ucnv_close(clone);
    throw std::runtime_error("failed to clone ICU converter");
  }
  converter_ = clone;
}

// ---------------------------------------------------------- UnicodeConverter

struct UnicodeConverter::Impl {
  ~Impl() { delete converter; }
  ByteConverterBase* converter = nullptr;
};

UnicodeConverter::UnicodeConverter(const char* charset) : impl_(nullptr) {
  try {
    makeImpl(charset);
  } catch (...) {
    destroyImpl();
    throw;
  }
}

UnicodeConverter::UnicodeConverter(const UnicodeConverter& other) : impl_(nullptr) {
  try {
    makeImpl(other.impl_);
  } catch (...) {
    destroyImpl();
    throw;
  }
}

UnicodeConverter& UnicodeConverter::operator=(const UnicodeConverter& other) {
  // Self-assignment must be skipped, because makeImpl deletes the held Impl before reading the
  // other one. If the clone throws, this object keeps an Impl without a converter, and later
  // conversions of non-null input throw std::logic_error.
  if (this != &other) makeImpl(other.impl_);
  return *this;
}

UnicodeConverter::~UnicodeConverter() {
  destroyImpl();
}

void UnicodeConverter::destroyImpl() noexcept {
  delete impl_;
  impl_ = nullptr;
}

void UnicodeConverter::rebuildImpl() {
  // destroyImpl also nulls the pointer, so if the allocation below throws, impl_ does not dangle
  // and the destructor can still run.
  destroyImpl();
  impl_ = new Impl();
}

void UnicodeConverter::makeImpl(const char* name) {
  rebuildImpl();
  impl_->converter = makeByteConverter(name != nullptr ? name : "UTF-8");
}

void UnicodeConverter::makeImpl(const char16_t* name) {
  rebuildImpl();
  impl_->converter = makeByteConverter(name != nullptr ? name : u"UTF-8");
}

void UnicodeConverter::makeImpl(const Impl* other) {
  rebuildImpl();
  // A source without a byte converter yields a copy without one, so the error appears at the first
  // conversion and not here.
  if (other != nullptr && other->converter != nullptr) impl_->converter = other->converter->clone();
}

// A converter whose charset could not be made has no byte converter; using
// it is a programming error, reported instead of dereferencing nothing.
void UnicodeConverter::toUnicode(module_u16string& out, const char* data, int len) const {
  if (data == nullptr) return;
  if (impl_ == nullptr || impl_->converter == nullptr) throw std::logic_error("converter without a charset");
  // A negative len is handed on as it is, because the end of the data depends on the charset: a
  // zero byte for some, a zero 16-bit unit for others.
  impl_->converter->toUnicode(out, data, len);
}

void UnicodeConverter::fromUnicode(module_std_string& out, const char16_t* text, int len) const {
  if (text == nullptr) return;
  if (impl_ == nullptr || impl_->converter == nullptr) throw std::logic_error("converter without a charset");
  // Here the input is UTF-16 whatever the charset, so the length can be measured once for all
  // converters.
  if (len < 0) len = static_cast<int>(std::char_traits<char16_t>::length(text));
  impl_->converter->fromUnicode(out, text, len);
}

}  // namespace tools
