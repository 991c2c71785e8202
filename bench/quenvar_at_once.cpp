// The baseline of the Quenvar start benchmark: a program linked with the
// same libraries as Quenvar (the program's main is linked in, never run)
// that returns at once.
#include "app/shell/quenvar_main.h"

int main(int argc, char** argv) {
  // Never true; keeps the program's code, and with it every library, linked.
  if (argc < 0) return QuenvarMain(argc, argv);
  return 0;
}
