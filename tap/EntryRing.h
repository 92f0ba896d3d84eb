// A ring of variable-sized entries, appended by one thread at a time and taken by
// one other thread, with no lock and no read-modify-write between them.
//
// The appending thread writes an entry into free room and publishes it with a
// release store of the ring's end; the taking thread reads the entries up to
// that end in place and gives their room back with a release store of where it
// stopped. So an append costs plain stores: nothing waits for its writes to
// reach memory, as an atomic exchange per entry would.
//
// Positions count bytes from the start and never wrap; an entry lies whole at
// its position modulo the capacity, behind a 4-byte length, so that an entry's
// own 8-byte values can lie at 8-byte places after 4 bytes of its own. An entry
// that would run past the end of the storage is placed at its start instead,
// behind a marker that tells the taker to skip the rest.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tap {

// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding): bytes_ stays off the appender's written line
class EntryRing {
 public:
  // Entries' sizes and places are multiples of this.
  static constexpr std::size_t kAlign = 8;

  // Holds `capacity` bytes at most (and 1 GiB at most), as a power of two.
  explicit EntryRing(std::size_t capacity)
      : bytes_(capacity >= kAlign ? std::bit_floor(capacity < kLargest ? capacity : kLargest) : 0) {}
  EntryRing(const EntryRing&) = delete;
  EntryRing& operator=(const EntryRing&) = delete;

  // APPENDING THREAD. Room for an entry of `size` bytes, at a place 4 bytes past
  // a multiple of 8, or null when the ring has none; a null is counted as a
  // drop. Publish() makes the entry visible.
  std::byte* Reserve(std::size_t size) {
    const std::size_t capacity = bytes_.size();
    const std::size_t bytes = (kPrefix + size + kAlign - 1) / kAlign * kAlign;
    std::size_t at = head_.load(std::memory_order_relaxed);
    const std::size_t toEnd = capacity - (at & (capacity - 1));
    const std::size_t skipped = toEnd < bytes ? toEnd : 0;
    if (bytes > capacity || !HasRoom(at + skipped + bytes)) {
      dropped_.store(dropped_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
      return nullptr;
    }
    if (skipped != 0) {
      PutLength(at, skipped | kSkip);
      at += skipped;
    }
    PutLength(at, bytes);
    reserved_ = at + bytes;
    return bytes_.data() + (at & (capacity - 1)) + kPrefix;
  }
  // Answers whether the ring, as last seen, now holds more than half its capacity
  // and did not before: the taker is then worth waking.
  bool Publish() {
    const std::size_t before = head_.load(std::memory_order_relaxed);
    head_.store(reserved_, std::memory_order_release);
    const std::size_t half = bytes_.size() / 2;
    return before - tailSeen_ <= half && reserved_ - tailSeen_ > half;
  }

  // TAKING THREAD. Calls take(entry) for each entry published and not yet
  // taken, in order, until it answers false (that entry and those after it
  // stay for a later visit); the entries taken stay in place until
  // Release(end) with the returned end.
  template <typename Take>
  std::size_t Visit(Take take) const {
    const std::size_t end = head_.load(std::memory_order_acquire);
    std::size_t at = tail_.load(std::memory_order_relaxed);
    while (at != end) {
      std::uint32_t length = 0;
      std::memcpy(&length, bytes_.data() + (at & (bytes_.size() - 1)), sizeof length);
      if ((length & kSkip) == 0 && !take(bytes_.data() + (at & (bytes_.size() - 1)) + kPrefix)) {
        break;
      }
      at += length & ~kSkip;
    }
    return at;
  }
  void Release(std::size_t end) { tail_.store(end, std::memory_order_release); }
  // Entries that found no room, since the start.
  std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  static constexpr std::size_t kPrefix = sizeof(std::uint32_t);
  static constexpr std::size_t kLargest = std::size_t{1} << 30;  // so that every length fits below kSkip
  static constexpr std::uint32_t kSkip = std::uint32_t{1} << 31;

  // Whether the ring can hold everything up to `end`; looks at the taker's
  // position only when the last one seen leaves too little room.
  bool HasRoom(std::size_t end) {
    if (end - tailSeen_ <= bytes_.size()) {
      return true;
    }
    tailSeen_ = tail_.load(std::memory_order_acquire);
    return end - tailSeen_ <= bytes_.size();
  }
  void PutLength(std::size_t at, std::size_t size) {
    const auto length = static_cast<std::uint32_t>(size);
    std::memcpy(bytes_.data() + (at & (bytes_.size() - 1)), &length, sizeof length);
  }

  std::vector<std::byte> bytes_;
  // The appending thread's: its end, published; the end of the reserved entry;
  // the taker's position as last seen; the drops.
  alignas(64) std::atomic<std::size_t> head_{0};
  std::size_t reserved_ = 0;
  std::size_t tailSeen_ = 0;
  std::atomic<std::uint64_t> dropped_{0};
  // The taking thread's.
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace tap
