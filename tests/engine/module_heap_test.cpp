// Strings crossing the boundary of libqvengine.so: storage always goes back
// through the allocate-or-free function of the module that made it.
#include "engine/module_heap.h"

#include <utility>

#include <gtest/gtest.h>

namespace {

namespace diag = qvengine::diagnostics;
// The tests that count allocations depend on this length: a text kept inside the string object
// would leave the counters unchanged.
const char16_t* const kLong = u"a text long enough to leave any short-string buffer behind";

// Snapshot of both heaps' running totals. Tests compare the difference of two snapshots, so
// allocations made earlier in the process do not matter.
struct counts {
  std::uint64_t engine_allocations, engine_frees, own_allocations, own_frees;
};
counts now() {
  const auto engine = diag::engine_heap_counters();
  const auto own = tools::detail::this_module_heap_counters();
  return {engine.allocations, engine.frees, own.allocations, own.frees};
}

TEST(ModuleHeapTest, TheLibraryHasItsOwnFunction) {
  EXPECT_NE(diag::engine_allocate_or_free(), nullptr);
  EXPECT_NE(diag::engine_allocate_or_free(), tools::ModuleAllocator<char>().function());
}

TEST(ModuleHeapTest, StringMadeInTheLibraryIsReleasedThroughTheLibrary) {
  // Taken outside the inner scope, so that both the making and the destruction of the string fall
  // between the two snapshots.
  const counts before = now();
  {
    tools::module_wstring text = diag::make_engine_text(kLong);
    EXPECT_EQ(text, kLong);
    EXPECT_EQ(text.get_allocator().function(), diag::engine_allocate_or_free());
  }
  const counts after = now();
  // Exactly one: the string returned by value must arrive without a second buffer being allocated
  // on the way.
  EXPECT_EQ(after.engine_allocations - before.engine_allocations, 1u);
  EXPECT_EQ(after.engine_frees - before.engine_frees, 1u);
  EXPECT_EQ(after.own_allocations, before.own_allocations);
  EXPECT_EQ(after.own_frees, before.own_frees);
}

TEST(ModuleHeapTest, CopyOfALibraryStringAllocatesThroughTheLibrary) {
  tools::module_wstring text = diag::make_engine_text(kLong);
  const counts before = now();
  {
    // The copy is made by this module's code but must take over the allocator of its source. The
    // source itself lives outside both snapshots, so only the copy is counted.
    tools::module_wstring copy(text);
    EXPECT_EQ(copy.get_allocator().function(), diag::engine_allocate_or_free());
  }
  const counts after = now();
  EXPECT_EQ(after.engine_allocations - before.engine_allocations, 1u);
  EXPECT_EQ(after.engine_frees - before.engine_frees, 1u);
  EXPECT_EQ(after.own_allocations, before.own_allocations);
}

TEST(ModuleHeapTest, LibraryAssigningToOurStringGrowsThroughOurFunction) {
  // Starts short so that the assignment has to grow it; the growth is requested by library code
  // but must be served by our function.
  tools::module_wstring ours(u"short");
  const counts before = now();
  diag::assign_engine_text(ours, kLong);
  const counts after = now();
  EXPECT_EQ(ours, kLong);
  EXPECT_EQ(ours.get_allocator().function(), tools::ModuleAllocator<char16_t>().function());
  EXPECT_GE(after.own_allocations - before.own_allocations, 1u);
  EXPECT_EQ(after.engine_allocations, before.engine_allocations);
}

TEST(ModuleHeapTest, MoveAndSwapCarryTheLibrarysAllocator) {
  const counts before = now();
  {
    tools::module_wstring ours(kLong);
    tools::module_wstring theirs = diag::make_engine_text(kLong);
    // Allocators have to change places together with the buffers, or each buffer would later be
    // released through the other module's function.
    ours.swap(theirs);
    EXPECT_EQ(ours.get_allocator().function(), diag::engine_allocate_or_free());
    EXPECT_EQ(theirs.get_allocator().function(), tools::ModuleAllocator<char16_t>().function());
    tools::module_wstring target;
    // The target starts with our own allocator and must give it up when it takes over the
    // library's buffer.
    target = std::move(ours);
    EXPECT_EQ(target.get_allocator().function(), diag::engine_allocate_or_free());
  }
  const counts after = now();
  // Balance is checked instead of fixed counts: whichever string ends up holding a buffer, each
  // side must get back as many as it gave out.
  EXPECT_EQ(after.engine_frees - before.engine_frees, after.engine_allocations - before.engine_allocations);
  EXPECT_EQ(after.own_frees - before.own_frees, after.own_allocations - before.own_allocations);
}

}  // namespace
