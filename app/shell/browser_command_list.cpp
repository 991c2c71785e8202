/*
 * Numbers the browser engines by sorting them once on their short names; the position then gives
 * both the entry and its command id, and IndexOfCommand and CommandOfIndex convert between the
 * two. Later lookups go through GetProvider, which does the range check for GetBrowserName as
 * well.
 */
#include "app/shell/browser_command_list.h"

#include <algorithm>

#include "app/shell/app_singletons.h"
#include "app/shell/natural_order.h"
#include "app/utl/module_text.h"
#include "engine/plugin_provider.h"

void BrowserCommandList::Fill(const std::vector<qvengine::PluginProvider*>& engines) {
  std::vector<std::pair<wxString, qvengine::PluginProvider*>> named;
  named.reserve(engines.size());
  for (qvengine::PluginProvider* engine : engines)
    named.emplace_back(utl::ToWxString(engine->short_browser_name()), engine);
  Fill(named);
}

void BrowserCommandList::Fill(const std::vector<std::pair<wxString, qvengine::PluginProvider*>>& engines) {
  // The flag is set even for an empty list of engines, so such a call uses up the one fill.
  if (filled_) return;
  filled_ = true;
  std::vector<std::pair<wxString, qvengine::PluginProvider*>> sorted = engines;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return CompareNaturalOrder(a.first, b.first) < 0; });
  entries_.clear();
  for (std::size_t i = 0; i < sorted.size(); ++i)
    entries_.push_back(Entry{CommandOfIndex(i), sorted[i].second, sorted[i].first});
}

qvengine::PluginProvider* BrowserCommandList::GetProvider(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
  return entries_[static_cast<std::size_t>(index)].provider;
}

int BrowserCommandList::IndexOfCommand(unsigned int commandId) {
  // The ten ids run from 32784 to 32793: 32786 gives index 2, while 32794 gives -1, which
  // GetProvider turns into null.
  if (commandId < ID_BROWSER_FIRST || commandId >= ID_BROWSER_FIRST + kCommandCount) return -1;
  return static_cast<int>(commandId - ID_BROWSER_FIRST);
}

unsigned int BrowserCommandList::CommandOfIndex(std::size_t index) {
  return index < kCommandCount ? ID_BROWSER_FIRST + static_cast<unsigned int>(index) : kNoCommand;
}

wxString BrowserCommandList::GetBrowserName(int index) const {
  qvengine::PluginProvider* provider = GetProvider(index);
  // Asked of the provider at each call, so the provider must still be alive, unlike for the short
  // name kept in the entry.
  return provider != nullptr ? utl::ToWxString(provider->browser_name()) : wxString();
}

wxString GetPluginBrowserName(int engineIndex) {
  return GetBrowserCommandList().GetBrowserName(engineIndex);
}
