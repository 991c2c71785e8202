#pragma once

// Text types of the charset library's exports. Every text crossing the
// library boundary is a module string (UTF-16 code units or bytes) that
// carries the allocate-or-free function of the module that made it.

#include <boost/container/vector.hpp>

#include "tools/module_string.h"

namespace tools {

// A list of UTF-16 texts, made and freed through the allocating module.
using module_u16string_list = boost::container::vector<module_u16string, ModuleAllocator<module_u16string>>;

}  // namespace tools
