#pragma once

// The byte converters behind UnicodeConverter, one class per kind of
// charset. Internal to the library.

#include "charset/unicode_converter.h"

namespace tools {

class ByteConverterBase {
 public:
  ByteConverterBase() = default;
  ByteConverterBase(const ByteConverterBase&) = default;
  ByteConverterBase& operator=(const ByteConverterBase&) = delete;
  virtual ~ByteConverterBase() = default;

  virtual void toUnicode(module_u16string& out, const char* data, int len) const = 0;
  virtual void fromUnicode(module_std_string& out, const char16_t* text, int len) const = 0;
  virtual ByteConverterBase* clone() const = 0;
};

// Any charset ICU knows, converted through fixed buffers chunk by chunk;
// every call flushes, so no partial character carries over between calls.
class ByteConverterNarrow : public ByteConverterBase {
 public:
  explicit ByteConverterNarrow(const char* name) { converter_.init(name); }
  explicit ByteConverterNarrow(const char16_t* name) { converter_.init(name); }
  void toUnicode(module_u16string& out, const char* data, int len) const override;
  void fromUnicode(module_std_string& out, const char16_t* text, int len) const override;
  ByteConverterBase* clone() const override { return new ByteConverterNarrow(*this); }

 protected:
  ByteConverterNarrow(const ByteConverterNarrow&) = default;
  ConverterBase converter_;
};

// "UTF-8": as Narrow, but decoding skips a leading EF BB BF.
class ByteConverterUTF8 : public ByteConverterNarrow {
 public:
  ByteConverterUTF8() : ByteConverterNarrow("UTF-8") {}
  void toUnicode(module_u16string& out, const char* data, int len) const override;
  ByteConverterBase* clone() const override { return new ByteConverterUTF8(*this); }

 private:
  ByteConverterUTF8(const ByteConverterUTF8&) = default;
};

// The three UTF-16 forms, converted here.
class ByteConverterUTF16Family : public ByteConverterBase {
 public:
  enum class Order { FromMark, Little, Big };
  explicit ByteConverterUTF16Family(Order order) : order_(order) {}
  void toUnicode(module_u16string& out, const char* data, int len) const override;
  void fromUnicode(module_std_string& out, const char16_t* text, int len) const override;

 private:
  Order order_;
};

class ByteConverterUTF16 : public ByteConverterUTF16Family {
 public:
  ByteConverterUTF16() : ByteConverterUTF16Family(Order::FromMark) {}
  ByteConverterBase* clone() const override { return new ByteConverterUTF16(); }
};

class ByteConverterUTF16LE : public ByteConverterUTF16Family {
 public:
  ByteConverterUTF16LE() : ByteConverterUTF16Family(Order::Little) {}
  ByteConverterBase* clone() const override { return new ByteConverterUTF16LE(); }
};

class ByteConverterUTF16BE : public ByteConverterUTF16Family {
 public:
  ByteConverterUTF16BE() : ByteConverterUTF16Family(Order::Big) {}
  ByteConverterBase* clone() const override { return new ByteConverterUTF16BE(); }
};

}  // namespace tools
