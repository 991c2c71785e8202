#include "app/utl/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace utl {

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  // 0: keep no room at the heaps' ends; every free whole page inside a heap
  // goes back too.
  malloc_trim(0);
#endif
}

}  // namespace utl
