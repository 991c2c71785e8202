/*
 * Holds the non-virtual entry points of the facet interfaces, which forward to virtual functions,
 * and the classes that implement those functions over plain containers. Charset lists and areas
 * are searched linearly, while aliases get a reverse map built once in the constructor. The const
 * lookups change no state, so the filling calls, such as setEntry, belong before a facet is
 * shared. The default converter differs: it is used through an accessor that holds its lock.
 */
#include "charset/facets.h"

#include <algorithm>

#include "charset/facet_impl.h"

namespace tools {

// Each kind needs its own variable. They are constant-initialised, so they hold zero before any
// dynamic initialiser runs.
unsigned UniversalCharsets::id = 0;
unsigned CountryCharsets::id = 0;
unsigned RegionCharsets::id = 0;
unsigned CountryInfo::id = 0;
unsigned AreaInfo::id = 0;
unsigned CharsetNames::id = 0;
unsigned DefaultConverter::id = 0;

// ------------------------------------------------------------- interfaces

GenericCharsetContainer::GenericCharsetContainer() : Locale::Facet(0) {}
GenericCharsetContainer::~GenericCharsetContainer() = default;
unsigned GenericCharsetContainer::count() const {
  return doCount();
}
// Adds no check of its own: the range test and its exception come from the implementation's at().
const module_u16string& GenericCharsetContainer::xat(unsigned i) const {
  return at(i);
}
bool GenericCharsetContainer::xhasCharset(const char16_t* name) const {
  return hasCharset(name);
}
bool GenericCharsetContainer::xhasCharset(const char* name) const {
  return hasCharset(name);
}

// Defined out of line so that, under the Itanium C++ ABI, the vtable and type information of each
// class are emitted in this one place.
UniversalCharsets::~UniversalCharsets() = default;
CountryCharsets::~CountryCharsets() = default;
RegionCharsets::~RegionCharsets() = default;

CountryInfo::CountryInfo() : Locale::Facet(0) {}
CountryInfo::~CountryInfo() = default;
int CountryInfo::getCountryId() const {
  return doGetCountryId();
}
const module_u16string& CountryInfo::xgetCountryName() const {
  return getCountryName();
}

AreaInfo::AreaInfo() : Locale::Facet(0) {}
AreaInfo::~AreaInfo() = default;
int AreaInfo::count() const {
  return doCount();
}
module_u16string AreaInfo::xname(int i) const {
  return name(i);
}
// With AreaInfoImpl the reference points into its entry list, so it holds only while the facet
// lives and no entry is added or replaced.
const std::vector<module_u16string>& AreaInfo::xcharsets(int i) const {
  return charsets(i);
}

CharsetNames::CharsetNames() : Locale::Facet(0) {}
CharsetNames::~CharsetNames() = default;
module_u16string CharsetNames::xfromICUToHumanReadable(const module_u16string& name) const {
  return fromICUToHumanReadable(name);
}
module_u16string CharsetNames::xfromHumanReadableToICU(const module_u16string& name) const {
  return fromHumanReadableToICU(name);
}
module_u16string CharsetNames::xfromAliasToICUName(const module_u16string& alias) const {
  return fromAliasToICUName(alias);
}
module_u16string_list CharsetNames::xgetCharsetAliases(const module_u16string& name) const {
  return getCharsetAliases(name);
}

DefaultConverter::DefaultConverter() : Locale::Facet(0) {}
DefaultConverter::~DefaultConverter() = default;
exclusive_accessor<UnicodeConverter> DefaultConverter::get() const {
  return doGet();
}

// --------------------------------------------------------- implementations

template <class T>
bool CharsetsContainerFacet<T>::hasCharset(const char16_t* name) const {
  // Null counts as not found; building a string from it would be undefined behaviour.
  if (name == nullptr) return false;
  const module_u16string wanted(name);
  return std::find(names_.begin(), names_.end(), wanted) != names_.end();
}

template <class T>
bool CharsetsContainerFacet<T>::hasCharset(const char* name) const {
  if (name == nullptr) return false;
  module_u16string wide;
  // A converter made for this call keeps the search independent of the shared default converter
  // and its lock. The converted name then goes through the UTF-16 overload, so both forms compare
  // alike.
  UnicodeConverter("UTF-8").toUnicode(wide, name, -1);
  return hasCharset(wide.c_str());
}

// The header declares these as extern templates, so other files rely on the code generated here. A
// new list kind needs a line in both places, or linking fails.
template class CharsetsContainerFacet<UniversalCharsets>;
template class CharsetsContainerFacet<CountryCharsets>;
template class CharsetsContainerFacet<RegionCharsets>;

// The returned reference is good only until the next append, which may move the entries; the
// setters use it at once.
AreaInfoImpl::Entry& AreaInfoImpl::entry(int areaCode) {
  for (Entry& e : entries_) {
    if (e.areaCode == areaCode) return e;
  }
  // A new entry starts without charsets, so setEntryName on an unknown area code leaves an area
  // that has a name and an empty list.
  entries_.push_back(Entry{areaCode, module_u16string(), {}});
  return entries_.back();
}

void AreaInfoImpl::setEntry(int areaCode, const module_u16string& name,
                            const std::vector<module_u16string>& charsets) {
  Entry& e = entry(areaCode);
  e.name = name;
  e.charsets = charsets;
}

void AreaInfoImpl::setEntryName(int areaCode, const module_u16string& name) {
  entry(areaCode).name = name;
}

CharsetNamesImpl::CharsetNamesImpl(const CharsetNamePairs& humanReadable, const CharsetAliases& aliases)
    : humanReadable_(humanReadable), aliases_(aliases) {
  // Inverts the ICU-name-to-alias list. Assignment overwrites, so with pairs (A, x) and (B, x) the
  // alias x ends up at B.
  for (const auto& entry : aliases_) icuByAlias_[entry.second] = entry.first;
}

module_u16string CharsetNamesImpl::fromICUToHumanReadable(const module_u16string& name) const {
  for (const auto& pair : humanReadable_) {
    if (pair.first == name) return pair.second;
  }
  return name;
}

// The first match wins, so the two directions need not be inverse: with pairs (A, X) and (B, X), B
// is shown as X but X goes back to A.
module_u16string CharsetNamesImpl::fromHumanReadableToICU(const module_u16string& name) const {
  for (const auto& pair : humanReadable_) {
    if (pair.second == name) return pair.first;
  }
  return name;
}

// A name that is not a listed alias comes back unchanged, so callers can pass an ICU name without
// checking first.
module_u16string CharsetNamesImpl::fromAliasToICUName(const module_u16string& alias) const {
  auto it = icuByAlias_.find(alias);
  return it != icuByAlias_.end() ? it->second : alias;
}

module_u16string_list CharsetNamesImpl::getCharsetAliases(const module_u16string& name) const {
  module_u16string_list result;
  // Equal keys in a multimap keep their insertion order, which gives the aliases in data order.
  auto range = aliases_.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) result.push_back(it->second);
  return result;
}

DefaultConverterImpl::DefaultConverterImpl() : converter_(std::in_place, UnicodeConverter("UTF-8")) {}

// If the converter cannot be built for the charset, the exception leaves this constructor and no
// facet comes into being.
DefaultConverterImpl::DefaultConverterImpl(const char16_t* charset)
    : converter_(std::in_place, UnicodeConverter(charset)) {}

}  // namespace tools
