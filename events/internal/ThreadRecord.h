// ThreadRecord: the calling thread's pointer to a record of its own, found in
// one load on every event, and handed back when the thread exits, so that a
// later thread may take the record.
//
//   Linux (and other POSIX systems): a thread-local pointer, initial-exec
//          where the object format has it (ELF): one load off the thread
//          pointer where the general model would call __tls_get_addr; handed
//          back by a pthread key's destructor.
//   Windows: a TLS slot (TlsAlloc) read straight from the thread's TEB, whose
//          first 64 slots lie in the TEB itself (x86 fs:[0xE10], x64
//          gs:[0x1480]): one load, where TlsGetValue is a call that also writes
//          the last error and mingw's thread_local a call into emutls. A later
//          index is read by TlsGetValue. Handed back from the image's TLS
//          callback on DLL_THREAD_DETACH, which runs once per thread in a DLL and
//          in an executable alike (an FLS callback would run once per fiber).
//
// When a thread exits holding a record (its last Set()), its pointer is cleared
// and GiveBack gets the record; it must take any stand-in the thread was given.
// A stand-in GiveBack sets for the thread stays, never handed back. A thread
// that takes a record again after that (from a later exit hook of its
// own) keeps it: on Linux the key's destructor runs again, on Windows the record
// is not handed back.
//
// Internal: the reader records of ListenerSlot and the C gate's passages.
#pragma once

#include <atomic>

#if defined(__ELF__)
#define LUMO_INITIAL_EXEC_TLS [[gnu::tls_model("initial-exec")]]
#else
#define LUMO_INITIAL_EXEC_TLS
#endif

namespace tessaro::lumo::internal {

namespace thread_record {
using AtExit = void (*)(void* record) noexcept;

#if defined(_WIN32)
// TlsGetValue and TlsSetValue of `slot` (the index plus one), kept out of this
// header so that it does not bring <windows.h> to the hosts of RtcManager.h.
void* SlotValue(unsigned slot) noexcept;
void SetSlotValue(unsigned slot, void* value) noexcept;
#endif

// Where a thread's record is noted for the hand-back at its exit.
class ExitKey {
 public:
  explicit ExitKey(AtExit atExit) noexcept;
  ExitKey(const ExitKey&) = delete;
  ExitKey& operator=(const ExitKey&) = delete;
  // Runs when the library is unloaded: no thread may call into it afterwards.
  ~ExitKey();

#if defined(_WIN32)
  // The TLS index plus one; 0 when no index could be had.
  unsigned slot() const noexcept { return made_ ? static_cast<unsigned>(key_) : 0; }
#else
  // Notes `record` for the calling thread's exit; without a key the record is
  // never handed back, which leaves one record fewer for later threads.
  void Note(void* record) noexcept;
#endif

 private:
  unsigned long key_ = 0;  // Windows: the TLS index plus one; else a pthread_key_t
  bool made_ = false;
};
}  // namespace thread_record

template <typename Record, void (*GiveBack)(Record& record) noexcept>
class ThreadRecord {
 public:
  // This thread's record, or null.
  [[gnu::always_inline]] static Record* Current() noexcept;
  // Makes `record` this thread's, or none (null).
  static void Set(Record* record) noexcept;

 private:
  static void AtExit(void* record) noexcept {
#if defined(_WIN32)
    GiveBack(*static_cast<Record*>(record));  // the TLS callback cleared the slot
#else
    current_ = nullptr;
    GiveBack(*static_cast<Record*>(record));
    if (current_ != nullptr) {
      Key().Note(nullptr);  // a stand-in GiveBack set: no further round for it
    }
#endif
  }
  static thread_record::ExitKey& Key() noexcept {
    static thread_record::ExitKey key(&AtExit);
    return key;
  }

#if defined(_WIN32)
  static constexpr unsigned kTebSlots = 64;
  // Where the slot is not in the TEB, or there is none.
  [[gnu::noinline]] static Record* CurrentBeyondTeb() noexcept {
    const unsigned slot = slot_.load(std::memory_order_acquire);
    return slot == 0 ? withoutSlot_ : static_cast<Record*>(thread_record::SlotValue(slot));
  }
  // The TLS index plus one; 0 until the first Set(), and where none could be had.
  static inline constinit std::atomic<unsigned> slot_{0};
  // The thread's record where no TLS index could be had (emulated TLS, slow):
  // never handed back, which leaves one record fewer for later threads.
  static inline constinit thread_local Record* withoutSlot_ = nullptr;
#else
  static inline constinit thread_local Record* current_ LUMO_INITIAL_EXEC_TLS = nullptr;
#endif
};

#if defined(_WIN32)

template <typename Record, void (*GiveBack)(Record&) noexcept>
inline Record* ThreadRecord<Record, GiveBack>::Current() noexcept {
  // Relaxed: only a thread that Set() its slot finds a record in it.
  const unsigned index = slot_.load(std::memory_order_relaxed) - 1;  // 0 wraps round
  if (index >= kTebSlots) [[unlikely]] {
    return CurrentBeyondTeb();
  }
  void* record = nullptr;
#if defined(_WIN64)
  __asm__("movq %%gs:0x1480(,%1,8), %0" : "=r"(record) : "r"(static_cast<unsigned long long>(index)));
#else
  __asm__("movl %%fs:0xE10(,%1,4), %0" : "=r"(record) : "r"(index));
#endif
  return static_cast<Record*>(record);
}

template <typename Record, void (*GiveBack)(Record&) noexcept>
inline void ThreadRecord<Record, GiveBack>::Set(Record* record) noexcept {
  const unsigned slot = Key().slot();
  if (slot == 0) {
    withoutSlot_ = record;
    return;
  }
  slot_.store(slot, std::memory_order_release);
  thread_record::SetSlotValue(slot, record);
}

#else

template <typename Record, void (*GiveBack)(Record&) noexcept>
inline Record* ThreadRecord<Record, GiveBack>::Current() noexcept {
  return current_;
}

template <typename Record, void (*GiveBack)(Record&) noexcept>
inline void ThreadRecord<Record, GiveBack>::Set(Record* record) noexcept {
  current_ = record;
  Key().Note(record);
}

#endif

}  // namespace tessaro::lumo::internal
