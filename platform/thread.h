// Threads, mutexes and conditions: the thread layer that the receiver and the main thread
// share. Every function here may be called from any thread unless its comment says otherwise.
#pragma once

#include <cstdint>

#include "platform/thread_annotations.h"

struct Thread;                     // A started thread and its running flag. Opaque.
struct CAPABILITY("mutex") Mutex;  // A non-recursive mutex. Opaque; lives until the process ends.
struct Condition;  // Wakes threads that wait for a state guarded by a Mutex. Opaque.

// The entry function of a thread: takes the argument given to CreateThread, returns nothing
// that anyone reads (the program's entries return null).
using ThreadEntry = void* (*)(void* argument);

// Starts entry(argument) on a new thread with a stack of 512 KiB (a thousand of them may run at
// once). The handle's running flag is set before the new thread runs anything and cleared when
// entry returns. Returns null when no thread can be started (for example, the system is out of
// threads or memory).
Thread* CreateThread(ThreadEntry entry, void* argument);

// Returns whether the thread's entry function has not yet returned.
bool ThreadRunning(const Thread* thread);

// Blocks the caller, without time limit, until the thread's entry function has returned.
void WaitThread(Thread* thread);

// Releases a handle, which nobody may use afterwards. A thread that is still running carries
// on without it and is reclaimed by the system when it ends.
void ReleaseThread(Thread* thread);

// Returns whether the caller is the process's main thread (the one that ran main()).
bool IsMainThread();

// Puts the calling thread below the main thread's scheduling priority, for good: when thousands
// of such threads want the processors, the main thread, which answers the user, is run first.
// Needs no privilege; where the system refuses, the priority stays as it was.
void RunBelowMainThread();

// Returns a new mutex, unlocked.
Mutex* CreateMutex();
// Blocks until the caller holds the mutex. The caller must not hold it already.
void LockMutex(Mutex* mutex) ACQUIRE(mutex);
// The caller must hold the mutex.
void UnlockMutex(Mutex* mutex) RELEASE(mutex);

// Returns a new condition that nobody waits for.
Condition* CreateCondition();

// Frees a condition that nobody waits for any more. Null is ignored.
void FreeCondition(Condition* condition);

// The caller holds mutex. Unlocks it, sleeps until SignalCondition or until timeoutMs have
// passed (a negative timeoutMs: no time limit; spurious wake-ups are possible), then locks it
// again before it returns.
void WaitCondition(Condition* condition, Mutex* mutex, int32_t timeoutMs) REQUIRES(mutex);

// Wakes every thread waiting on the condition. The caller need not hold the mutex.
void SignalCondition(Condition* condition);
