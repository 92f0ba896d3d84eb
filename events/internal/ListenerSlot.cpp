#include "events/internal/ListenerSlot.h"

#include <new>
#include <thread>

namespace tessaro::lumo::internal {

ListenerSlot::~ListenerSlot() {
  delete active_.load(std::memory_order_acquire);
  delete spare_.load(std::memory_order_acquire);
  for (Node* node = retired_.load(std::memory_order_acquire); node != nullptr;) {
    Node* const next = node->nextRetired;
    delete node;
    node = next;
  }
  Chunk* chunk = pool_.next.load(std::memory_order_acquire);
  while (chunk != nullptr) {
    Chunk* const next = chunk->next.load(std::memory_order_relaxed);
    delete chunk;
    chunk = next;
  }
}

ListenerSlot::Reader& ListenerSlot::ClaimAnyReader(std::uintptr_t node, unsigned entry) const noexcept {
  const unsigned home = homes_[entry].load(std::memory_order_relaxed);
  for (;;) {
    for (unsigned step = 1; step < kReadersPerChunk; ++step) {
      const unsigned index = (home + step) % kReadersPerChunk;
      if (TryClaim(pool_.readers[index], node)) {
        homes_[entry].store(static_cast<std::uint8_t>(index), std::memory_order_relaxed);
        return pool_.readers[index];
      }
    }
    // The first chunk is full: more threads are inside Lock() than it has records.
    for (Chunk* chunk = pool_.next.load(std::memory_order_acquire); chunk != nullptr;
         chunk = chunk->next.load(std::memory_order_acquire)) {
      for (Reader& reader : chunk->readers) {
        if (TryClaim(reader, node)) {
          return reader;
        }
      }
    }
    if (TryClaim(pool_.readers[home], node)) {
      return pool_.readers[home];
    }
    GrowPool();
  }
}

std::shared_ptr<RtcMediaEventListener> ListenerSlot::LockAfterSwitch(Reader& claimed) const noexcept {
  Reader* reader = &claimed;
  for (;;) {
    ReleaseReader(*reader);
    Node* const node = active_.load(std::memory_order_seq_cst);
    if (node == nullptr) {
      return {};
    }
    reader = &ClaimReader(reinterpret_cast<std::uintptr_t>(node));
    if (active_.load(std::memory_order_seq_cst) != node) {
      continue;
    }
    std::shared_ptr<RtcMediaEventListener> owner = node->reference.lock();
    if (owner != nullptr || active_.load(std::memory_order_seq_cst) == node) {
      ReleaseReader(*reader);
      return owner;
    }
  }
}

std::shared_ptr<RtcMediaEventListener> ListenerSlot::LockFailed(Reader& reader, const Node& node) const noexcept {
  if (active_.load(std::memory_order_seq_cst) != &node) {
    // Swapped after the second look, and the old listener dropped at once: the
    // event goes to the listener that replaced it.
    return LockAfterSwitch(reader);
  }
  ReleaseReader(reader);
  return {};
}

void ListenerSlot::GrowPool() const noexcept {
  // The plain operator new, as for every other allocation here, so that a host's
  // replacement of it (without the nothrow form) sees matching calls.
  Chunk* fresh = nullptr;
  try {
    fresh = new Chunk;
  } catch (const std::bad_alloc&) {
    std::this_thread::yield();  // no memory: let a busy reader finish and free its record
    return;
  }
  Chunk* last = &pool_;
  while (Chunk* next = last->next.load(std::memory_order_acquire)) {
    last = next;
  }
  Chunk* expected = nullptr;
  if (!last->next.compare_exchange_strong(expected, fresh, std::memory_order_seq_cst)) {
    delete fresh;  // another reader grew the pool meanwhile; its chunk serves the next pass
  }
}

bool ListenerSlot::IsRead(const Node* node) const noexcept {
  const auto address = reinterpret_cast<std::uintptr_t>(node);
  // seq_cst throughout, chunk links included: a reader that claimed a record in a
  // chunk it just appended is seen, or sees the switch.
  for (const Chunk* chunk = &pool_; chunk != nullptr; chunk = chunk->next.load(std::memory_order_seq_cst)) {
    for (const Reader& reader : chunk->readers) {
      if (reader.reading.load(std::memory_order_seq_cst) == address) {
        return true;
      }
    }
  }
  return false;
}

void ListenerSlot::PushRetired(Node* node) noexcept {
  node->nextRetired = retired_.load(std::memory_order_relaxed);
  while (!retired_.compare_exchange_weak(node->nextRetired, node, std::memory_order_seq_cst)) {
  }
}

void ListenerSlot::ReclaimUnread() noexcept {
  // Taken whole, so that two Set()s never reclaim the same node.
  Node* node = retired_.exchange(nullptr, std::memory_order_seq_cst);
  while (node != nullptr) {
    Node* const next = node->nextRetired;
    if (IsRead(node)) {
      PushRetired(node);
    } else {
      node->reference.reset();
      node->nextRetired = nullptr;
      Node* noSpare = nullptr;
      if (!spare_.compare_exchange_strong(noSpare, node, std::memory_order_acq_rel)) {
        delete node;
      }
    }
    node = next;
  }
}

ListenerSlot::Node* ListenerSlot::NodeFor(const std::shared_ptr<RtcMediaEventListener>& listener) {
  Node* node = spare_.exchange(nullptr, std::memory_order_acq_rel);
  if (node == nullptr) {
    node = new Node;
  }
  node->reference = listener;
  return node;
}

void ListenerSlot::Set(const std::shared_ptr<RtcMediaEventListener>& listener) {
  // Any pointer with a control block is kept, so that its weak count is raised as
  // a plain weak reference would raise it; an empty one leaves no listener.
  Node* const next = listener.use_count() > 0 ? NodeFor(listener) : nullptr;
  Node* const previous = active_.exchange(next, std::memory_order_seq_cst);
  if (previous != nullptr) {
    PushRetired(previous);
  }
  // Switched away before this scan: a reader not seen marking the node finds the
  // switch in its second look and never reads it.
  ReclaimUnread();
}

}  // namespace tessaro::lumo::internal
