// The engine's side of a callback with a record of a size of its own, for the
// stand-ins on 32-bit Windows (OrvoSimLeaveWithRecord): calls `function` as a
// thiscall member of `listener` (in ecx) with `result` and `count` words pushed
// as one record by value, as an engine passes its records, the callee clearing
// them. Loads ebx, esi and edi with marks first; answers 1 when esp and the
// marks came back as they went, else 0, and puts the stack right either way.
#pragma once

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
namespace simengine {

// Arguments: [ebp+8] listener, [ebp+12] function, [ebp+16] result, [ebp+20] words, [ebp+24] count.
__attribute__((naked)) static int __cdecl CallWithRecord(void* /*listener*/, void* /*function*/, int /*result*/,
                                                         const unsigned* /*words*/, int /*count*/) {
  asm("push %ebp\n mov %esp, %ebp\n push %ebx\n push %esi\n push %edi\n"
      "mov $0xB0B0B0B0, %ebx\n mov $0x51515151, %esi\n mov $0xD1D1D1D1, %edi\n"
      "mov 24(%ebp), %ecx\n mov 20(%ebp), %edx\n"
      "1: dec %ecx\n js 2f\n push (%edx,%ecx,4)\n jmp 1b\n"  // the last word first
      "2: push 16(%ebp)\n mov 8(%ebp), %ecx\n call *12(%ebp)\n"
      "xor %eax, %eax\n lea -12(%ebp), %edx\n cmp %edx, %esp\n jne 3f\n"
      "cmp $0xB0B0B0B0, %ebx\n jne 3f\n cmp $0x51515151, %esi\n jne 3f\n cmp $0xD1D1D1D1, %edi\n jne 3f\n"
      "mov $1, %eax\n"
      "3: lea -12(%ebp), %esp\n pop %edi\n pop %esi\n pop %ebx\n pop %ebp\n ret\n");
}

// OrvoSimLeaveWithRecord's body: OnLeaveChannelResult on `listener` (none: -1)
// with `result` and `words` words (1 to 16: else -1) numbered 1000, 1001, ...
inline int LeaveWithRecord(void* listener, int result, int words) {
  constexpr int kMostWords = 16;
  constexpr int kLeaveSlot = 2;  // after the destructor and OnJoinChannelResult
  if (listener == nullptr || words < 1 || words > kMostWords) {
    return -1;
  }
  unsigned record[kMostWords];
  for (int i = 0; i < words; ++i) {
    record[i] = 1000u + static_cast<unsigned>(i);
  }
  void* function = (*static_cast<void***>(listener))[kLeaveSlot];
  return CallWithRecord(listener, function, result, record, words);
}

}  // namespace simengine
#endif
