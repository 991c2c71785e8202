// plugdesc: describes plugin libraries for the program while it starts.
//
//   plugdesc <program pid> <library>...
//
// Loads each library, calls its description export and writes the records
// (engine/plugin_description_record.h) to descriptor 3, then ends. Ends at
// once when the program that started it has gone.

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/plugin_description_record.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (std::to_string(::getppid()) != argv[1]) return 0;
  const std::vector<std::string> paths(argv + 2, argv + argc);
  const int code = qvengine::detail::describe_plugins_to(3, paths);
  // The program reads to the end of the pipe: it ends here, not at the exit.
  ::close(3);
  // The libraries stay loaded: their unloading would run their own code.
  ::_exit(code);
}
