#include "platform/memory.h"

#include <cstdlib>  // Tells, by __GLIBC__, whether the C library is glibc.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    // By itself glibc gives back only the top of a heap, and only what exceeds a threshold that
    // grows to the largest block ever freed from a mapping of its own (the ring of a full view:
    // megabytes); this gives back every free page, inside the heaps too, in every arena.
    malloc_trim(0);
#endif
}
