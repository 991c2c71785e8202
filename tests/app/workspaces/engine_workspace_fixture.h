#pragma once

// What the workspace tests with real test engines share: the browser
// entries of the test engine, each writing its journal to a file of the
// test's own; the plugin holder that starts one plugrun of the build tree
// per entry and puts them into the workspaces' engine table; the workspace
// record of a test's key made afresh; and the closing of a test's top
// frame. Everything here runs on the main (wx) thread. A test keeps its own
// main window, its workspace and its entries.

#include <wx/app.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "engine/application_settings.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"
#include "tests/app/workspaces/engine_library_fixture.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace qv_test {

// A browser entry of the test engine named name (also its short name) that
// writes its journal to journal.
inline std::string engine_entry(const std::string& name, const std::string& journal) {
  return "name=" + name + "\nshort_name=" + name + "\njournal_file=" + journal + "\n";
}

// The lines of a journal file (none when there is no file yet).
inline std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The indexes, from from on, of the lines that start with prefix and end
// with suffix.
inline std::vector<std::size_t> find_lines(const std::vector<std::string>& lines, const std::string& prefix,
                                           const std::string& suffix, std::size_t from = 0) {
  std::vector<std::size_t> found;
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind(prefix, 0) == 0 && line.size() >= prefix.size() + suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      found.push_back(i);
  }
  return found;
}

// The page script of the build tree (QV.js), as the program's start reads
// it; false when the file cannot be read.
inline bool read_built_page_script(tools::module_wstring& script) {
  std::ifstream in(QV_OUTPUT_DIR "/QV.js", std::ios::binary);
  if (!in.good()) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  script = tools::windows::utf8_to_utf16(bytes);
  return true;
}

// The workspace record of key made afresh (the whole context is torn down
// first), the tab in key's mode, with a fixed browser size of 1280 by 3000
// pixels; the settings are returned for the test's own values.
inline CQVContextData& fresh_workspace_record(const CQVWorkspaceKey& key) {
  CQVContext::Teardown();
  CQVContext::Instance().GetTab(key.tab)->mode = key.mode;
  CQVContextData& settings = GetContextData(key)->settings;
  settings->automaticSize = 0;
  settings->browserWidth = 1280;
  settings->browserHeight = 3000;
  return settings;
}

// The test engines of one test: an install folder with the test engine,
// the page script the engines are given, and the plugin manager whose
// browser plugins, sorted by name, make the engine table. release() (or
// the destructor) empties the table, ends the hosts and puts the
// application settings back; call it after the windows that use the
// engines are gone.
class workspace_engines {
 public:
  workspace_engines() = default;
  workspace_engines(const workspace_engines&) = delete;
  workspace_engines& operator=(const workspace_engines&) = delete;
  ~workspace_engines() { release(); }

  // Starts the hosts of the install folder's one plugin, the test engine
  // with one host per entry unless another file of the build's plugins
  // folder is named (then entries are left unset); returns how many
  // browser plugins the manager loaded (the test asserts the number it
  // expects). The order of the manager's plugins is its own: the table is
  // sorted by browser name, so journals are told apart by name.
  // Each file of also (of the build's plugins folder) is linked beside it.
  std::size_t load(const std::vector<std::string>& entries,
                   const tools::module_wstring& page_script = u"/* page script */ 'OK';",
                   const std::string& plugin = "testengine.so", const std::vector<std::string>& also = {}) {
    install_ = std::make_unique<install_folder>(plugin);
    for (const std::string& other : also)
      boost::filesystem::create_symlink(QV_OUTPUT_DIR "/plugins/" + other,
                                        install_->path() / "plugins" / other);
    qvengine::get_global_application_settings().page_script = page_script;
    if (!entries.empty()) install_folder::set_entries(entries);
    qvengine::plugin_manager_environment environment = install_folder::environment();
    environment.content.script_clock = script_clock_;
    manager_ = std::make_unique<qvengine::IpPluginManager>(environment);
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
    engines_.clear();
    for (std::size_t i = 0; i < manager_->browser_plugins().size(); ++i)
      engines_.push_back(manager_->browser_plugins().at(i).get());
    std::sort(engines_.begin(), engines_.end(), [](qvengine::PluginProvider* a, qvengine::PluginProvider* b) {
      return a->browser_name() < b->browser_name();
    });
    SetBrowserEngines(engines_);
    return engines_.size();
  }

  // The clock the engines' script waits count on, for the next load; empty
  // (the default): the steady clock.
  void set_script_clock(std::function<std::chrono::steady_clock::time_point()> clock) {
    script_clock_ = std::move(clock);
  }

  void release() {
    if (!install_ && !manager_) return;
    SetBrowserEngines({});
    engines_.clear();
    if (manager_) manager_->ReleasePlugins();
    manager_.reset();
    qvengine::get_global_application_settings().page_script.clear();
    install_.reset();
  }

  qvengine::IpPluginManager& manager() const { return *manager_; }
  const install_folder& folder() const { return *install_; }
  // The engine table as load() made it, in name order (the program numbers
  // its engines in that order).
  const std::vector<qvengine::PluginProvider*>& engines() const { return engines_; }

 private:
  std::unique_ptr<install_folder> install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  std::vector<qvengine::PluginProvider*> engines_;
  std::function<std::chrono::steady_clock::time_point()> script_clock_;
};

// Destroys the test's top frame (when there is one) and runs what its
// destruction posted.
inline void close_top_frame(wxFrame* frame) {
  if (frame != nullptr) {
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
  }
  wx_pump_pending();
}

}  // namespace qv_test
