// The completeness check of the throughput runs: what a text view holds at the end of a run
// must be the senders' latest lines, each sender's in order. Any thread.
#pragma once

#include <cstdint>

#include "platform/text.h"

// Whether text (whole display lines from 127.0.0.1) holds only lines of senders 0 to
// clients - 1, each sender's in an unbroken run that ends with its line last. A sender that
// finished well before the others may have no line left in the view: the count of inserted
// characters covers it.
bool TailIsComplete(const Text& text, int clients, uint64_t last);
