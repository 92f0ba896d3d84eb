#include "events/ListenerSlot.h"

#include <new>
#include <thread>

namespace tessaro::lumo {

ListenerSlot::~ListenerSlot() {
  delete active_.load(std::memory_order_acquire);
  Chunk* chunk = pool_.next.load(std::memory_order_acquire);
  while (chunk != nullptr) {
    Chunk* const next = chunk->next.load(std::memory_order_relaxed);
    delete chunk;
    chunk = next;
  }
}

ListenerSlot::Reader& ListenerSlot::ClaimAnyReader(std::uintptr_t node, unsigned home) const noexcept {
  for (;;) {
    for (Chunk* chunk = &pool_; chunk != nullptr; chunk = chunk->next.load(std::memory_order_acquire)) {
      for (unsigned step = 0; step < kReadersPerChunk; ++step) {
        Reader& reader = chunk->readers[(home + step) % kReadersPerChunk];
        if (TryClaim(reader, node)) {
          return reader;
        }
      }
    }
    GrowPool();
  }
}

void ListenerSlot::GrowPool() const noexcept {
  Chunk* const fresh = new (std::nothrow) Chunk;
  if (fresh == nullptr) {
    std::this_thread::yield();  // no memory: let a busy reader finish and free its record
    return;
  }
  Chunk* last = &pool_;
  while (Chunk* next = last->next.load(std::memory_order_acquire)) {
    last = next;
  }
  Chunk* expected = nullptr;
  if (!last->next.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
    delete fresh;  // another reader grew the pool meanwhile; its chunk serves the next pass
  }
}

void ListenerSlot::DropHolder(Node* node) noexcept {
  if (node->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete node;
  }
}

void ListenerSlot::Retire(Node* node) const noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(node);
  node->holders.store(1, std::memory_order_relaxed);  // this writer, until the scan is over
  for (Chunk* chunk = &pool_; chunk != nullptr; chunk = chunk->next.load(std::memory_order_acquire)) {
    for (Reader& reader : chunk->readers) {
      if (reader.reading.load(std::memory_order_seq_cst) != address) {
        continue;
      }
      // Counted before the mark, so that the reader's release cannot reach zero first.
      node->holders.fetch_add(1, std::memory_order_relaxed);
      std::uintptr_t expected = address;
      if (!reader.reading.compare_exchange_strong(expected, address | kRetired, std::memory_order_acq_rel)) {
        node->holders.fetch_sub(1, std::memory_order_relaxed);  // it left meanwhile
      }
    }
  }
  DropHolder(node);
}

void ListenerSlot::Set(const std::shared_ptr<RtcMediaEventListener>& listener) {
  Node* next = nullptr;
  // Any pointer with a control block is kept, so that its weak count is raised as
  // a plain weak reference would raise it; an empty one leaves no listener.
  if (listener.use_count() > 0) {
    next = new Node(listener);
  }
  Node* const previous = active_.exchange(next, std::memory_order_seq_cst);
  if (previous != nullptr) {
    Retire(previous);
  }
}

}  // namespace tessaro::lumo
