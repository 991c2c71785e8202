/*
 * Reads the system's name from an os-release file. The first file that opens decides the result,
 * and its PRETTY_NAME value, unquoted, becomes the name.
 */
#include "app/utl/system_facts.h"

#include <fstream>

#include "app/utl/module_text.h"

namespace utl {

namespace {

// The value of an os-release assignment: quotes removed, backslash escapes
// of double-quoted text undone.
std::string UnquoteValue(const std::string& raw) {
  if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') return raw.substr(1, raw.size() - 2);
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    std::string value;
    for (size_t i = 1; i + 1 < raw.size(); ++i) {
      // Skips the backslash and keeps the next character as it is. The bound stops a backslash
      // right before the closing quote from pulling that quote into the value.
      if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
      value.push_back(raw[i]);
    }
    return value;
  }
  return raw;
}

}  // namespace

int GetIEMajorVersion() {
  return 0;
}

bool GetWindowsVersionName(wxString& name, int* servicePack) {
  return GetWindowsVersionNameFrom({"/etc/os-release", "/usr/lib/os-release"}, name, servicePack);
}

bool GetWindowsVersionNameFrom(const std::vector<std::string>& files, wxString& name, int* servicePack) {
  for (const std::string& file : files) {
    std::ifstream input(file);
    // Only a file that does not open leads on to the next one; an opened file without the key ends
    // the search with true.
    if (!input.is_open()) continue;
    std::string line;
    while (std::getline(input, line)) {
      static const std::string kKey = "PRETTY_NAME=";
      if (line.compare(0, kKey.size(), kKey) != 0) continue;
      std::string raw = line.substr(kKey.size());
      while (!raw.empty() && (raw.back() == '\r' || raw.back() == ' ' || raw.back() == '\t')) raw.pop_back();
      const std::string value = UnquoteValue(raw);
      if (!value.empty()) name = FromUtf8(value);
      // The first PRETTY_NAME line counts, even when its value is empty.
      break;
    }
    if (servicePack != nullptr) *servicePack = 0;
    return true;
  }
  return false;
}

}  // namespace utl
