#include "platform/memory.h"

#include <malloc.h>

// The C runtime allocates from the process's heap, which gives back large free blocks by
// itself whichever thread freed them.
void SetUpAllocator() {}

// The C runtime's heap gives back what it can of its free blocks.
void ReleaseFreeMemory() { _heapmin(); }
