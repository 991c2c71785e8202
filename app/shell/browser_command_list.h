#pragma once

// The engines the loaded plugins offer, numbered once at start-up in the
// natural order of their short names. An engine's position here, its
// engine index, is how the whole user interface names it: its ribbon
// button and command (ID_BROWSER_FIRST + index), the workspaces' map of
// shown engines, the engine a browser view is created for, and the order
// of every engine list.
//
//   BrowserCommandList& list = GetBrowserCommandList();
//   list.Fill(GetPluginManagerHolder().GetEngines());    // once, after the plugins loaded
//   for (std::size_t i = 0; i < list.GetCount(); ++i)
//     if (list[i].commandId != BrowserCommandList::kNoCommand) AddButton(list[i].commandId, list[i].name);
//   qvengine::PluginProvider* engine = list.GetProvider(BrowserCommandList::IndexOfCommand(id));
//
// Order: ascending by CompareNaturalOrder of the short names (letters
// without regard to case, runs of digits by value). The sort is stable:
// engines whose names compare equal keep the plugin manager's order, so the
// order is the same at every start with the same plugins.
//
// Only ten engine commands exist (ID_BROWSER_FIRST to ID_BROWSER_FIRST + 9,
// the ids after them belong to other commands): engines from the eleventh
// on stay in the list with their index but get kNoCommand, so no button
// and no command.
//
// The list points to the providers of the plugin holder's engine manager
// and never releases them; after ReleasePlugins its pointers must not be
// used. Filled once and never changed, so engine indices are stable for
// the run; readers index it directly.
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace qvengine {
class PluginProvider;
}

// The ribbon command of engine index 0.
constexpr unsigned int ID_BROWSER_FIRST = 32784;

class BrowserCommandList {
 public:
  // The number of engine commands (engine indices 0 to 9).
  static constexpr unsigned int kCommandCount = 10;
  // The command id of an engine that has no command.
  static constexpr unsigned int kNoCommand = 0;

  struct Entry {
    unsigned int commandId;
    qvengine::PluginProvider* provider;
    // The engine's short name (the sort key and the button's caption).
    wxString name;
  };

  BrowserCommandList() = default;
  BrowserCommandList(const BrowserCommandList&) = delete;
  BrowserCommandList& operator=(const BrowserCommandList&) = delete;

  // Fills the list from the engines, in the order the plugin holder lists
  // them; the names are their short_browser_name. Only the first fill
  // counts: later calls change nothing.
  void Fill(const std::vector<qvengine::PluginProvider*>& engines);
  // The same with the names given.
  void Fill(const std::vector<std::pair<wxString, qvengine::PluginProvider*>>& engines);

  bool IsFilled() const { return filled_; }
  std::size_t GetCount() const { return entries_.size(); }
  const Entry& operator[](std::size_t index) const { return entries_[index]; }
  // The provider of an engine index; null outside the list.
  qvengine::PluginProvider* GetProvider(int index) const;
  // The display name of an engine index: its provider's browser_name;
  // empty outside the list.
  wxString GetBrowserName(int index) const;

  // The engine index of a command id; -1 for an id that is no engine
  // command.
  static int IndexOfCommand(unsigned int commandId);
  // The command id of an engine index; kNoCommand from index 10 on.
  static unsigned int CommandOfIndex(std::size_t index);

 private:
  std::vector<Entry> entries_;
  bool filled_ = false;
};

// The display name of the engine with that index in the program's browser
// command list (GetBrowserCommandList), as its provider reports it; empty
// for an index outside the list. User-interface thread.
wxString GetPluginBrowserName(int engineIndex);
