// Replaces one file again and again until it is killed: content number n is
// the line "n" followed by 300000 copies of the letter 'a' + n % 26. After
// each finished replacement it writes n and a line feed to its standard
// output. Argument: the file; it starts at the number after the one the
// file holds.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "tools/safe_file.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  long number = 0;
  {
    std::ifstream current(argv[1]);
    current >> number;
  }
  for (;;) {
    ++number;
    std::string content = std::to_string(number) + "\n";
    content.append(300000, static_cast<char>('a' + number % 26));
    std::error_code error;
    if (!tools::replace_file_contents(argv[1], content, error)) return 1;
    const std::string line = std::to_string(number) + "\n";
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
