/*
 * Keeps the engine-wide state that loads depend on: the registered condition targets and the
 * values behind the debug settings. Targets live in lists under one mutex, and removal moves a
 * node to a second list instead of freeing it, so addresses handed out stay valid until
 * release_retired_targets. A changed debug entry reaches the loading threads through its on_change
 * callback, which stores the number in an atomic that current_limits reads.
 */
#include "halcyne/settings.h"

#include <atomic>
#include <list>
#include <mutex>
#include <vector>

namespace settings {

bool show_debug_settings = false;

namespace {

std::mutex g_targets_mutex;
std::list<html::ConditionTarget> g_targets;  // registered; list: stable addresses
std::list<html::ConditionTarget> g_retired;  // unregistered, kept for their addresses

// These start values must match the defaults chosen in make_defaults, whose callbacks do not run
// when the entries are first built.
std::atomic<std::uint64_t> g_max_bytes{8u << 20};
std::atomic<std::uint32_t> g_total_ms{30000};
std::atomic<bool> g_evaluate_conditions{true};
std::atomic<bool> g_log_loads{false};

class TargetRange : public tools::virtual_range_iterator<const html::ConditionTarget> {
 public:
  explicit TargetRange(std::vector<const html::ConditionTarget*> items) : items_(std::move(items)) {}
  bool has_current() const override { return position_ < items_.size(); }
  const html::ConditionTarget& current() const override { return *items_[position_]; }
  void advance() override {
    if (position_ < items_.size()) ++position_;
  }

 private:
  std::vector<const html::ConditionTarget*> items_;
  std::size_t position_ = 0;
};

tools::module_wstring text(const char* ascii) {
  tools::module_wstring out;
  for (; *ascii != '\0'; ++ascii) out.push_back(static_cast<char16_t>(*ascii));
  return out;
}

DebugValue value(const char* shown, std::int64_t number) {
  return DebugValue{text(shown), tools::module_wstring(), number};
}

// current is an index into values and must be in range.
DebugEntry entry(const char* name, const char* description, std::vector<DebugValue> values,
                 std::size_t current, boost::function<void(DebugEntry&)> on_change) {
  DebugEntry e;
  e.name = text(name);
  e.description = text(description);
  for (auto& v : values) e.values.push_back(v);
  e.value = e.values[current];
  e.on_change = std::move(on_change);
  return e;
}

// The callbacks take the entry as an argument and capture nothing, so they keep working when
// reset_debug_settings replaces the entries. 8 << 20 is 8388608 bytes.
DebugSettings make_defaults() {
  DebugSettings all;
  all.push_back(entry("Download size limit", "Largest page or style sheet the document engine loads.",
                      {value("2 MiB", 2 << 20), value("8 MiB", 8 << 20), value("32 MiB", 32 << 20)}, 1,
                      [](DebugEntry& e) { g_max_bytes = static_cast<std::uint64_t>(e.value.number); }));
  all.push_back(entry("Download time limit", "Longest time one download of the document engine may take.",
                      {value("10 s", 10000), value("30 s", 30000), value("120 s", 120000)}, 1,
                      [](DebugEntry& e) { g_total_ms = static_cast<std::uint32_t>(e.value.number); }));
  all.push_back(entry("Conditional comments",
                      "Evaluate conditional comments for every condition target, or show every target the "
                      "universal tree.",
                      {value("Evaluate", 1), value("Ignore", 0)}, 0,
                      [](DebugEntry& e) { g_evaluate_conditions = e.value.number != 0; }));
  all.push_back(entry("Load log", "Write every load of the document engine to the standard error stream.",
                      {value("Off", 0), value("On", 1)}, 0,
                      [](DebugEntry& e) { g_log_loads = e.value.number != 0; }));
  return all;
}

DebugSettings& storage() {
  static DebugSettings all = make_defaults();
  return all;
}

}  // namespace

void add_html_tree_target(const html::ConditionTarget& target) {
  // The universal target is left out because get_registered_css_targets puts it first itself; it
  // would otherwise appear twice.
  if (!target.is_valid() || target.is_universal()) return;
  std::lock_guard<std::mutex> lock(g_targets_mutex);
  for (const auto& t : g_targets)
    if (t == target) return;
  g_targets.push_back(target);
}

void remove_html_tree_target(const html::ConditionTarget& target) {
  std::lock_guard<std::mutex> lock(g_targets_mutex);
  for (auto it = g_targets.begin(); it != g_targets.end(); ++it)
    if (*it == target) {
      // splice relinks the node without copying, so pointers to the target stay good. Duplicates
      // are not registered, so one match is enough.
      g_retired.splice(g_retired.end(), g_targets, it);
      return;
    }
}

std::unique_ptr<tools::virtual_range_iterator<const html::ConditionTarget>> get_registered_css_targets() {
  std::vector<const html::ConditionTarget*> items{&html::UniversalConditionTarget};
  {
    // The lock covers only the collecting of pointers; the range can be walked later without it,
    // even if targets are removed meanwhile.
    std::lock_guard<std::mutex> lock(g_targets_mutex);
    for (const auto& t : g_targets) items.push_back(&t);
  }
  return std::make_unique<TargetRange>(std::move(items));
}

DebugSettings& get_debug_settings() {
  return storage();
}

}  // namespace settings

namespace halcyne {
namespace detail {

// Each value is read on its own, so of two settings changed at about the same moment one may show
// up without the other. The connection limit of 10000 ms has no setting.
EngineLimits current_limits() {
  return EngineLimits{settings::g_max_bytes.load(), settings::g_total_ms.load(), 10000,
                      settings::g_evaluate_conditions.load(), settings::g_log_loads.load()};
}

void reset_debug_settings() {
  auto& all = settings::storage();
  all = settings::make_defaults();
  // Assigning the entries does not touch the atomics; running the callbacks brings them back in
  // line.
  for (auto& e : all)
    if (e.on_change) e.on_change(e);
}

std::vector<html::ConditionTarget> registered_targets() {
  std::lock_guard<std::mutex> lock(settings::g_targets_mutex);
  return std::vector<html::ConditionTarget>(settings::g_targets.begin(), settings::g_targets.end());
}

// Frees the nodes that earlier ranges may still point to, so it may run only when no such pointer
// is in use. Targets still registered stay.
void release_retired_targets() {
  std::lock_guard<std::mutex> lock(settings::g_targets_mutex);
  settings::g_retired.clear();
}

}  // namespace detail
}  // namespace halcyne
