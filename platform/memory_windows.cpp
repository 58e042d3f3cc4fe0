#include "platform/memory.h"

#include <malloc.h>

// The C runtime's heap gives back what it can of its free blocks.
void ReleaseFreeMemory() { _heapmin(); }
