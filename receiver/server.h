// The listener under its old name, with the registry's list, for the in-process benchmark that
// still counts the registry itself. New code includes listener.h and calls ConnectionCount; once
// that benchmark does too, this header goes and connectionThreads becomes private to
// listener.cpp.
#pragma once

#include <list>

#include "platform/thread.h"
#include "receiver/listener.h"

extern std::list<Thread*> connectionThreads GUARDED_BY(connectionThreadsMutex);
