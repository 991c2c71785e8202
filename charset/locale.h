#pragma once

// The library's own locale: a shared, reference-counted table of facets,
// each facet answering one kind of question about the user's country
// (charsets, areas, names, default converter; see facets.h).
//
//   tools::Locale here;                                   // shares Locale::global
//   if (tools::hasFacet<tools::CountryCharsets>(here))
//     for (unsigned i = 0; i < tools::useFacet<tools::CountryCharsets>(here).count(); ++i) ...
//   tools::Locale czech(420);                             // the locale of a country
//
// Handles are cheap: copying one shares its table; installing a facet makes
// a new table (copy on write), so a table that other handles share never
// changes under them. Two handles are equal when they share one table.
//
// Table layout (fixed; inline code of other modules indexes it): one array
// of unsigned machine words: word 0 the word count (at least 2), word 1 the
// number of handles sharing the table, word k (k >= 2) the facet whose
// type's id is k, or 0. Facet type ids are given out from 2 upwards in the
// order of first installation and never change.
//
// Threads: the reference counts of tables and facets are atomic, so handles
// of one table may be copied and released on several threads at once (each
// handle object itself by one thread at a time). Locale::classic and
// Locale::global are replaced only during start-up, which callers serialise.

#include <atomic>
#include <cstdint>
#include <exception>

#include "charset/charset_export.h"

namespace tools {

class Locale;

// Whether the locale holds a facet of type T: T's id is above 1 and below
// the table's word count and the table's word there is not empty.
template <class T>
bool hasFacet(const Locale& locale) noexcept;
// The facet of type T, or BadFacet when the locale has none.
template <class T>
const T& useFacet(const Locale& locale);

// A needed facet is absent. what() is "Uninitialized facet!".
class QVCHARSET_API BadFacet : public std::exception {
 public:
  const char* what() const noexcept override;
};

namespace detail {
struct LocaleAccess;
}

class QVCHARSET_API Locale {
 public:
  // Base of every facet. A facet starts with the reference count it is made
  // with (0 for the library's facets) and counts the tables that hold it;
  // it deletes itself when the last one lets go.
  class QVCHARSET_API Facet {
   public:
    Facet(const Facet&) = delete;
    Facet& operator=(const Facet&) = delete;
    virtual ~Facet();
    void incRef() noexcept;
    void decRef() noexcept;

   protected:
    explicit Facet(unsigned initialReferences) noexcept : references_(initialReferences) {}

   private:
    friend struct detail::LocaleAccess;
    std::atomic<unsigned> references_;
  };

  // Selects the constructor of a new, empty locale.
  struct create_empty {};

  // Shares the table of Locale::global.
  Locale() noexcept;
  Locale(const Locale& other) noexcept;
  // The locale of the country with that Windows country id (see
  // getCountryLocale).
  explicit Locale(int countryId);
  // A new table without facets.
  explicit Locale(create_empty);
  ~Locale();
  Locale& operator=(const Locale& other) noexcept;

  bool operator==(const Locale& other) const noexcept { return table_ == other.table_; }
  bool operator!=(const Locale& other) const noexcept { return table_ != other.table_; }

  // Installs facet (of facet type T) into this handle's own new table; other
  // handles keep the old one. The table takes a reference to the facet.
  template <class T>
  void install(T* facet) {
    installFacet(T::id, facet);
  }

  // The locale of the current country: the library's locale object that
  // start-up and loadLocaleCountryInformations set.
  static const Locale& classic;
  // The locale that new handles, detectors and getDefaultConverter use.
  static Locale global;

 private:
  friend struct detail::LocaleAccess;
  template <class T>
  friend bool hasFacet(const Locale& locale) noexcept;
  template <class T>
  friend const T& useFacet(const Locale& locale);

  std::uintptr_t& facetsCnt() const noexcept { return table_[0]; }
  std::uintptr_t& facetsRefs() const noexcept { return table_[1]; }
  Facet* facetAt(std::uintptr_t index) const noexcept { return reinterpret_cast<Facet*>(table_[index]); }
  void incRef() noexcept;
  void decRef() noexcept;
  void freeFacets() noexcept;
  void buildCnt(unsigned n);
  void installFacet(unsigned& typeId, Facet* facet);

  std::uintptr_t* table_;
};

// Something that holds a locale (the charset detector).
class QVCHARSET_API LocaleAware {
 public:
  LocaleAware() = default;
  explicit LocaleAware(const Locale& locale) : locale_(locale) {}
  Locale getloc() const { return locale_; }
  // Holds locale and returns the one held before.
  Locale imbue(const Locale& locale);

 private:
  Locale locale_;
};

template <class T>
bool hasFacet(const Locale& locale) noexcept {
  const unsigned id = __atomic_load_n(&T::id, __ATOMIC_ACQUIRE);
  return id > 1 && id < locale.facetsCnt() && locale.table_[id] != 0;
}

template <class T>
const T& useFacet(const Locale& locale) {
  if (!hasFacet<T>(locale)) throw BadFacet();
  return *static_cast<const T*>(locale.facetAt(__atomic_load_n(&T::id, __ATOMIC_ACQUIRE)));
}

}  // namespace tools
