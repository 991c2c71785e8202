#include "app/utl/teardown_list.h"

#include <stdexcept>
#include <type_traits>

#include "app/utl/lazy_singleton.h"

namespace utl {

// No exit-time destructor may run for a singleton or its creation lock.
static_assert(std::is_trivially_destructible<LazySingleton<int>>::value,
              "a LazySingleton must not be destroyed at exit");

const char kUsedAfterTeardown[] = "process-wide object used after the program's teardown";

TeardownList& TeardownList::Process() {
  // Leaked on purpose: no exit-time destructor can run before a late caller.
  static TeardownList* list = new TeardownList;
  return *list;
}

void TeardownList::Add(std::string name, std::function<void()> teardown) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (running_) throw std::logic_error(kUsedAfterTeardown);
  entries_.emplace_back(std::move(name), std::move(teardown));
}

void TeardownList::Run() {
  std::vector<std::pair<std::string, std::function<void()>>> entries;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    if (running_) return;
    running_ = true;
    entries.swap(entries_);
  }
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    try {
      entry->second();
    } catch (...) {
      // A teardown reports nothing; the others still run.
    }
    std::lock_guard<std::mutex> guard(mutex_);
    ran_.push_back(entry->first);
  }
  // Names() still tells what was registered.
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto& entry : entries) entries_.emplace_back(std::move(entry.first), nullptr);
}

bool TeardownList::HasRun() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return running_;
}

std::vector<std::string> TeardownList::RunNames() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return ran_;
}

std::vector<std::string> TeardownList::Names() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<std::string> names;
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

}  // namespace utl
