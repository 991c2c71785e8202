// The program Quenvar.
#include "app/shell/quenvar_main.h"

int main(int argc, char** argv) {
  return QuenvarMain(argc, argv);
}
