// The baseline of the engine start-up benchmark: a bare program that starts,
// initialises GTK (when there is a display, as plugrun does) and loads one
// plugin library, then ends. Its only argument is the library's path; the
// exit code is 0 when the library loaded.

#include <dlfcn.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  setenv("GDK_BACKEND", "x11", 1);
  const char* display = std::getenv("DISPLAY");
  if (display && *display) gtk_init_check(nullptr, nullptr);
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  return 0;
}
