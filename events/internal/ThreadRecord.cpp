#include "events/internal/ThreadRecord.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>

#include <type_traits>
#endif

namespace tessaro::lumo::internal::thread_record {

#if defined(_WIN32)

namespace {

// The slots of this image's ThreadRecord types, for the TLS callback.
class Slots {
 public:
  static constexpr int kMost = 8;

  constexpr Slots() noexcept = default;

  // The index plus one, 0 when none could be had.
  unsigned Add(AtExit atExit) noexcept {
    const Locked locked(lock_);
    const DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES) {
      return 0;
    }
    for (Entry& entry : entries_) {
      if (entry.atExit.load(std::memory_order_relaxed) == nullptr) {
        entry.index = index;
        entry.atExit.store(atExit, std::memory_order_release);
        return index + 1;
      }
    }
    TlsFree(index);
    return 0;
  }

  void Remove(unsigned slot) noexcept {
    const Locked locked(lock_);
    for (Entry& entry : entries_) {
      if (entry.atExit.load(std::memory_order_relaxed) != nullptr && entry.index + 1 == slot) {
        entry.atExit.store(nullptr, std::memory_order_release);
        TlsFree(entry.index);
      }
    }
  }

  // On the exiting thread: hands its records back, each slot cleared first.
  void HandBack() noexcept {
    for (Entry& entry : entries_) {
      const AtExit atExit = entry.atExit.load(std::memory_order_acquire);
      if (atExit == nullptr) {
        continue;
      }
      if (void* const record = TlsGetValue(entry.index)) {
        TlsSetValue(entry.index, nullptr);
        atExit(record);
      }
    }
  }

 private:
  struct Entry {
    std::atomic<AtExit> atExit{nullptr};
    DWORD index = 0;
  };
  // A slim lock, constant-initialised, unlike mingw's std::mutex.
  class Locked {
   public:
    explicit Locked(SRWLOCK& lock) noexcept : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() { ReleaseSRWLockExclusive(&lock_); }

   private:
    SRWLOCK& lock_;
  };
  SRWLOCK lock_ = SRWLOCK_INIT;
  Entry entries_[kMost];
};

// Constant-initialised: the TLS callback may run before any constructor.
constinit Slots theSlots;

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_DETACH) {
    theSlots.HandBack();
  }
}

}  // namespace

void* SlotValue(unsigned slot) noexcept { return TlsGetValue(slot - 1); }

void SetSlotValue(unsigned slot, void* value) noexcept { TlsSetValue(slot - 1, value); }

ExitKey::ExitKey(AtExit atExit) noexcept : key_(theSlots.Add(atExit)), made_(key_ != 0) {}

ExitKey::~ExitKey() {
  if (made_) {
    theSlots.Remove(key_);
  }
}

#else

static_assert(std::is_integral_v<pthread_key_t> && sizeof(pthread_key_t) <= sizeof(unsigned long),
              "a key is kept as an unsigned long");

ExitKey::ExitKey(AtExit atExit) noexcept {
  pthread_key_t key{};
  made_ = pthread_key_create(&key, atExit) == 0;
  key_ = key;
}

ExitKey::~ExitKey() {
  if (made_) {
    pthread_key_delete(static_cast<pthread_key_t>(key_));
  }
}

void ExitKey::Note(void* record) noexcept {
  if (made_) {
    pthread_setspecific(static_cast<pthread_key_t>(key_), record);
  }
}

#endif

}  // namespace tessaro::lumo::internal::thread_record

#if defined(_WIN32)
// The image's TLS callback: the loader calls every pointer placed between
// .CRT$XLA and .CRT$XLZ (mingw's TLS directory) at each thread's start and end.
extern "C" {
extern const PIMAGE_TLS_CALLBACK lumoThreadRecordCallback;
[[gnu::section(".CRT$XLD")]] const PIMAGE_TLS_CALLBACK lumoThreadRecordCallback =
    tessaro::lumo::internal::thread_record::OnThreadEvent;
}
#endif
