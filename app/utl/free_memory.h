#pragma once

// Gives the heap's free memory back to the system. The C library keeps the
// memory of freed blocks in its heaps for later allocations, and gives back
// only free room at a heap's end: after a large page's trees, style sheets
// and tree items are freed, their pages stay resident wherever a live block
// lies above them. Each page load of the web tool's document runs on a
// thread of its own, so its blocks land in one heap or another, and the
// program's resident memory grew by the size of a page's data with every
// heap a load had used, until each held a page's worth of free room.
//
//   background.LoadUri(url);
//   ... the load ended, the page before let go:
//   utl::ReturnFreeMemory();
//
// Walks every heap once (a few milliseconds over a hundred megabytes); the
// freed room is taken up again by later allocations as fresh pages. Does
// nothing where the C library offers no such call (the sanitizers' own
// allocators keep their memory). Any thread.

namespace utl {

void ReturnFreeMemory();

}  // namespace utl
