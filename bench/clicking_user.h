// A user who clicks one button again and again while a benchmark runs: a thread that posts a
// click, waits until the main thread says that the click's action has been handled (or gives
// up after a while), then waits for the next interval and clicks again, until stopped. The
// waits are what a user would feel: from posting the press until the action was handled.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/press_button.h"

class ClickingUser {
  public:
    // Starts clicking target every interval. Main thread.
    ClickingUser(const ClickTarget* target, std::chrono::milliseconds interval);
    // Stops clicking and waits for the thread.
    ~ClickingUser();
    ClickingUser(const ClickingUser&) = delete;
    ClickingUser& operator=(const ClickingUser&) = delete;

    // Notes that the button's action has just been handled: the wait of the pending click, if
    // any, ends now. Main thread.
    void Handled();

    // Stops clicking and waits for the thread. Main thread.
    void Stop();

    // The waits of the clicks handled so far, in milliseconds. Main thread.
    const std::vector<double>& WaitsMs() const { return waits_; }

    // Clicks given up on, unhandled after kGiveUpMs. Any thread.
    int64_t Missed() const { return missed_; }

    static constexpr int32_t kGiveUpMs = 2'000;

  private:
    std::atomic<int64_t> postedAt_{0};  // Of the click not yet handled; 0 when none.
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> missed_{0};
    std::vector<double> waits_;
    std::thread thread_;
};
