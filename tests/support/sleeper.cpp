// Waits for a signal, at most ten minutes, so a test that loses track of it
// never leaves it behind for long.
#include <unistd.h>

int main() {
  for (int i = 0; i < 600; ++i) ::sleep(1);
  return 0;
}
