#include "engine/plugin_description_record.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/basic_ipc_plugin.h"
#include "tools/utf_conversion.h"

namespace qvengine {
namespace detail {
namespace {

// The pipe's fields: 32-bit lengths and numbers in this machine's order
// (both ends run on it), texts as their code units.
void put_number(std::string& out, std::uint32_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class Text>
void put_text(std::string& out, const Text& text) {
  using Unit = typename Text::value_type;
  put_number(out, static_cast<std::uint32_t>(text.size()));
  out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(Unit));
}

bool get_number(const std::string& in, std::size_t& at, std::uint32_t& value) {
  if (in.size() - at < sizeof value) return false;
  std::memcpy(&value, in.data() + at, sizeof value);
  at += sizeof value;
  return true;
}

template <class Text>
bool get_text(const std::string& in, std::size_t& at, Text& text) {
  using Unit = typename Text::value_type;
  std::uint32_t size = 0;
  if (!get_number(in, at, size)) return false;
  if ((in.size() - at) / sizeof(Unit) < size) return false;
  text.resize(size);
  std::memcpy(&text[0], in.data() + at, size * sizeof(Unit));
  at += size * sizeof(Unit);
  return true;
}

// A record from a plugin's own description or from what the engine kept of
// it (the same fields).
template <class Description>
void write_record(std::string& out, const tools::module_wstring& path, const Description& info) {
  put_text(out, path);
  put_text(out, info.name);
  put_text(out, info.description);
  put_number(out, info.process_per_browser ? 1U : 0U);
  put_number(out, static_cast<std::uint32_t>(info.folder_mode));
  put_number(out, static_cast<std::uint32_t>(info.browsers.size()));
  for (const plugin_api::browser_entry& entry : info.browsers) {
    put_text(out, entry.init_parameters);
    put_text(out, entry.host_suffix);
  }
}

}  // namespace

int describe_plugins_to(int out, const std::vector<std::string>& paths) {
  for (const std::string& utf8 : paths) {
    const tools::module_wstring path = tools::windows::utf8_to_utf16(utf8);
    std::string record;
    try {
      // Kept loaded until the process ends: unloading runs the library's
      // own code, and the process ends right after.
      const plugin_info& info = (new BasicIpcPlugin(path))->info();
      // A library that does not describe itself is left to the program,
      // which finds the same quickly.
      if (info.loaded == 0) continue;
      write_record(record, path, info);
    } catch (...) {
      // The export threw: left to the program, where it throws again.
      continue;
    }
    for (std::size_t at = 0; at < record.size();) {
      const ssize_t wrote = ::write(out, record.data() + at, record.size() - at);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return 1;
      at += static_cast<std::size_t>(wrote);
    }
  }
  return 0;
}

void write_description_record(std::string& out, const tools::module_wstring& path,
                              const plugin_api::plugin_ipc_info& info) {
  write_record(out, path, info);
}

bool read_description_record(const std::string& in, std::size_t& offset, tools::module_wstring& path,
                             plugin_api::plugin_ipc_info& info) {
  std::size_t at = offset;
  std::uint32_t flag = 0, mode = 0, count = 0;
  if (!get_text(in, at, path) || !get_text(in, at, info.name) || !get_text(in, at, info.description) ||
      !get_number(in, at, flag) || !get_number(in, at, mode) || !get_number(in, at, count))
    return false;
  info.process_per_browser = flag != 0;
  info.folder_mode = static_cast<int>(mode);
  info.browsers.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    plugin_api::browser_entry entry;
    if (!get_text(in, at, entry.init_parameters) || !get_text(in, at, entry.host_suffix)) return false;
    info.browsers.push_back(std::move(entry));
  }
  offset = at;
  return true;
}

}  // namespace detail
}  // namespace qvengine
