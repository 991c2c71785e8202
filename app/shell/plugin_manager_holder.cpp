/*
 * Takes the plugin manager through its load stages and mirrors the outcome in records and engine
 * pointers. stage_ gates each step: a call out of turn returns without effect, so LoadPlugins can
 * simply call all three in order and complete a load already begun. Records are appended after
 * each step that may describe plugins, while engines are collected only by the last one. A release
 * resets the stage, so that loading can start over.
 */
#include "app/shell/plugin_manager_holder.h"

#include <unistd.h>

#include <boost/filesystem/exception.hpp>

#include <utility>

#include "app/utl/module_text.h"
#include "engine/plugin_provider.h"

PluginManagerHolder::PluginManagerHolder() : manager_(std::make_unique<qvengine::IpPluginManager>()) {}

PluginManagerHolder::PluginManagerHolder(qvengine::plugin_manager_environment environment)
    : manager_(std::make_unique<qvengine::IpPluginManager>(std::move(environment))) {}

PluginManagerHolder::~PluginManagerHolder() = default;

void PluginManagerHolder::LoadPlugins(const std::vector<wxString>& restricted) {
  DescribePlugins(restricted);
  StartPlugins();
  FinishLoadingPlugins();
}

void PluginManagerHolder::DescribePlugins(const std::vector<wxString>& restricted) {
  if (stage_ != Stage::kNone) return;
  // Set before the manager is called, so the later steps still run when the plugins folder could
  // not be listed.
  stage_ = Stage::kDescribed;
  Describe(restricted, [this](const tools::module_vector<tools::module_wstring>& names) {
    manager_->DescribePlugins(names);
  });
}

void PluginManagerHolder::DescribeAndStartPlugins(const std::vector<wxString>& restricted) {
  if (stage_ != Stage::kNone) return;
  // Skips kDescribed, so a later StartPlugins does nothing and no host is started twice.
  stage_ = Stage::kStarted;
  Describe(restricted, [this](const tools::module_vector<tools::module_wstring>& names) {
    manager_->StartLoadingPlugins(names, static_cast<unsigned long>(::gettid()));
  });
}

void PluginManagerHolder::Describe(
    const std::vector<wxString>& restricted,
    const std::function<void(const tools::module_vector<tools::module_wstring>&)>& describe) {
  tools::module_vector<tools::module_wstring> names;
  for (const wxString& name : restricted) names.push_back(utl::ToUtf16As<tools::module_wstring>(name));
  try {
    describe(names);
  } catch (const boost::filesystem::filesystem_error&) {
    // A plugins folder that cannot be listed is no plugins folder: the
    // listing comes before any plugin is loaded, so nothing runs.
  }
  AddNewRecords();
}

void PluginManagerHolder::AddNewRecords() {
  const auto& plugins = manager_->plugins();
  // The number of records is also the index of the first plugin not yet recorded: with 2 records
  // and 3 plugins, only index 2 is added. Existing records are left alone, including an enabled
  // value changed since.
  for (std::size_t i = records_.size(); i < plugins.size(); ++i) {
    const qvengine::BasicIpcPlugin& plugin = *plugins.at(static_cast<unsigned>(i));
    PluginRecord record;
    record.enabled = plugin.info().enabled ? 1 : 0;
    record.fileName = utl::ToWxString(plugin.file_info().file_name);
    record.name = utl::ToWxString(plugin.info().name);
    record.description = utl::ToWxString(plugin.info().description);
    records_.push_back(std::move(record));
  }
}

void PluginManagerHolder::StartPlugins() {
  if (stage_ != Stage::kDescribed) return;
  stage_ = Stage::kStarted;
  manager_->StartPlugins(static_cast<unsigned long>(::gettid()));
}

void PluginManagerHolder::FinishLoadingPlugins() {
  if (stage_ != Stage::kStarted) return;
  stage_ = Stage::kLoaded;
  manager_->WaitForPlugins(&invalidCount_);
  // The plugins switched off are described by the wait.
  AddNewRecords();
  auto& engines = manager_->browser_plugins();
  // These are borrowed pointers; the manager keeps the ownership.
  for (unsigned i = 0; i < engines.size(); ++i) engines_.push_back(engines.at(i).get());
}

void PluginManagerHolder::ReleasePlugins() {
  manager_->ReleasePlugins();
  records_.clear();
  // The manager has released the engines, so the pointers kept here must go as well.
  engines_.clear();
  stage_ = Stage::kNone;
}

wxString PluginManagerHolder::GetRestrictedPlugins() const {
  wxString joined;
  for (const PluginRecord& record : records_) {
    if (record.enabled != 0) continue;
    // The comma goes in only before a second or later name: "a.so" and "b.so" give "a.so,b.so".
    if (!joined.empty()) joined += ",";
    joined += record.fileName;
  }
  return joined;
}

void PluginManagerHolder::GlobalLoseFocus(boost::function<void()> done) {
  manager_->GlobalLoseFocus(std::move(done));
}
