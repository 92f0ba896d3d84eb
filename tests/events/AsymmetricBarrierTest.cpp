// The heavy barrier proved by the store-buffering litmus test on two threads:
// one stores x, then the light barrier, then loads y; the other stores y, then
// the heavy barrier, then loads x. Both loads finding 0 is the forbidden
// outcome: each store would have waited in its processor's store buffer past
// the other side's load. It must never happen with the heavy barrier in place.
// With the heavy barrier replaced by the light one, the processor may show it:
// that count is printed, as a diagnostic of how well the test could see the
// outcome here; how often it shows depends on the machine and its load.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "events/internal/AsymmetricBarrier.h"

namespace tessaro::lumo::internal {
namespace {

constexpr int kRounds = 20000;

// Spins, and yields now and then so that a single processor gets on.
template <typename Done>
void WaitFor(Done done) {
  for (int spins = 0; !done(); ++spins) {
    if (spins % 64 == 63) {
      std::this_thread::yield();
    }
  }
}

struct alignas(64) Line {
  std::atomic<int> value{0};
};

// The store and the load as single instructions, also in an unoptimised build,
// where an atomic's member call would put stores and loads of its own between
// them. The asm's memory clobber is a compiler barrier too.
void StoreOne(Line& line) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("movl $1, %0" : "=m"(line.value) : : "memory");
#else
  line.value.store(1, std::memory_order_relaxed);
#endif
}

int Load(const Line& line) {
#if defined(__x86_64__) || defined(__i386__)
  int value = 0;
  asm volatile("movl %1, %0" : "=r"(value) : "m"(line.value) : "memory");
  return value;
#else
  return line.value.load(std::memory_order_relaxed);
#endif
}

// One side of the test on a thread of its own: in each round, once the round
// starts, stores 1 to `mine`, runs `barrier`, and notes what it loads from
// `theirs`. Both sides wait for the same store, so that they run at once.
template <typename Barrier>
std::thread Side(Line& mine, Line& theirs, Line& saw, Barrier barrier, const Line& round, Line& finished) {
  return std::thread([&mine, &theirs, &saw, barrier, &round, &finished] {
    for (int r = 1; r <= kRounds; ++r) {
      WaitFor([&] { return round.value.load(std::memory_order_acquire) == r; });
      StoreOne(mine);
      barrier();
      saw.value.store(Load(theirs), std::memory_order_relaxed);
      finished.value.fetch_add(1, std::memory_order_acq_rel);
    }
  });
}

// Runs kRounds rounds with `writerBarrier` on the writer's side; the number of
// rounds that ended in the forbidden outcome.
template <typename Barrier>
int ForbiddenOutcomes(Barrier writerBarrier) {
  Line x;
  Line y;
  Line readerSaw;
  Line writerSaw;
  Line round;     // the round both sides may start: 1 ... kRounds
  Line finished;  // sides done with the current round
  std::thread reader = Side(
      x, y, readerSaw, [] { AsymmetricLightBarrier(); }, round, finished);
  std::thread writer = Side(y, x, writerSaw, writerBarrier, round, finished);
  int forbidden = 0;
  for (int r = 1; r <= kRounds; ++r) {
    x.value.store(0, std::memory_order_relaxed);
    y.value.store(0, std::memory_order_relaxed);
    finished.value.store(0, std::memory_order_relaxed);
    round.value.store(r, std::memory_order_release);
    WaitFor([&] { return finished.value.load(std::memory_order_acquire) == 2; });
    if (readerSaw.value.load(std::memory_order_relaxed) == 0 && writerSaw.value.load(std::memory_order_relaxed) == 0) {
      ++forbidden;
    }
  }
  reader.join();
  writer.join();
  return forbidden;
}

TEST(AsymmetricBarrierTest, TheHeavyBarrierNeverLetsBothSidesMissTheOthersStore) {
  if (!AsymmetricHeavyBarrierWorks()) {
    GTEST_SKIP() << "no heavy barrier here: its callers fence the readers";
  }
  const int unfenced = ForbiddenOutcomes([] { AsymmetricLightBarrier(); });
  std::printf("store buffering without the heavy barrier: %d of %d rounds forbidden (a diagnostic)\n", unfenced,
              kRounds);
  std::atomic<int> failed{0};
  EXPECT_EQ(ForbiddenOutcomes([&failed] {
              if (!AsymmetricHeavyBarrier()) {
                failed.fetch_add(1);
              }
            }),
            0);
  EXPECT_EQ(failed.load(), 0) << "heavy barriers that failed";
}

}  // namespace
}  // namespace tessaro::lumo::internal
