// For the tests of how the process ends: the test program run again as a child process that
// does one part of a test and ends, and what it writes. The child does its part during static
// initialisation, so that it never reaches the tests, from a global of the test file that asks
// ChildPart which part that is.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The part this process was started to do; null in the test program itself.
const char* ChildPart();

// How a child ended.
struct ChildEnd {
    bool exited = false;  // By itself, in time: not by a signal, nor ended for taking too long.
    int code = -1;        // Its exit status when it exited; else the signal that ended it, or -1.
};

// Runs this program again as a child that is to do part, waits at most 10 s for it to end and
// ends it after that. What it wrote to its standard output and error is put in output.
ChildEnd RunChild(const char* part, std::string& output);

// Success when the child exited by itself with status 0; else a failure that says how it ended.
testing::AssertionResult ExitedWithZero(const ChildEnd& end);

// Writes text to the standard output at once, past the C library's buffer of it.
void WriteStandardOutput(const char* text);

// The path of the system's device that discards whatever is written to it.
const char* NullDevice();
