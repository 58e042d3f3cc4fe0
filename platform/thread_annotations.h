// Lock annotations that clang's -Wthread-safety checks at compile time: which mutex guards a
// piece of state, which a function needs held, takes or lets go. Other compilers see nothing.
// The build with -DHARKENWIRE_THREAD_SAFETY=ON (clang only) turns every finding into an error.
#pragma once

#if defined(__clang__)
#define HARKENWIRE_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define HARKENWIRE_THREAD_ANNOTATION(x)
#endif

// On a type: its objects are locks; name says what kind, for the messages.
#define CAPABILITY(name) HARKENWIRE_THREAD_ANNOTATION(capability(name))

// On a variable: only read or written with the given mutex held.
#define GUARDED_BY(mutex) HARKENWIRE_THREAD_ANNOTATION(guarded_by(mutex))

// On a pointer: what it points to is only touched with the given mutex held.
#define PT_GUARDED_BY(mutex) HARKENWIRE_THREAD_ANNOTATION(pt_guarded_by(mutex))

// On a function: the caller holds the mutexes, and still holds them on return.
#define REQUIRES(...) HARKENWIRE_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))

// On a function: the caller does not hold the mutexes (the function takes them itself).
#define EXCLUDES(...) HARKENWIRE_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// On a function: it locks the mutexes and returns with them held.
#define ACQUIRE(...) HARKENWIRE_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))

// On a function: it unlocks mutexes that the caller held.
#define RELEASE(...) HARKENWIRE_THREAD_ANNOTATION(release_capability(__VA_ARGS__))

// On a function: the analysis does not look inside it (for code it cannot follow).
#define NO_THREAD_SAFETY_ANALYSIS HARKENWIRE_THREAD_ANNOTATION(no_thread_safety_analysis)
