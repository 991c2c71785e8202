#pragma once

// The ICU calls of the converters that can fail at run time, reached
// through one table so tests can make them fail. Production code never
// changes the table; a test that does restores it (IcuCallsOverride).

#include <unicode/ucnv.h>

namespace tools {
namespace detail {

struct IcuCalls {
  decltype(&ucnv_toUnicode) toUnicode;
  decltype(&ucnv_fromUnicode) fromUnicode;
  decltype(&ucnv_clone) clone;
};

IcuCalls& icuCalls();

// Replaces the table for the lifetime of the object (tests only).
class IcuCallsOverride {
 public:
  explicit IcuCallsOverride(const IcuCalls& calls) : saved_(icuCalls()) { icuCalls() = calls; }
  IcuCallsOverride(const IcuCallsOverride&) = delete;
  IcuCallsOverride& operator=(const IcuCallsOverride&) = delete;
  ~IcuCallsOverride() { icuCalls() = saved_; }

 private:
  IcuCalls saved_;
};

}  // namespace detail
}  // namespace tools
