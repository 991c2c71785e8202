#include "engine/basic_ipc_plugin.h"

#include <dlfcn.h>

#include "engine/path_text.h"
#include "tools/utf_conversion.h"

namespace qvengine {

// Members are destroyed in reverse order: info first, then module (which
// unloads the library when it holds the last reference), then file_info.
struct BasicIpcPlugin::Impl {
  plugin_file_info file_info;
  std::shared_ptr<void> module;
  plugin_info info;
};

namespace {

std::shared_ptr<void> load_library(const tools::module_wstring& path) {
  const tools::module_string utf8 = tools::windows::utf16_to_utf8(path);
  // RTLD_NOW: a library whose symbols cannot all be bound does not load at
  // all, rather than failing later inside a call.
  void* handle = ::dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    ::dlerror();  // the reason is not reported; clear it for the next caller
    return std::shared_ptr<void>();
  }
  return std::shared_ptr<void>(handle, [](void* h) { ::dlclose(h); });
}

// What the plugin's record says, kept as the engine's own copy.
void keep_record(plugin_info& info, const plugin_ipc_info& record) {
  info.name = record.name;
  info.description = record.description;
  info.browsers = record.browsers;
  info.process_per_browser = record.process_per_browser;
  info.folder_mode = record.folder_mode;
  info.loaded = 1;
  info.enabled = false;
}

}  // namespace

BasicIpcPlugin::BasicIpcPlugin(const tools::module_wstring& path) : impl_(std::make_shared<Impl>()) {
  Impl& impl = *impl_;
  impl.info.loaded = 0;
  impl.file_info.path = path;
  impl.file_info.file_name = detail::file_name_of(path);

  impl.module = load_library(path);
  if (!impl.module) return;

  ::dlerror();
  void* symbol = ::dlsym(impl.module.get(), kLoadPluginIpcInfoExport);
  if (symbol == nullptr) {
    ::dlerror();
    return;
  }
  auto load_info = reinterpret_cast<load_plugin_ipc_info_function>(symbol);

  plugin_ipc_info record;
  load_info(&record);
  keep_record(impl.info, record);
}

BasicIpcPlugin::BasicIpcPlugin(const tools::module_wstring& path,
                               const plugin_api::plugin_ipc_info& described)
    : impl_(std::make_shared<Impl>()) {
  Impl& impl = *impl_;
  impl.file_info.path = path;
  impl.file_info.file_name = detail::file_name_of(path);
  keep_record(impl.info, described);
}

BasicIpcPlugin::~BasicIpcPlugin() = default;

const plugin_info& BasicIpcPlugin::info() const {
  return impl_->info;
}
plugin_info& BasicIpcPlugin::info() {
  return impl_->info;
}
const plugin_file_info& BasicIpcPlugin::file_info() const {
  return impl_->file_info;
}

}  // namespace qvengine
