#pragma once

// Text and container types that cross module boundaries. They all carry
// tools::ModuleAllocator, so storage is released by the module that made it.
//
// Text units are char16_t: the UTF-16 code units of the system's text (ICU's
// UChar is char16_t as well). Byte strings hold bytes; each interface says
// what charset its text is in.

#include <string>

#include <boost/container/deque.hpp>
#include <boost/container/list.hpp>
#include <boost/container/map.hpp>
#include <boost/container/string.hpp>
#include <boost/container/vector.hpp>

#include "tools/module_allocator.h"
#include "tools/tools_export.h"

namespace tools {

using module_wstring =
    boost::container::basic_string<char16_t, std::char_traits<char16_t>, ModuleAllocator<char16_t>>;
using module_string = boost::container::basic_string<char, std::char_traits<char>, ModuleAllocator<char>>;
using module_u16string = std::basic_string<char16_t, std::char_traits<char16_t>, ModuleAllocator<char16_t>>;
using module_std_string = std::basic_string<char, std::char_traits<char>, ModuleAllocator<char>>;
// Text units are 16 bits wide here, so the standard wide module string and the
// UTF-16 module string are one type.
using module_std_wstring = module_u16string;

template <class E>
using module_vector = boost::container::vector<E, ModuleAllocator<E>>;
template <class E>
using module_deque = boost::container::deque<E, ModuleAllocator<E>>;
template <class E>
using module_list = boost::container::list<E, ModuleAllocator<E>>;
template <class K, class V, class Compare = std::less<K>>
using module_map = boost::container::map<K, V, Compare, ModuleAllocator<std::pair<const K, V>>>;
// Equal keys keep the order in which they were inserted.
template <class K, class V, class Compare = std::less<K>>
using module_multimap = boost::container::multimap<K, V, Compare, ModuleAllocator<std::pair<const K, V>>>;

// Appends count bytes at data to the end of target, growing it through the
// target's own allocator. A count of 0 appends nothing.
inline void append_bytes(const void* data, std::size_t count, module_string& target) {
  if (count == 0) return;
  target.append(static_cast<const char*>(data), static_cast<const char*>(data) + count);
}

// Conversions between module strings of the same unit and the standard
// library's strings, for code that meets both.
template <class To, class From>
To convert_string(const From& from) {
  return To(from.data(), from.data() + from.size());
}

}  // namespace tools
