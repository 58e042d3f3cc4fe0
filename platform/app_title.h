// The process-wide application title: the main window's caption, the caption of every
// notification box, and the name of the settings folder and file.
#pragma once

#include "platform/text.h"

// Sets the title. Main thread, once at start-up, before any other thread reads it.
void SetAppTitle(const Text& title);

// Returns the title set last; empty text before SetAppTitle. Any thread once it is set.
const Text& AppTitle();
