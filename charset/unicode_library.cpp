/*
 * Counts starts and stops of the library and runs the registered callbacks when the count leaves
 * or returns to zero. Static objects hold the locales, the library object and the shared UTF-8
 * converter; the start-up callback registered here fills the locales on the first start.
 */
#include "charset/unicode_library.h"

#include <iterator>

#include "charset/charsets_database.h"
#include "charset/dead_reference_guard.h"
#include "charset/facets.h"

namespace tools {

// ------------------------------------------------------------- CallbackList

void CallbackList::runAscending() {
  while (!entries_.empty()) {
    auto first = entries_.begin();
    // The callback is copied out because erasing destroys the stored one. The loop looks up the
    // first entry afresh each time, so a callback may add entries, and they run in this same pass.
    Callback callback = first->second;
    entries_.erase(first);
    callback();
  }
}

void CallbackList::runDescending() {
  while (!entries_.empty()) {
    // With priorities 1, 5, 5 the later registered 5 runs first, then the earlier 5, then 1.
    auto last = std::prev(entries_.end());
    Callback callback = last->second;
    entries_.erase(last);
    callback();
  }
}

// ----------------------------------------------------------- UnicodeLibrary

void UnicodeLibrary::initialize() {
  // The old count decides: of two nested starts, the one that sees 0 runs the callbacks and the
  // one that sees 1 does not.
  if (useCount_++ == 0) initCallbacks_.runAscending();
}

void UnicodeLibrary::shutdown() {
  if (--useCount_ == 0) shutdownCallbacks_.runDescending();
}

// ---------------------------------------------------- the library's statics
//
// Created when the library is loaded, in this order, and destroyed at
// unload in the reverse order: the classic locale object, the global
// locale, the library object with its one start-up callback, the shared
// UTF-8 converter.

namespace {

Locale g_classic{Locale::create_empty()};

}  // namespace

const Locale& Locale::classic = g_classic;
Locale Locale::global{Locale::create_empty()};

namespace {

detail::lazy_singleton<UnicodeLibrary> g_library;

// The comma expression gives the void call a value, so registration happens while statics are
// initialised. It must stay below g_library, which it uses.
const bool g_registered = (detail::registerLibraryCallback(256, &detail::installDefaultGlobalLocale), true);

shared_resource<UnicodeConverter, boost::mutex> g_sharedUtf8Converter(std::in_place,
                                                                      UnicodeConverter("UTF-8"));

}  // namespace

namespace detail {

UnicodeLibrary& unicodeLibrary() {
  return g_library.get();
}

void registerLibraryCallback(std::uint32_t priority, CallbackList::Callback callback) {
  unicodeLibrary().registerCallback(priority, std::move(callback));
}

Locale& classicLocaleObject() {
  return g_classic;
}

boost::mutex& sharedUtf8ConverterMutex() {
  return g_sharedUtf8Converter.mutex();
}

void installDefaultGlobalLocale() {
  // Assigning into the existing object keeps Locale::classic valid, since that reference is bound
  // to g_classic.
  g_classic = getDefaultLocale();
  Locale::global = g_classic;
}

}  // namespace detail

void unicodeLibInitialize() {
  detail::unicodeLibrary().initialize();
}

void unicodeLibShutdown() {
  detail::unicodeLibrary().shutdown();
}

exclusive_accessor<UnicodeConverter> getUtf8Converter() {
  return g_sharedUtf8Converter.access();
}

exclusive_accessor<UnicodeConverter> getDefaultConverter() {
  return useFacet<DefaultConverter>(Locale::global).get();
}

}  // namespace tools
