// AsymmetricBarrier: the two halves of an asymmetric fence, for a pair of
// threads of which one side runs very often (a reader on every event) and the
// other rarely (a writer that replaces what the readers read).
//
// The light barrier costs the frequent side nothing at run time: it only keeps
// the compiler from moving a later load above an earlier store. The processor
// still may; the heavy barrier takes that off it by making every thread of the
// process that is running execute a full barrier before it returns. So for each
// reader, either its store preceded that full barrier, and the writer's loads
// after the heavy barrier see it, or its later load follows it, and sees every
// store the writer made before the heavy barrier. Never neither.
//
// Where the heavy barrier runs:
//   Linux: membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED), registered once per
//          process.
//   Windows: FlushProcessWriteBuffers. Under wine, where that call does
//          nothing, a change of a locked page's protection (a TLB shootdown
//          on every processor running the process's threads); wine is known by
//          ntdll's wine_get_version.
//   elsewhere: none; AsymmetricHeavyBarrierWorks() is false, and the readers
//          must fence themselves.
// The heavy barrier may fail even where it worked before (a refused call): its
// caller must then treat every reader as unseen.
//
// Internal: no host sees it.
#pragma once

#include <atomic>

namespace tessaro::lumo::internal {

// The frequent side's half: a compiler barrier only.
[[gnu::always_inline]] inline void AsymmetricLightBarrier() noexcept {
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Whether this process can make heavy barriers; sets them up on the first call.
bool AsymmetricHeavyBarrierWorks() noexcept;

// The rare side's half: true once every running thread of the process executed
// a full barrier; false when that could not be made, and nothing is ordered.
[[nodiscard]] bool AsymmetricHeavyBarrier() noexcept;

}  // namespace tessaro::lumo::internal
