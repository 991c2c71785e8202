#pragma once

// The facets a tools::Locale carries: what the library knows about the
// user's country. getCountryLocale (charsets_database.h) builds one of each
// kind from the charset database and installs them.
//
//   const auto& mine = tools::useFacet<tools::CountryCharsets>(tools::Locale::global);
//   for (unsigned i = 0; i < mine.count(); ++i) try_charset(mine.xat(i));
//   auto converter = tools::useFacet<tools::DefaultConverter>(tools::Locale::global).get();
//   converter->toUnicode(text, bytes, length);        // the lock is held while `converter` lives
//
// Every facet kind has a static id (see locale.h) and a virtual interface;
// the x-prefixed and plain non-virtual members are the entry points other
// modules call across the library boundary. Facets are immutable once built,
// except the default converter, reached only through its locked accessor.

#include <vector>

#include "charset/charset_export.h"
#include "charset/locale.h"
#include "charset/text_types.h"
#include "charset/unicode_converter.h"
#include "tools/shared_resource.h"

namespace tools {

// A list of charset names in order of preference.
class QVCHARSET_API GenericCharsetContainer : public Locale::Facet {
 public:
  GenericCharsetContainer();
  ~GenericCharsetContainer() override;

  virtual unsigned doCount() const = 0;
  // Name i; throws std::out_of_range("invalid vector<T> subscript") when i
  // is not below the count.
  virtual const module_u16string& at(unsigned i) const = 0;
  // Exact, case-sensitive search; the narrow form takes UTF-8.
  virtual bool hasCharset(const char16_t* name) const = 0;
  virtual bool hasCharset(const char* name) const = 0;

  unsigned count() const;
  const module_u16string& xat(unsigned i) const;
  bool xhasCharset(const char16_t* name) const;
  bool xhasCharset(const char* name) const;
};

// Charsets tried first in every country.
class QVCHARSET_API UniversalCharsets : public GenericCharsetContainer {
 public:
  ~UniversalCharsets() override;
  static unsigned id;
};

// The charsets of the user's country.
class QVCHARSET_API CountryCharsets : public GenericCharsetContainer {
 public:
  ~CountryCharsets() override;
  static unsigned id;
};

// The charsets of the area the user's country belongs to.
class QVCHARSET_API RegionCharsets : public GenericCharsetContainer {
 public:
  ~RegionCharsets() override;
  static unsigned id;
};

// The user's country: its Windows country id and its name.
class QVCHARSET_API CountryInfo : public Locale::Facet {
 public:
  CountryInfo();
  ~CountryInfo() override;

  virtual int doGetCountryId() const = 0;
  virtual const module_u16string& getCountryName() const = 0;

  int getCountryId() const;
  const module_u16string& xgetCountryName() const;

  static unsigned id;
};

// The areas (groups of countries) with their names and charsets. Callers
// keep indexes within 0 <= i < count().
class QVCHARSET_API AreaInfo : public Locale::Facet {
 public:
  AreaInfo();
  ~AreaInfo() override;

  virtual int doCount() const = 0;
  virtual module_u16string name(int i) const = 0;
  virtual const std::vector<module_u16string>& charsets(int i) const = 0;

  int count() const;
  module_u16string xname(int i) const;
  const std::vector<module_u16string>& xcharsets(int i) const;

  static unsigned id;
};

// Names of charsets: ICU's names, names shown to people, aliases. Each
// lookup gives its argument back unchanged when it knows no answer.
class QVCHARSET_API CharsetNames : public Locale::Facet {
 public:
  CharsetNames();
  ~CharsetNames() override;

  virtual module_u16string fromICUToHumanReadable(const module_u16string& name) const = 0;
  virtual module_u16string fromHumanReadableToICU(const module_u16string& name) const = 0;
  virtual module_u16string fromAliasToICUName(const module_u16string& alias) const = 0;
  // Every alias of an ICU name, in data order; empty when it has none.
  virtual module_u16string_list getCharsetAliases(const module_u16string& name) const = 0;

  module_u16string xfromICUToHumanReadable(const module_u16string& name) const;
  module_u16string xfromHumanReadableToICU(const module_u16string& name) const;
  module_u16string xfromAliasToICUName(const module_u16string& alias) const;
  module_u16string_list xgetCharsetAliases(const module_u16string& name) const;

  static unsigned id;
};

// The country's default converter. The accessor holds the converter's lock
// for its lifetime (taking it is a thread interruption point); a thread must
// not ask for a second accessor while it holds one. The accessor must not
// outlive the locale it came from.
class QVCHARSET_API DefaultConverter : public Locale::Facet {
 public:
  DefaultConverter();
  ~DefaultConverter() override;

  virtual exclusive_accessor<UnicodeConverter> doGet() const = 0;
  exclusive_accessor<UnicodeConverter> get() const;

  static unsigned id;
};

}  // namespace tools
