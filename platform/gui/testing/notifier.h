// For tests only: Notify called on a thread of its own, as the listener calls it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/notify.h"
#include "platform/text.h"

class Notifier {
  public:
    Notifier(Text text, int32_t serious)
        : thread_([this, text = std::move(text), serious] {
              Notify(text, serious);
              returned_ = true;
          }) {}
    ~Notifier() { thread_.join(); }
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Whether Notify has returned.
    bool Returned() const { return returned_; }

  private:
    std::atomic<bool> returned_{false};
    std::thread thread_;
};
