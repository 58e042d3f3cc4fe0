// The reading side of a connected socket: lines, by the rules of line_scan.h.
//
// A line ends at its terminator, at a length bound, or when the connection ends (the peer's
// orderly close or an error): the bytes since the last terminator are then the line. The stream
// looks at what has arrived without taking it, and then takes exactly the bytes of the lines
// that have ended there, so everything the peer sent after the last of those terminators is
// still in the socket, where SocketConnected and SocketReadAvail count it. Only when what it sees
// holds no terminator at all does it take the bytes of a line still going on, and keep them.
//
// Lines come out as bytes, one a character (ISO-8859-1): several lines' characters back to
// back in one string, with where each ends, so that a look's lines cost no string each.
//
// The bound of a line is kLineLimit, or less while many streams are open: the characters that
// the streams keep of lines still going on are bounded for the process as a whole. Each stream
// may keep up to kPartialShare characters of a line as it likes, and past that a fair part of
// kPartialBudget (the budget shared out over the open streams), and at most what is left of
// the budget. A line that reaches that part, or finds the budget spent, ends there: it comes out
// as a piece, as a line at kLineLimit does, and its bytes after the cut begin the next line. So
// the streams keep at most kPartialBudget characters, plus kPartialShare and one look's worth per
// stream; the lines that are cut are the longest ones. A look's worth is 8 KiB, or 64 KiB for a
// stream whose looks keep finding more than that waiting, as long as no more than 256 streams
// have grown so. A stream belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/line_scan.h"
#include "platform/socket.h"

// Characters of unended lines that the open streams may keep beyond kPartialShare each.
constexpr size_t kPartialBudget = 33'554'432;  // 32 MiB.
// Characters of an unended line that a stream may keep whatever the others keep.
constexpr size_t kPartialShare = 4'096;

struct SocketStream;  // A socket, owned, and the window through which it is read. Opaque.

// Returns a stream over socket, which it owns from now on: freeing the stream frees the
// socket. Never fails.
SocketStream* CreateSocketStream(Socket* socket);

// Reads one line and returns it without its terminator, blocking until the line has ended.
// Returns the empty string for an empty line, and whatever had arrived (perhaps nothing) when
// the connection ended or the socket is closed.
std::string ReadLine(SocketStream* stream);

// Reads every line that has ended in what one look at the socket shows, taking their bytes with
// one receive, and appends them in their order, without their terminators, empty ones
// included: the characters of each to text, and where it ends in text (the offset just past its
// last character) to ends, so that a line begins where the one before it ended. Blocks until at
// least one line has ended. When the connection ended or the socket is closed instead, appends
// whatever had arrived (perhaps nothing) as the last line. text must stay under 4 GiB.
void ReadLines(SocketStream* stream, std::string& text, std::vector<uint32_t>& ends);

// Returns the characters that the open streams keep of unended lines beyond kPartialShare
// each, which is what the budget is charged. Any thread.
int64_t PartialCharged();

// Closes the socket if it is still open and frees it with the stream. Null is ignored.
void FreeSocketStream(SocketStream* stream);
