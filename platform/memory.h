// What the allocator holds without using it. Any thread unless said otherwise.
#pragma once

// Sets the allocator up for a program whose threads allocate what another thread frees: the
// connection threads build the records that the main thread shows and frees. Once all of a
// burst is freed, what it took goes back to the system as it is freed, or at the latest at
// ReleaseFreeMemory, on every thread's share of the allocator alike. Called by InitProcess;
// main thread, before any other thread starts.
void SetUpAllocator();

// Gives the memory that the allocator keeps free back to the system, as far as the allocator
// can: after a burst of short-lived allocations the process's resident size falls back towards
// what it uses. It walks the allocator's free lists, so it is for quiet moments, not for every
// tick.
void ReleaseFreeMemory();
