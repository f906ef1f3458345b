#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// A first-in first-out queue of at most `capacity` values whose storage is allocated once, at
// construction: pushing and popping never allocate or free, so a real-time thread (the audio
// render thread) may pop. A popped slot keeps a moved-from value (a null reference for the
// engine's reference types). Not locked: the owner holds its lock.
template <class T>
class FixedRing {
 public:
  explicit FixedRing(size_t capacity) : slots_(capacity) {}

  size_t capacity() const { return slots_.size(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == slots_.size(); }

  // False, leaving `value` untouched, when the ring is full.
  bool push_back(T&& value) {
    if (full()) return false;
    slots_[(head_ + size_) % slots_.size()] = std::move(value);
    ++size_;
    return true;
  }
  T& front() { return slots_[head_]; }
  const T& front() const { return slots_[head_]; }
  // The oldest value, moved out. Requires !empty().
  T pop_front() {
    T value = std::move(slots_[head_]);
    head_ = (head_ + 1) % slots_.size();
    --size_;
    return value;
  }

 private:
  std::vector<T> slots_;
  size_t head_ = 0;
  size_t size_ = 0;
};
