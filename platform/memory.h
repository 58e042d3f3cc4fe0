// What the allocator holds without using it. Any thread.
#pragma once

// Gives the memory that the allocator keeps free back to the system, as far as the allocator
// can: after a burst of short-lived allocations the process's resident size falls back towards
// what it uses. It walks the allocator's free lists, so it is for quiet moments, not for every
// tick.
void ReleaseFreeMemory();
