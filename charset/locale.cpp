/*
 * Keeps facet tables alive through two levels of counts: handles are counted in word 1 of their
 * table, and tables in each facet they hold. Copying a handle only raises word 1, while
 * installFacet() moves the handle to a fresh table. The last handle to go frees the table and
 * drops its facet references.
 */
#include "charset/locale.h"

#include <algorithm>
#include <mutex>

#include "charset/charsets_database.h"
#include "charset/locale_access.h"

namespace tools {

namespace {

std::mutex g_idMutex;
// Starts at 1 so that the first id is 2, behind the two header words.
unsigned g_lastId = 1;

}  // namespace

const char* BadFacet::what() const noexcept {
  return "Uninitialized facet!";
}

Locale::Facet::~Facet() = default;

void Locale::Facet::incRef() noexcept {
  references_.fetch_add(1, std::memory_order_relaxed);
}

void Locale::Facet::decRef() noexcept {
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Locale::Locale() noexcept : table_(global.table_) {
  incRef();
}

Locale::Locale(const Locale& other) noexcept : table_(other.table_) {
  incRef();
}

Locale::Locale(int countryId) : table_(nullptr) {
  // The country's table is built first, so a failure (an unconvertible
  // default charset) leaves nothing behind.
  const Locale country = getCountryLocale(countryId);
  table_ = country.table_;
  // Must precede the end of country's scope, which gives up that handle's reference.
  incRef();
}

Locale::Locale(create_empty) : table_(nullptr) {
  buildCnt(2);
  facetsRefs() = 1;
}

Locale::~Locale() {
  decRef();
}

Locale& Locale::operator=(const Locale& other) noexcept {
  if (table_ != other.table_) {
    __atomic_add_fetch(&other.table_[1], 1, __ATOMIC_RELAXED);
    decRef();
    table_ = other.table_;
  }
  return *this;
}

void Locale::incRef() noexcept {
  __atomic_add_fetch(&table_[1], 1, __ATOMIC_RELAXED);
}

void Locale::decRef() noexcept {
  if (table_ != nullptr && __atomic_sub_fetch(&table_[1], 1, __ATOMIC_ACQ_REL) == 0) freeFacets();
}

void Locale::freeFacets() noexcept {
  const std::uintptr_t count = facetsCnt();
  for (std::uintptr_t k = 2; k < count; ++k) {
    if (table_[k] != 0) facetAt(k)->decRef();
  }
  delete[] table_;
  table_ = nullptr;
}

void Locale::buildCnt(unsigned n) {
  table_ = new std::uintptr_t[n]();
  table_[0] = n;
}

void Locale::installFacet(unsigned& typeId, Facet* facet) {
  unsigned id = __atomic_load_n(&typeId, __ATOMIC_ACQUIRE);
  if (id == 0) {
    std::lock_guard<std::mutex> lock(g_idMutex);
    // Read again under the lock: another thread may have numbered this type since the first look.
    id = typeId;
    if (id == 0) {
      id = ++g_lastId;
      __atomic_store_n(&typeId, id, __ATOMIC_RELEASE);
    }
  }

  const std::uintptr_t oldCount = facetsCnt();
  // Grows only when needed: id 4 in a table of 2 words gives 5, with words 2 and 3 empty.
  const unsigned count = std::max<unsigned>(static_cast<unsigned>(oldCount), id + 1);
  std::uintptr_t* fresh = new std::uintptr_t[count]();
  fresh[0] = count;
  fresh[1] = 1;
  std::copy(table_ + 2, table_ + oldCount, fresh + 2);
  fresh[id] = reinterpret_cast<std::uintptr_t>(facet);
  // The new table takes its references before decRef(), which may free the old table and would
  // otherwise delete facets they share. A replaced facet gets none here.
  for (unsigned k = 2; k < count; ++k) {
    if (fresh[k] != 0) reinterpret_cast<Facet*>(fresh[k])->incRef();
  }
  decRef();
  table_ = fresh;
}

Locale LocaleAware::imbue(const Locale& locale) {
  Locale previous = locale_;
  locale_ = locale;
  return previous;
}

}  // namespace tools
