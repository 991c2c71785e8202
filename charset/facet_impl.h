#pragma once

// The library's implementations of the facet interfaces, built by
// getCountryLocale from the charset database.

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <boost/thread/mutex.hpp>

#include "charset/facets.h"

namespace tools {

using CharsetNamePairs = std::vector<std::pair<module_u16string, module_u16string>>;
using CharsetAliases = std::multimap<module_u16string, module_u16string>;

// A list of names for one of the three charset facet kinds T.
template <class T>
class CharsetsContainerFacet final : public T {
 public:
  CharsetsContainerFacet() = default;
  explicit CharsetsContainerFacet(std::vector<module_u16string> names) : names_(std::move(names)) {}

  unsigned doCount() const override { return static_cast<unsigned>(names_.size()); }
  const module_u16string& at(unsigned i) const override {
    if (i >= names_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return names_[i];
  }
  bool hasCharset(const char16_t* name) const override;
  bool hasCharset(const char* name) const override;

  void add(const module_u16string& name) { names_.push_back(name); }

 private:
  std::vector<module_u16string> names_;
};

extern template class CharsetsContainerFacet<UniversalCharsets>;
extern template class CharsetsContainerFacet<CountryCharsets>;
extern template class CharsetsContainerFacet<RegionCharsets>;

class CountryInfoImpl final : public CountryInfo {
 public:
  CountryInfoImpl(int countryId, module_u16string name) : countryId_(countryId), name_(std::move(name)) {}
  int doGetCountryId() const override { return countryId_; }
  const module_u16string& getCountryName() const override { return name_; }

 private:
  int countryId_;
  module_u16string name_;
};

class AreaInfoImpl final : public AreaInfo {
 public:
  struct Entry {
    int areaCode;
    module_u16string name;
    std::vector<module_u16string> charsets;
  };

  int doCount() const override { return static_cast<int>(entries_.size()); }
  module_u16string name(int i) const override { return entries_[static_cast<std::size_t>(i)].name; }
  const std::vector<module_u16string>& charsets(int i) const override {
    return entries_[static_cast<std::size_t>(i)].charsets;
  }

  // Finds the entry of areaCode (appending one when there is none) and
  // replaces its name and charsets, or only its name.
  void setEntry(int areaCode, const module_u16string& name, const std::vector<module_u16string>& charsets);
  void setEntryName(int areaCode, const module_u16string& name);

 private:
  Entry& entry(int areaCode);
  std::vector<Entry> entries_;
};

class CharsetNamesImpl final : public CharsetNames {
 public:
  // An alias listed under several ICU names resolves to the one that comes
  // last in the alias list's order (ICU names ascending).
  CharsetNamesImpl(const CharsetNamePairs& humanReadable, const CharsetAliases& aliases);

  module_u16string fromICUToHumanReadable(const module_u16string& name) const override;
  module_u16string fromHumanReadableToICU(const module_u16string& name) const override;
  module_u16string fromAliasToICUName(const module_u16string& alias) const override;
  module_u16string_list getCharsetAliases(const module_u16string& name) const override;

 private:
  CharsetNamePairs humanReadable_;
  CharsetAliases aliases_;
  std::map<module_u16string, module_u16string> icuByAlias_;
};

class DefaultConverterImpl final : public DefaultConverter {
 public:
  // A converter for "UTF-8", or for the named charset (BadCharset and
  // std::logic_error as for UnicodeConverter).
  DefaultConverterImpl();
  explicit DefaultConverterImpl(const char16_t* charset);

  exclusive_accessor<UnicodeConverter> doGet() const override { return converter_.access(); }
  boost::mutex& mutex() const { return converter_.mutex(); }

 private:
  shared_resource<UnicodeConverter, boost::mutex> converter_;
};

}  // namespace tools
