// The heap's free memory given back to the system: the room of blocks freed
// below a live block stays resident until ReturnFreeMemory.
#include "app/utl/free_memory.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The process's resident memory in KiB (the second field of statm, in
// pages).
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QV_OWN_ALLOCATOR 1
#endif
#endif

TEST(FreeMemoryTest, TheRoomOfBlocksFreedBelowALiveOneGoesBack) {
#if defined(QV_OWN_ALLOCATOR) || !defined(__GLIBC__)
  GTEST_SKIP() << "the C library's heap is not the one in use";
#endif
  // 64 MiB of 16 KiB blocks (below the size the heap leaves to mmap), each
  // written so that its pages are resident; one in 64 stays, the last among
  // them, so that no freed room lies at the heap's end.
  constexpr std::size_t kBlock = 16 << 10, kBlocks = 4096;
  std::vector<char*> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), static_cast<int>(i), kBlock);
  }
  std::vector<char*> kept;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    if (i % 64 == 63) {
      kept.push_back(blocks[i]);
    } else {
      std::free(blocks[i]);
    }
  }
  const long before = ResidentKiB();
  utl::ReturnFreeMemory();
  const long after = ResidentKiB();
  // 63 of 64 blocks were freed: about 62 MiB, of which at least half must
  // have gone (each run of freed blocks keeps its partial pages).
  EXPECT_GE(before - after, 32L * 1024) << "resident before " << before << " KiB, after " << after << " KiB";
  // The kept blocks still hold their values.
  for (std::size_t k = 0; k < kept.size(); ++k) {
    EXPECT_EQ(kept[k][0], static_cast<char>(k * 64 + 63));
    EXPECT_EQ(kept[k][kBlock - 1], static_cast<char>(k * 64 + 63));
  }
  for (char* block : kept) std::free(block);
}

}  // namespace
