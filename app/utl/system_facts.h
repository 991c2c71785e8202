#pragma once

// Facts about the system that the program records in its usage statistics.
// Any thread.
//
//   wxString name;
//   int servicePack = 0;
//   if (utl::GetWindowsVersionName(name, &servicePack))
//     ;  // name: "Debian GNU/Linux 12 (bookworm)", servicePack: 0

#include <wx/string.h>

#include <string>
#include <vector>

namespace utl {

// The major version of an installed system web browser component. There is
// none on this platform: always 0.
int GetIEMajorVersion();

// The system's name: PRETTY_NAME of /etc/os-release (or of
// /usr/lib/os-release when the first cannot be read). False when neither
// file can be read; otherwise *servicePack (when given) is 0, name is set
// when the file names the system and left unchanged when it does not, and
// the result is true.
bool GetWindowsVersionName(wxString& name, int* servicePack);

// The same over the given os-release files, tried in order.
bool GetWindowsVersionNameFrom(const std::vector<std::string>& files, wxString& name, int* servicePack);

}  // namespace utl
