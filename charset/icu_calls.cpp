/*
 * Fills the shared call table with ICU's functions on first use.
 */
#include "charset/icu_calls.h"

namespace tools {
namespace detail {

IcuCalls& icuCalls() {
  static IcuCalls calls{&ucnv_toUnicode, &ucnv_fromUnicode, &ucnv_clone};
  return calls;
}

}  // namespace detail
}  // namespace tools
