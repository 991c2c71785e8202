// Saves the statistics store of the folder given as its argument in a loop
// until it is killed. Each saved version holds "counter_n" = its number and
// "padding_t" = 20000 copies of one letter chosen by that number; after each
// save the number is written to standard output as one line. The count
// continues from the version already in the folder.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/statistics/statistics_manager_impl.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  qvengine::statistics_manager::impl state{qvengine::statistics_environment()};
  state.folder = tools::module_wstring(folder.begin(), folder.end());
  std::int32_t number = 0;
  if (state.load()) qvengine::detail::read_leading_int32(state.values[u"counter_n"], number);
  for (;;) {
    ++number;
    const std::string digits = std::to_string(number);
    state.values[u"counter_n"] = tools::module_wstring(digits.begin(), digits.end());
    state.values[u"padding_t"] = tools::module_wstring(20000, static_cast<char16_t>(u'a' + number % 26));
    state.save();
    const std::string line = digits + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
