// The messages: how a received line is shown, and the commands that act on the text area.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"
#include "receiver/incoming.h"

// Tags of the popup menu's items.
constexpr int32_t kCopySelectedTextTag = 1;
constexpr int32_t kServerIpTag = 2;

// At most this many characters of message text are shown per tick; the rest of the queue
// follows on the next ticks, so no single tick keeps the window busy for long: one such tick
// costs the main thread a few milliseconds, so a click waits for little more than that (see
// BENCHMARKS.md). While the senders are ahead, the next tick comes as soon as the window has
// answered its input and painted, so a flood is not held to the timer's rate.
constexpr int64_t kDrainChars = 2'097'152;

// Returns ip, read unsigned, as four decimal numbers joined by ".": 0 gives 0.0.0.0.
Text DottedIp(int32_t ip);

// Appends to out what the view shows before each line from ip: "[From ", the dotted sender, "]"
// and a tab, one byte a character. A line is shown as this, the line and a line feed.
void AppendDisplayPrefix(int32_t ip, std::string& out);

// What one drain found.
enum class Drained {
    kNothing,  // The queue was empty.
    kSome,     // A few lines.
    // A quarter of the bound or more: the senders are ahead of ticks at the timer's rate.
    kBehind,
};

// Takes the oldest queued records, up to kDrainChars of message text, lets producers waiting for
// room go on, and then, holding no lock, appends one display line per line taken to the text
// area, oldest first.
Drained ShowIncoming();

// At a quiet moment, a whole period with nothing shown: frees the shown records that the queue kept
// for reuse, and gives back to the system the memory that the records and the text area's growth
// left free in the allocator when a megabyte of text or more was shown since the last time, so that
// a trickle of lines does not pay for that walk at every quiet moment.
void ReleaseShownMemory();

// Returns the machine's own IPv4 address in dotted form, found through the resolver from the
// name of the loopback address. When that gives a loopback address or none, returns the address
// of the interface that carries the default route, else the first address of an interface that
// is up and not loopback, else 0.0.0.0. Blocks for as long as the resolver takes.
Text ServerIP();

// "Clear messages": empties the text area; queued records still appear at the next tick.
void ClearMessages();

// "Copy selected text": puts the text area's selection on the clipboard and focuses the area.
void CopySelectedText();

// "Server IP...": shows ServerIP() in an information box and returns once it is closed.
void ShowServerIP();
