#pragma once

// Read access to a locale's table words for the library's own code and
// tests (counts, references, facets by id).

#include <cstdint>

#include "charset/locale.h"

namespace tools {
namespace detail {

struct LocaleAccess {
  static std::uintptr_t count(const Locale& locale) { return locale.facetsCnt(); }
  static std::uintptr_t references(const Locale& locale) {
    return __atomic_load_n(&locale.facetsRefs(), __ATOMIC_ACQUIRE);
  }
  static const Locale::Facet* facet(const Locale& locale, std::uintptr_t index) {
    return index < locale.facetsCnt() ? locale.facetAt(index) : nullptr;
  }
  static unsigned references(const Locale::Facet& facet) { return facet.references_.load(); }
};

}  // namespace detail
}  // namespace tools
