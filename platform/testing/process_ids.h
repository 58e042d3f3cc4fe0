// Process ids for the tests of what a process leaves behind: this process's, one that no process
// can have, and that of another process which runs for as long as the test.
#pragma once

#include <cstdint>

// The id of this process, as the system gives it.
int32_t OwnProcessId();

// An id that this system never gives a process.
int32_t ImpossibleProcessId();

// A process other than this one that keeps running while the object lives.
class OtherProcess {
  public:
    OtherProcess();
    // 0 when there is none.
    int32_t Id() const { return id_; }

    ~OtherProcess();
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

  private:
    int32_t id_ = 0;
    // The system's hold on a process started for the test (not on Linux).
    [[maybe_unused]] void* process_ = nullptr;
};
