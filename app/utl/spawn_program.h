#pragma once

// Starting another program (the external editor): posix_spawnp with the
// argument array as it is (no shell, no quoting), the child reaped when it
// ends so it never lingers as a zombie.
//
//   utl::SpawnProgram({"/usr/bin/gedit", "/tmp/qv-x/h_page.html"});
//
// The user-interface thread (the reaping runs in its GLib main loop).

#include <string>
#include <vector>

namespace utl {

// Starts argv[0] (searched in PATH when it has no slash) with argv as its
// arguments; false when argv or its program is empty or the start failed.
bool SpawnProgram(const std::vector<std::string>& argv);

}  // namespace utl
