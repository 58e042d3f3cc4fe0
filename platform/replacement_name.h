// The names of a file's replacements (see file.h): base, ".", the writing process's id, "-", a
// serial number and ".tmp", so that a replacement left behind by a process that died mid-write
// can be told from one still being written. Any thread.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Returns the name of path's replacement made by that process with that serial number.
Text ReplacementName(const Text& path, int32_t process, uint32_t serial);

// Returns whether name is the name of one of base's replacements; on success gives the id of
// the process that made it, which is above 0. Names whose id or serial is not a decimal number
// that fits, and names of other files, give false.
bool IsReplacementName(const Text& name, const Text& base, int32_t& process);
