// Writes the profile file given as its argument without end, as the program
// writes its profile: every round an integer, then a text that carries the
// same number, each write reaching the file at once. Prints "wrote <n>"
// after round n; a test kills it at any moment.
#include <unistd.h>

#include <string>

#include "app/shell/qv_profile.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  CQVProfile profile(wxString::FromUTF8(argv[1]));
  const wxString padding(2000, 'p');
  for (int round = 1;; ++round) {
    if (!profile.WriteProfileInt("Settings", "Round", round)) return 1;
    if (!profile.WriteProfileString("Settings\\WebTool", "Text", wxString::Format("%d ", round) + padding))
      return 1;
    const std::string line = "wrote " + std::to_string(round) + "\n";
    if (::write(1, line.data(), line.size()) < 0) return 3;
  }
}
