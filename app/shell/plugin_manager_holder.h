#pragma once

// The program's one owner of the engine library's plugin manager: loads
// the engine plugins once, with the plugins the user switched off, keeps a
// record per plugin library (for the Options dialog's Plugins page and for
// config.ini) and the engines whose host started, and releases them all.
//
//   PluginManagerHolder& holder = GetPluginManagerHolder();   // UI thread, after GTK started
//   holder.LoadPlugins(GetGeneralSettings().RestrictedPlugins);
//   GetBrowserCommandList().Fill(holder.GetEngines());
//   ...
//   holder.ReleasePlugins();                                    // the main frame's destruction
//
// The manager is made with the holder: its constructor adopts the
// constructing thread as the process's GTK thread, so the holder is made
// on the user-interface thread once wx started GTK, and every call comes
// from that thread.
//
// LoadPlugins (only the first call after creation or a release does
// anything) blocks until every engine of every enabled plugin has started
// or failed. A plugin whose file name ("webkit.so") or full path equals a
// switched-off name exactly is listed, with enabled 0, but starts no
// engine. An engine that does not start is dropped and counted in
// GetInvalidCount. A plugins folder that is missing or cannot be listed
// gives no records and no engines.
//
// LoadPlugins may also run in three steps, so the caller builds its windows
// while the hosts start:
//
//   holder.DescribePlugins(restricted);   // the libraries described: the records; no host yet
//   holder.StartPlugins();                // one host per enabled engine starting
//   BuildWindows();                       // nothing here may use an engine
//   holder.FinishLoadingPlugins();        // as LoadPlugins returns: the engines, the invalid count
//
// DescribeAndStartPlugins may stand for the first two steps. Each step does
// something only once per load, and only after the one before it;
// LoadPlugins runs whatever steps are left. IsLoaded holds once the last
// step has run.
//
// GetRestrictedPlugins rebuilds the switched-off list from the records, so
// a switched-off name that matches no plugin is gone from the next save.
//
// Threads: the user-interface thread; the manager's own threads never
// touch the holder.

#include <wx/string.h>

#include <boost/function.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/plugin_manager.h"

namespace qvengine {
class PluginProvider;
}

struct PluginRecord {
  // 0 for a plugin that was switched off; the Plugins page writes its check
  // box here on Apply.
  std::int32_t enabled = 0;
  // The library's file name.
  wxString fileName;
  wxString name;
  wxString description;
};

class PluginManagerHolder {
 public:
  // A manager with the system's defaults.
  PluginManagerHolder();
  // A manager told where its host program is and how fast its watchdogs
  // run (tests).
  explicit PluginManagerHolder(qvengine::plugin_manager_environment environment);
  PluginManagerHolder(const PluginManagerHolder&) = delete;
  PluginManagerHolder& operator=(const PluginManagerHolder&) = delete;
  ~PluginManagerHolder();

  void LoadPlugins(const std::vector<wxString>& restricted);
  void DescribePlugins(const std::vector<wxString>& restricted);
  void StartPlugins();
  // The first two steps in one pass: each enabled plugin's hosts start as
  // soon as it is described, while the next library is described; the
  // plugins switched off are described, and recorded, by
  // FinishLoadingPlugins.
  void DescribeAndStartPlugins(const std::vector<wxString>& restricted);
  void FinishLoadingPlugins();
  // Ends every host and releases every engine and plugin; the records and
  // engines are empty afterwards, and LoadPlugins may run again.
  void ReleasePlugins();

  // The fileName of every record whose enabled is 0, in record order,
  // joined with ","; empty when every plugin is enabled.
  wxString GetRestrictedPlugins() const;

  std::size_t GetRecordCount() const { return records_.size(); }
  const PluginRecord& GetRecord(std::size_t index) const { return records_[index]; }
  void SetRecordEnabled(std::size_t index, std::int32_t enabled) { records_[index].enabled = enabled; }
  // Adds a record as LoadPlugins would (tests of the Options dialog, whose
  // process has no plugins beside it).
  void AddRecordForTest(const PluginRecord& record) { records_.push_back(record); }

  // The engines that started, in the manager's order; the manager owns
  // them until ReleasePlugins.
  const std::vector<qvengine::PluginProvider*>& GetEngines() const { return engines_; }
  // The number of engines that did not start.
  unsigned GetInvalidCount() const { return invalidCount_; }
  bool IsLoaded() const { return stage_ == Stage::kLoaded; }

  // Asks every engine host to drop the keyboard focus; done runs once, on a
  // thread of the engine library, when all answered.
  void GlobalLoseFocus(boost::function<void()> done);

  qvengine::IpPluginManager& GetManager() { return *manager_; }

 private:
  // Runs describe with the switched-off names, then records the plugins it
  // described. AddNewRecords records the plugins described since the last
  // records.
  void Describe(const std::vector<wxString>& restricted,
                const std::function<void(const tools::module_vector<tools::module_wstring>&)>& describe);
  void AddNewRecords();

  std::vector<PluginRecord> records_;
  std::vector<qvengine::PluginProvider*> engines_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  enum class Stage { kNone, kDescribed, kStarted, kLoaded };
  Stage stage_ = Stage::kNone;
  unsigned invalidCount_ = 0;
};
