// For tests of the process's end: a connection over loopback whose peer never sends, its
// accepted end read by a thread of its own, as a receiver's connection waits for a line.
#pragma once

// Opens the connection and leaves a thread reading from it, which calls report("[reader woke]")
// should its read ever return; false when it cannot. Once per process.
bool LeaveAReaderWaiting(void (*report)(const char* text));

// "[connection open]" while the accepted end's socket is still the system's, else
// "[connection closed]".
const char* IdleConnectionState();
