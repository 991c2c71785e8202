// A stand-in for the user's external editor: appends each of its
// arguments, one per line, to the file $QV_FAKE_EDITOR_LOG, then a line
// "--", and ends.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* log = std::getenv("QV_FAKE_EDITOR_LOG");
  if (log == nullptr) return 2;
  FILE* out = std::fopen(log, "a");
  if (out == nullptr) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
  std::fprintf(out, "--\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
