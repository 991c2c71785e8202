/*
 * Checks that containers using the module allocator give each block back to the function that
 * supplied it, whether they are copied, moved, swapped or nested. Two counting functions play
 * separate modules, and the fixture zeroes their counters before each test. Most container tests
 * build their objects in an inner block and compare allocations with frees after it, so the
 * destructors are counted too. The remaining tests cover the real allocation function, its failure
 * on impossible sizes, and appending raw bytes.
 */
#include "tools/module_allocator.h"

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include <gtest/gtest.h>

#include "tools/module_string.h"

namespace {

// Two stand-in "modules" with their own counters, so the tests can see which
// function a container allocates and frees through.
struct fake_module {
  int allocations = 0;
  int frees = 0;
};
// Globals, because a reference template argument needs an object with static storage; their counts
// would carry over between tests without SetUp.
fake_module g_first;
fake_module g_second;

// One function does both jobs: with flag 0 the first argument is a byte count, otherwise it is the
// address of a block to free. Each fake module gets its own instantiation and thus its own
// address, which is what the tests compare through function().
template <fake_module& M>
void* fake_allocate_or_free(std::uintptr_t size_or_block, std::int32_t free_flag) {
  if (free_flag != 0) {
    ++M.frees;
    ::operator delete(reinterpret_cast<void*>(size_or_block));
    return nullptr;
  }
  ++M.allocations;
  return ::operator new(static_cast<std::size_t>(size_or_block));
}

using text = tools::module_wstring;
using alloc = tools::ModuleAllocator<char16_t>;
const char16_t* const kLong = u"a text long enough to leave any short-string buffer behind";

class ModuleAllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_first = fake_module();
    g_second = fake_module();
  }
  alloc first() { return alloc(&fake_allocate_or_free<g_first>); }
  alloc second() { return alloc(&fake_allocate_or_free<g_second>); }
};

TEST_F(ModuleAllocatorTest, FreeFlagReleasesAndReturnsNull) {
  // These counters are not reset by the fixture, so the test looks at differences.
  const auto before = tools::detail::this_module_heap_counters();
  void* block = tools::detail::module_allocate_or_free(64, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(tools::detail::module_allocate_or_free(reinterpret_cast<std::uintptr_t>(block), 1), nullptr);
  const auto after = tools::detail::this_module_heap_counters();
  EXPECT_EQ(after.allocations - before.allocations, 1u);
  EXPECT_EQ(after.frees - before.frees, 1u);
}

TEST_F(ModuleAllocatorTest, ImpossibleByteCountThrowsBadAlloc) {
  EXPECT_THROW(tools::detail::module_allocate_or_free(std::numeric_limits<std::uintptr_t>::max() - 16, 0),
               std::bad_alloc);
  alloc a;
  // The count is in elements of two bytes: max / 2 of them come to max - 1 bytes, which does not
  // wrap around but can never be supplied.
  EXPECT_THROW(a.allocate(std::numeric_limits<std::size_t>::max() / 2), std::bad_alloc);
}

TEST_F(ModuleAllocatorTest, DefaultAllocatorUsesThisModulesFunction) {
  EXPECT_EQ(alloc().function(), &tools::detail::module_allocate_or_free);
  EXPECT_EQ(tools::ModuleAllocator<int>(alloc()).function(), &tools::detail::module_allocate_or_free);
  // A rebound allocator frees through the same function.
  tools::ModuleAllocator<double> rebound(first());
  double* d = rebound.allocate(3);
  rebound.deallocate(d, 3);
  EXPECT_EQ(g_first.allocations, 1);
  EXPECT_EQ(g_first.frees, 1);
}

TEST_F(ModuleAllocatorTest, CopyConstructionTakesTheSourcesAllocator) {
  {
    text source(kLong, first());
    text copy(source);
    EXPECT_EQ(copy.get_allocator().function(), source.get_allocator().function());
  }
  // One block for the source and one for the copy, both from the first module and both freed at
  // the end of the block.
  EXPECT_EQ(g_first.allocations, 2);
  EXPECT_EQ(g_first.frees, 2);
  EXPECT_EQ(g_second.allocations, 0);
}

TEST_F(ModuleAllocatorTest, CopyAssignmentKeepsTheTargetsAllocator) {
  {
    text source(kLong, first());
    text target(u"x", second());
    // The target cannot take over the source's block, since it would later free it through the
    // wrong function. It copies the characters into a block of its own: u"x" needed none, so this
    // is the second module's single allocation.
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.get_allocator().function(), second().function());
  }
  EXPECT_EQ(g_first.allocations, 1);
  EXPECT_EQ(g_second.allocations, 1);
  EXPECT_EQ(g_first.frees, g_first.allocations);
  EXPECT_EQ(g_second.frees, g_second.allocations);
}

TEST_F(ModuleAllocatorTest, MoveAndSwapCarryTheAllocatorWithTheStorage) {
  {
    text a(kLong, first());
    text b(u"another text long enough to be on the heap, not inline", second());
    // Swapping exchanges blocks and functions together, so a now frees through the second module
    // and b, holding kLong, through the first.
    a.swap(b);
    EXPECT_EQ(a.get_allocator().function(), second().function());
    EXPECT_EQ(b.get_allocator().function(), first().function());
    text c(u"y", second());
    // Unlike copy assignment, a move replaces the target's allocator, because the block it takes
    // over belongs to the source's function.
    c = std::move(b);
    EXPECT_EQ(c.get_allocator().function(), first().function());
    EXPECT_EQ(c, kLong);
  }
  // Every block went back through the function that made it.
  EXPECT_EQ(g_first.frees, g_first.allocations);
  EXPECT_EQ(g_second.frees, g_second.allocations);
}

TEST_F(ModuleAllocatorTest, StandardStringsFollowTheSameRules) {
  {
    tools::module_u16string source(kLong, first());
    // Starts empty with the second allocator, which has to survive the copy assignment below.
    tools::module_u16string target(second());
    target = source;
    EXPECT_EQ(target.get_allocator().function(), second().function());
    tools::module_u16string moved(std::move(source));
    EXPECT_EQ(moved.get_allocator().function(), first().function());
  }
  EXPECT_EQ(g_first.frees, g_first.allocations);
  EXPECT_EQ(g_second.frees, g_second.allocations);
}

TEST_F(ModuleAllocatorTest, VectorOfStringsFreesThroughItsOwnFunctions) {
  {
    // The extra parentheses keep this from being parsed as the declaration of a function named
    // list.
    tools::module_vector<text> list((tools::ModuleAllocator<text>(first())));
    list.emplace_back(kLong, second());
    // The vector may have to grow here and move the first string. The exact count of 2 below shows
    // that such a move hands over the string's block instead of making a new one.
    list.emplace_back(kLong, second());
  }
  // A lower bound only, since how often the vector reallocates is up to the library.
  EXPECT_GE(g_first.allocations, 1);
  EXPECT_EQ(g_first.frees, g_first.allocations);
  EXPECT_EQ(g_second.allocations, 2);
  EXPECT_EQ(g_second.frees, 2);
}

TEST_F(ModuleAllocatorTest, AppendBytes) {
  tools::module_string target("ab");
  // The length decides, not the terminator: with 0 nothing is appended although the pointer leads
  // to text.
  tools::append_bytes("cdef", 0, target);
  EXPECT_EQ(target, "ab");
  const char bytes[] = {'x', '\0', 'y'};
  tools::append_bytes(bytes, 3, target);
  ASSERT_EQ(target.size(), 5u);
  // Both sides get an explicit length, because a plain literal would end at the embedded null.
  EXPECT_EQ(std::string(target.data(), target.size()), std::string("abx\0y", 5));
}

TEST_F(ModuleAllocatorTest, AppendBytesGrowsThroughTheStringsAllocator) {
  tools::module_string target(tools::ModuleAllocator<char>(&fake_allocate_or_free<g_first>));
  // Far more than fits inside the string object, so appending has to allocate.
  const std::string big(1000, 'z');
  tools::append_bytes(big.data(), big.size(), target);
  EXPECT_EQ(target.size(), 1000u);
  EXPECT_GE(g_first.allocations, 1);
  EXPECT_EQ(g_second.allocations, 0);
}

}  // namespace
