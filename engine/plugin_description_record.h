#pragma once

// The records in which the describer (plugdesc) hands plugin descriptions to
// the program (plugin_description_prefetch.h), and the describer's work.
//
//   std::string bytes;
//   qvengine::detail::write_description_record(bytes, path, info);
//   std::size_t at = 0;
//   while (qvengine::detail::read_description_record(bytes, at, path, info)) use(path, info);
//
// A record is the library path and the description's fields: 32-bit lengths
// and numbers in this machine's order (both ends run on it), texts as their
// code units. Only the describer and the program that started it use them.
//
// Threads: any; no shared state.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/catalogue/plugin_ipc_info.h"
#include "engine/engine_export.h"
#include "tools/module_string.h"

namespace qvengine {
namespace detail {

QVENGINE_API void write_description_record(std::string& out, const tools::module_wstring& path,
                                           const plugin_api::plugin_ipc_info& info);
// Reads one record at offset, advancing it; false (offset unchanged) when the
// bytes end inside the record.
QVENGINE_API bool read_description_record(const std::string& in, std::size_t& offset,
                                          tools::module_wstring& path, plugin_api::plugin_ipc_info& info);

// The describer's work: describes the libraries at paths (UTF-8) and writes
// a record for each that described itself to out. 0, or 1 when out failed.
QVENGINE_API int describe_plugins_to(int out, const std::vector<std::string>& paths);

}  // namespace detail
}  // namespace qvengine
