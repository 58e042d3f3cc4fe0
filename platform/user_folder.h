// Where the current user's applications keep their settings: the per-user folder that the
// system's own conventions name for that. Main thread only, since it may read the environment.
#pragma once

#include "platform/text.h"

// Returns the path of that folder, made (with its missing parents) when it is not there yet;
// the path is returned whether or not that worked. Its characters are those of the system's
// file names, as the file layer takes them (file.h). Returns empty text when the system names
// no such folder for the current user.
Text UserConfigFolder();
