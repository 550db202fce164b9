// A fixed-size single-producer single-consumer ring: the frame loop pushes, the audio callback pops.
// Owns: nothing but the slots; the element type is copied in and out. No locks and no allocation after
// construction, so the consumer side is safe in a real-time callback.
// Limits: exactly one producer thread and one consumer thread; the capacity is rounded up to a power of two.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace engine::audio {

template <class T>
class command_ring {
 public:
  explicit command_ring(size_t capacity) {
    size_t n = 1;
    while (n < capacity) n <<= 1;
    slots_.resize(n);
    mask_ = n - 1;
  }

  // Producer side. False when the ring is full (the consumer has fallen behind).
  bool push(const T& value) {
    size_t head = head_.load(std::memory_order_relaxed);
    size_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail > mask_) return false;
    slots_[head & mask_] = value;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer side. False when empty.
  bool pop(T& out) {
    size_t tail = tail_.load(std::memory_order_relaxed);
    size_t head = head_.load(std::memory_order_acquire);
    if (tail == head) return false;
    out = slots_[tail & mask_];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  size_t capacity() const { return mask_ + 1; }

 private:
  std::vector<T> slots_;
  size_t mask_ = 0;
  // Apart on their own cache lines, so producer and consumer do not fight over one.
  alignas(64) std::atomic<size_t> head_{0};
  alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace engine::audio
