#include "platform/memory.h"

#include <cstdlib>  // Tells, by __GLIBC__, whether the C library is glibc.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__GLIBC__)
namespace {

// The size from which glibc gives the free end of a heap back as it is freed: its own starting
// value, held fixed.
constexpr int kTrimThreshold = 128 * 1024;

}  // namespace
#endif

void SetUpAllocator() {
#if defined(__GLIBC__)
    // glibc gives each thread that allocates a heap of its own (up to a few per processor), and
    // gives a heap's free end back only past a threshold that, left to itself, grows to twice
    // the largest block ever freed from a mapping of its own: the ring of a full view, so
    // megabytes. malloc_trim cannot make up for it, as it gives back the free end of the main
    // thread's heap only. Every connection thread's heap would so keep the most its records
    // ever took at once, long after they were shown. Setting the threshold holds it, and the
    // size from which blocks get mappings of their own, at glibc's starting values.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    // By itself glibc gives back only the ends of its heaps; this gives back every free page
    // inside them too, in every heap.
    malloc_trim(0);
#endif
}
