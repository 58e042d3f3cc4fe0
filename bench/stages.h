// The stages of a benchmark run. bench/run.sh starts each in a process of its own, since the
// program under test starts once per process; each records its figures (results.h) and
// returns the process's exit status. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Lines in all per end-to-end run and per limit run.
constexpr uint64_t kTotalLines = 2'000'000;

// How often the machine stops a busy thread for over 5 ms, the longest stop, and the share of
// the time lost to stops, over five seconds of spinning ("pauses_...").
int PausesStage();

// End-to-end throughput, the given number of senders sharing kTotalLines lines (keys
// "e2e_<clients>_...").
int ThroughputStage(int clients);

// The text area's own append rate, with no network ("display_limit").
int DisplayLimitStage();

// The readers' receive rate with no display, 8 senders ("network_limit").
int NetworkLimitStage();

// A reference design fed the end-to-end workload with 8 senders: "byte" (a receive per byte,
// an insert per line) or "peek" (peeking readers, an insert per drain) ("ref_<design>_...").
int ReferenceStage(const std::string& design);

// Short lines beside a 50 MiB line without terminator: their latency, clicks, peak resident
// size ("long_line_...").
int LongLineStage();

// Frame times of a full text area scrolled from the end to the top and back, and of resizes
// of its window ("frames_...").
int FramesStage();

// Append latency at 1,000 lines a second from 8 senders ("latency").
int LatencyStage();

// How long a button press waits while 8 senders flood ("press").
int ResponsivenessStage();

// Resident memory idle, at the text area's cap and through a flood of floodSeconds ("rss").
int MemoryStage(int32_t floodSeconds);

// The real binary and a probe built like it, as child processes: idle CPU, start-up to first
// paint, and "Exit" to process end. bin is the build folder (app/harkenwire, bench/...).
int ProgramStage(const char* bin);
