/*
 * Runs the clicking thread, which shares postedAt_ with the main thread's Handled; both clear it
 * with exchange(0), so each click counts once, as either a wait or a miss.
 */
#include "bench/clicking_user.h"

#include "bench/monotonic.h"

ClickingUser::ClickingUser(const ClickTarget* target, std::chrono::milliseconds interval) {
    thread_ = std::thread([this, target, interval] {
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            std::this_thread::sleep_until(next);
            const int64_t at = NowNs();
            postedAt_ = at;
            PostClick(target);
            const int64_t giveUpAt = at + int64_t{kGiveUpMs} * 1'000'000;
            // Checking stop_ here lets Stop join without waiting out the two-second give-up.
            while (postedAt_ != 0 && NowNs() < giveUpAt && !stop_) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (postedAt_.exchange(0) != 0 && !stop_) ++missed_;
            // A click that outlasts the interval makes the next one start now, with no burst to
            // catch up.
            next = std::max(next + interval, std::chrono::steady_clock::now());
        }
    });
}

ClickingUser::~ClickingUser() { Stop(); }

void ClickingUser::Handled() {
    const int64_t at = postedAt_.exchange(0);
    if (at != 0) waits_.push_back(NsToMs(NowNs() - at));
}

void ClickingUser::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}
