#include "platform/testing/process_ids.h"

#include <unistd.h>

int32_t OwnProcessId() { return static_cast<int32_t>(getpid()); }

// The kernel's largest process id is 2^22.
int32_t ImpossibleProcessId() { return 99'999'999; }

// The parent, which waits for this process, runs for at least as long.
OtherProcess::OtherProcess() : id_(static_cast<int32_t>(getppid())) {}

OtherProcess::~OtherProcess() = default;
