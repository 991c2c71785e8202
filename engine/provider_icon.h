#pragma once

// The icons of an engine: PNG images that the plugin installs beside its
// library as "<library file name without its extension>.<id>.png"
// (testengine.16.png), named by resource id in the version summary.
//
//   qvengine::provider_icons icons;
//   icons.load(u"/q/plugins/testengine.so", summary.icon_id_16, summary.icon_id_32);
//   if (const qvengine::provider_icon* icon = icons.at(32)) draw(icon->pixbuf());
//
// Threads: loaded once on the provider's receive thread while the version
// summary is stored; read on the user-interface thread only once the
// provider is ready (the release of its start-up work orders the two).

#include <cstdint>
#include <memory>

#include "engine/engine_export.h"
#include "tools/module_string.h"

struct _GdkPixbuf;

namespace qvengine {

// An icon of an engine: a PNG image loaded from beside the plugin library.
class QVENGINE_API provider_icon {
 public:
  // Loads the file; an icon that failed to load is not valid.
  explicit provider_icon(const tools::module_wstring& path);
  provider_icon(const provider_icon&) = delete;
  provider_icon& operator=(const provider_icon&) = delete;
  ~provider_icon();

  bool valid() const { return pixbuf_ != nullptr; }
  int width() const;
  int height() const;
  // The image; owned by the icon.
  _GdkPixbuf* pixbuf() const { return pixbuf_; }

 private:
  _GdkPixbuf* pixbuf_ = nullptr;
};

// The 16- and 32-pixel icons of one engine.
class provider_icons {
 public:
  // Loads both icons beside plugin_path; each id is taken as a 16-bit
  // resource id. A missing or unreadable file gives no icon.
  void load(const tools::module_wstring& plugin_path, std::int32_t id_16, std::int32_t id_32);
  // Size 16 or 32; any other size, or a missing icon, null. Owned here.
  const provider_icon* at(int size) const;

 private:
  std::unique_ptr<provider_icon> icon_16_;
  std::unique_ptr<provider_icon> icon_32_;
};

namespace detail {
// The icon file beside a plugin library for a resource id.
QVENGINE_API tools::module_wstring icon_file_path(const tools::module_wstring& plugin_path, std::int32_t id);
}  // namespace detail

}  // namespace qvengine
