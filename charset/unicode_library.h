#pragma once

// Process-wide life cycle of the charset library.
//
//   tools::unicodeLibInitialize();          // engine start-up: default locale installed
//   {
//     auto utf8 = tools::getUtf8Converter(); // locked while `utf8` lives
//     utf8->fromUnicode(bytes, name.data(), static_cast<int>(name.size()));
//   }
//   tools::unicodeLibShutdown();            // engine shut-down
//
// Start and stop are counted: the first start runs the start-up callbacks
// (the library's own callback installs the locale of country id 0 as
// Locale::classic and Locale::global), the stop that brings the count back
// to 0 runs the shut-down callbacks. Each callback runs once in the
// process's life: a later start-stop cycle runs nothing, and the locales
// keep what they hold. Start, stop and callback registration are made by one
// thread at a time (callers serialise them). After the library's static
// objects are destroyed at unload, start and stop throw
// std::logic_error("Dead Reference Detected").

#include <cstdint>
#include <map>

#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>

#include "charset/charset_export.h"
#include "charset/locale.h"
#include "charset/unicode_converter.h"
#include "tools/shared_resource.h"

namespace tools {

QVCHARSET_API void unicodeLibInitialize();
QVCHARSET_API void unicodeLibShutdown();

// The library's shared UTF-8 converter; works before unicodeLibInitialize.
// The accessor holds the converter's (non-recursive) lock until its last
// copy goes: a thread must not ask for a second one while it holds one.
// Taking it is a thread interruption point.
QVCHARSET_API exclusive_accessor<UnicodeConverter> getUtf8Converter();

// The DefaultConverter facet of Locale::global (see facets.h); throws
// BadFacet when the global locale has none (before the first start).
QVCHARSET_API exclusive_accessor<UnicodeConverter> getDefaultConverter();

// Callbacks kept by priority; equal priorities keep registration order.
// Running takes entries one at a time (removing each before calling it), so
// every callback runs once, and an exception leaves the entries not yet run
// in the list.
class CallbackList {
 public:
  using Callback = boost::function<void()>;
  void add(std::uint32_t priority, Callback callback) { entries_.emplace(priority, std::move(callback)); }
  // Lowest priority first, earliest registered first among equals.
  void runAscending();
  // Highest priority first, latest registered first among equals.
  void runDescending();
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::multimap<std::uint32_t, Callback> entries_;
};

// The counted start and stop. One object per process (see
// unicodeLibInitialize); separate objects exist only in tests.
class UnicodeLibrary {
 public:
  void initialize();
  void shutdown();
  void registerCallback(std::uint32_t priority, CallbackList::Callback callback) {
    initCallbacks_.add(priority, std::move(callback));
  }
  void registerShutdownCallback(std::uint32_t priority, CallbackList::Callback callback) {
    shutdownCallbacks_.add(priority, std::move(callback));
  }
  std::int32_t useCount() const { return useCount_; }

 private:
  std::int32_t useCount_ = 0;
  CallbackList initCallbacks_;
  CallbackList shutdownCallbacks_;
};

namespace detail {

// The process's library object (created on first use; throws after unload).
UnicodeLibrary& unicodeLibrary();

// Adds a start-up callback to the process's library object.
void registerLibraryCallback(std::uint32_t priority, CallbackList::Callback callback);

// The locale object that Locale::classic refers to, for the code that
// replaces its table.
Locale& classicLocaleObject();

// The lock of the shared UTF-8 converter.
boost::mutex& sharedUtf8ConverterMutex();

// Replaces the classic locale's table by the default country locale's and
// lets Locale::global share it.
void installDefaultGlobalLocale();

}  // namespace detail

}  // namespace tools
