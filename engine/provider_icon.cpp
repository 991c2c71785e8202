/*
 * Loads an engine's PNG icons with gdk-pixbuf and hands them out by size. File names are built
 * from the plugin's path and a resource id, and an icon that fails to load is dropped at once, so
 * a lookup gives null for it.
 */
#include "engine/provider_icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "engine/path_text.h"
#include "tools/utf_conversion.h"

namespace qvengine {

provider_icon::provider_icon(const tools::module_wstring& path) {
  // No error pointer is passed, so a null pixbuf is the only sign of failure.
  pixbuf_ = gdk_pixbuf_new_from_file(tools::windows::utf16_to_utf8(path).c_str(), nullptr);
}

provider_icon::~provider_icon() {
  if (pixbuf_ != nullptr) g_object_unref(pixbuf_);
}

int provider_icon::width() const {
  return pixbuf_ ? gdk_pixbuf_get_width(pixbuf_) : 0;
}

int provider_icon::height() const {
  return pixbuf_ ? gdk_pixbuf_get_height(pixbuf_) : 0;
}

void provider_icons::load(const tools::module_wstring& plugin_path, std::int32_t id_16, std::int32_t id_32) {
  // The mask keeps the low 16 bits: 0x10010 becomes 16 and -1 becomes 65535.
  icon_16_.reset(new provider_icon(detail::icon_file_path(plugin_path, id_16 & 0xffff)));
  icon_32_.reset(new provider_icon(detail::icon_file_path(plugin_path, id_32 & 0xffff)));
  if (!icon_16_->valid()) icon_16_.reset();
  if (!icon_32_->valid()) icon_32_.reset();
}

const provider_icon* provider_icons::at(int size) const {
  if (size == 16) return icon_16_.get();
  if (size == 32) return icon_32_.get();
  return nullptr;
}

namespace detail {

tools::module_wstring icon_file_path(const tools::module_wstring& plugin_path, std::int32_t id) {
  tools::module_wstring path = plugin_path;
  const std::ptrdiff_t separator = find_last_separator(path);
  // Stops at the start of the file name, so a dot in a folder stays: "/q/v1.2/eng.so" and
  // "/q/v1.2/eng" with id 16 both give "/q/v1.2/eng.16.png".
  for (std::size_t i = path.size(); i > static_cast<std::size_t>(separator + 1); --i) {
    if (path[i - 1] == u'.') {
      erase_from(path, i - 1);
      break;
    }
  }
  path += u".";
  const std::string digits = std::to_string(id);
  path.append(digits.begin(), digits.end());
  path += u".png";
  return path;
}

}  // namespace detail
}  // namespace qvengine
