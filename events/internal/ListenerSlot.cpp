#include "events/internal/ListenerSlot.h"

#include "events/queued/SinkProvider.h"

namespace tessaro::lumo::internal {

template <typename ReaderRecords>
BasicListenerSlot<ReaderRecords>::~BasicListenerSlot() {
  delete active_.load(std::memory_order_acquire);
  delete spare_.load(std::memory_order_acquire);
  for (Node* node = retired_.load(std::memory_order_acquire); node != nullptr;) {
    Node* const next = node->nextRetired;
    delete node;
    node = next;
  }
}

template <typename ReaderRecords>
std::shared_ptr<RtcMediaEventListener> BasicListenerSlot<ReaderRecords>::LockAfterSwitch(
    Record& record) const noexcept {
  Record* marking = &record;
  for (;;) {
    ReaderRecords::Leave(*marking);
    Node* const node = active_.load(std::memory_order_seq_cst);
    if (node == nullptr) {
      return {};
    }
    marking = &records_.Mark(Address(node));
    if (active_.load(std::memory_order_seq_cst) != node) {
      continue;
    }
    std::shared_ptr<RtcMediaEventListener> owner = node->reference.lock();
    if (owner != nullptr || active_.load(std::memory_order_seq_cst) == node) {
      ReaderRecords::Leave(*marking);
      return owner;
    }
  }
}

template <typename ReaderRecords>
std::shared_ptr<RtcMediaEventListener> BasicListenerSlot<ReaderRecords>::LockFailed(Record& record,
                                                                                    const Node& node) const noexcept {
  if (active_.load(std::memory_order_seq_cst) != &node) {
    // Swapped after the second look, and the old listener dropped at once: the
    // event goes to the listener that replaced it.
    return LockAfterSwitch(record);
  }
  ReaderRecords::Leave(record);
  return {};
}

template <typename ReaderRecords>
void BasicListenerSlot<ReaderRecords>::PushRetired(Node* node) noexcept {
  node->nextRetired = retired_.load(std::memory_order_relaxed);
  while (!retired_.compare_exchange_weak(node->nextRetired, node, std::memory_order_seq_cst)) {
  }
}

template <typename ReaderRecords>
void BasicListenerSlot<ReaderRecords>::ReclaimUnread() noexcept {
  // Taken whole, so that two Set()s never reclaim the same node.
  Node* node = retired_.exchange(nullptr, std::memory_order_seq_cst);
  if (node == nullptr) {
    return;
  }
  // Every node taken was switched away before it was retired, so before this.
  if (!records_.SeeMarks()) {
    // Marks may be unseen: nothing is freed in this round.
    while (node != nullptr) {
      Node* const next = node->nextRetired;
      PushRetired(node);
      node = next;
    }
    return;
  }
  while (node != nullptr) {
    Node* const next = node->nextRetired;
    if (records_.Marks(Address(node))) {
      PushRetired(node);
    } else {
      node->reference.reset();
      node->sink.reset();
      node->nextRetired = nullptr;
      Node* noSpare = nullptr;
      if (!spare_.compare_exchange_strong(noSpare, node, std::memory_order_acq_rel)) {
        delete node;
      }
    }
    node = next;
  }
}

template <typename ReaderRecords>
typename BasicListenerSlot<ReaderRecords>::Node* BasicListenerSlot<ReaderRecords>::NodeFor(
    const std::shared_ptr<RtcMediaEventListener>& listener) {
  Node* node = spare_.exchange(nullptr, std::memory_order_acq_rel);
  if (node == nullptr) {
    node = new Node;
  }
  node->reference = listener;
  if (const auto* provider = dynamic_cast<const SinkProvider*>(listener.get())) {
    node->sink = provider->Sink();
  }
  return node;
}

template <typename ReaderRecords>
void BasicListenerSlot<ReaderRecords>::Set(const std::shared_ptr<RtcMediaEventListener>& listener) {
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

template class BasicListenerSlot<SharedReaderRecords>;
#if defined(LUMO_THREAD_READER_RECORDS)
template class BasicListenerSlot<ThreadReaderRecords>;
#endif

}  // namespace tessaro::lumo::internal
