// A sequence that grows at the back and is trimmed at the front, held in one piece: for the
// view's per-line tables, which a flood walks from end to end and searches by halves. Unlike a
// deque, a pass over it is one loop over adjacent elements, and growing it takes no allocation
// per few hundred elements. Trimming only moves the front mark; the trimmed room is reclaimed
// once it is as large as what is kept, by moving what is kept down, so that an element is moved
// at most once on average and the room held is at most twice what is kept, plus the vector's
// growth. For trivially copyable elements; not thread-safe.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

namespace view {

template <typename T>
class SlidingVector {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    size_t size() const { return items_.size() - front_; }
    bool empty() const { return size() == 0; }
    T* begin() { return items_.data() + front_; }
    T* end() { return items_.data() + items_.size(); }
    const T* begin() const { return items_.data() + front_; }
    const T* end() const { return items_.data() + items_.size(); }
    T& operator[](size_t i) { return items_[front_ + i]; }
    const T& operator[](size_t i) const { return items_[front_ + i]; }

    void push_back(T item) { items_.push_back(item); }
    void Append(std::span<const T> items) {
        items_.insert(items_.end(), items.begin(), items.end());
    }
    // Appends count copies of item.
    void AppendCopies(size_t count, T item) { items_.resize(items_.size() + count, item); }

    // Drops the first count elements (at most size()).
    void EraseFront(size_t count) {
        front_ += count;
        if (front_ == items_.size()) {
            items_.clear();
            front_ = 0;
        } else if (front_ >= kReclaimFrom && front_ >= size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<ptrdiff_t>(front_));
            front_ = 0;
        }
    }
    // Holds count copies of item and nothing else, giving back the room held before.
    void Reset(size_t count, T item) {
        std::vector<T>(count, item).swap(items_);
        front_ = 0;
    }

  private:
    // Trimmed room smaller than this is left for the next reclaim: moving a few elements down
    // on every trim of a short table would cost more than the room.
    static constexpr size_t kReclaimFrom = 4096;

    std::vector<T> items_;
    size_t front_ = 0;
};

}  // namespace view
