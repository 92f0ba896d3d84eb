// Forwarding a callback whose record the tap does not know. OnLeaveChannelResult
// takes OrvoEngineStats by value; that record's layout is the engine library's,
// so the tap cannot know how many bytes of arguments, in which registers and
// stack slots, the engine passed. Its slot is therefore a thunk (a naked member
// function) that leaves every argument where it came, asks a C++ helper for the
// receiver and the function to go on to, and jumps there: that function, compiled
// with the engine's layout, reads the arguments and clears them as its ABI says.
//
// The helper is extern "C", cdecl, and is called as
//   void* helper(void** receiver, int result);
// `receiver` points at the saved `this`, which the helper may replace; `result`
// is the leading argument, the only one the tap records. It returns the function
// to jump to, never null.
//
// The conventions, per ABI (arguments after `result` are untouched throughout):
// - x86_64 System V: this in rdi, result in esi, the record in rdx/rcx, in
//   xmm0/xmm1 or in memory, by its size and fields. Every argument register
//   (rdi, rsi, rdx, rcx, r8, r9, rax, xmm0-7) is saved and restored around the
//   helper; the jump goes through r11, a scratch register no argument uses.
// - i386 System V (g++ on Linux): this and every argument on the stack, the
//   caller clears them. The helper replaces `this` in its stack slot (a callee
//   owns its argument slots); eax, ecx, edx are saved and restored.
// - 32-bit Windows thiscall (mingw's g++ and clang-cl): this in ecx, arguments
//   on the stack, the callee clears them, with `ret N` for N the engine's size.
//   Since N is unknown here, the thunk never returns itself: it swaps ecx, puts
//   the function's address where it pushed eax and leaves by `ret`, which pops
//   that address and enters the function with the stack exactly as the engine
//   left it; the function's own `ret N` then returns to the engine.
// i386 System V wants the stack 16-byte aligned at a call: the thunk keeps it so
// for the helper. 32-bit Windows asks 4 bytes, which every push keeps.
#pragma once

#if defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#define LUMO_TAP_SYMBOL(name) "_" name
#else
#define LUMO_TAP_SYMBOL(name) name
#endif

#if defined(__x86_64__)
// Entry: rsp = 8 mod 16. Seven pushes and 128 bytes keep the call aligned.
#define LUMO_TAP_FORWARD_THUNK(helper) \
  "push %rdi\n push %rsi\n push %rdx\n push %rcx\n push %r8\n push %r9\n push %rax\n"                        \
  "sub $128, %rsp\n"                                                                                         \
  "movdqu %xmm0, 0(%rsp)\n movdqu %xmm1, 16(%rsp)\n movdqu %xmm2, 32(%rsp)\n movdqu %xmm3, 48(%rsp)\n"       \
  "movdqu %xmm4, 64(%rsp)\n movdqu %xmm5, 80(%rsp)\n movdqu %xmm6, 96(%rsp)\n movdqu %xmm7, 112(%rsp)\n"     \
  "lea 176(%rsp), %rdi\n" /* the saved rdi; esi still holds result */                                       \
  "call " LUMO_TAP_SYMBOL(helper) "@PLT\n"                                                                   \
  "mov %rax, %r11\n"                                                                                         \
  "movdqu 0(%rsp), %xmm0\n movdqu 16(%rsp), %xmm1\n movdqu 32(%rsp), %xmm2\n movdqu 48(%rsp), %xmm3\n"       \
  "movdqu 64(%rsp), %xmm4\n movdqu 80(%rsp), %xmm5\n movdqu 96(%rsp), %xmm6\n movdqu 112(%rsp), %xmm7\n"     \
  "add $128, %rsp\n"                                                                                         \
  "pop %rax\n pop %r9\n pop %r8\n pop %rcx\n pop %rdx\n pop %rsi\n pop %rdi\n"                               \
  "jmp *%r11\n"
#elif defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
// Entry: ecx = this, [esp] = return address, [esp+4] = result.
#define LUMO_TAP_FORWARD_THUNK(helper) \
  "push %edx\n push %eax\n push %ecx\n" /* [esp]=this [4]=eax [8]=edx [12]=return [16]=result */           \
  "mov %esp, %eax\n"                                                                                         \
  "sub $8, %esp\n push 24(%esp)\n push %eax\n"                                                               \
  "call " LUMO_TAP_SYMBOL(helper) "\n"                                                                       \
  "add $16, %esp\n pop %ecx\n" /* the receiver */                                                           \
  "mov 4(%esp), %edx\n mov %eax, 4(%esp)\n pop %eax\n" /* [esp]=function [4]=return */                      \
  "ret\n"
#elif defined(__i386__)
// Entry: [esp] = return address, [esp+4] = this, [esp+8] = result.
#define LUMO_TAP_FORWARD_THUNK(helper) \
  "push %edx\n push %eax\n push %ecx\n" /* [esp]=ecx [4]=eax [8]=edx [12]=return [16]=this [20]=result */  \
  "lea 16(%esp), %eax\n"                                                                                     \
  "sub $8, %esp\n push 28(%esp)\n push %eax\n"                                                               \
  "call " LUMO_TAP_SYMBOL(helper) "\n"                                                                       \
  "add $16, %esp\n pop %ecx\n"                                                                               \
  "mov 4(%esp), %edx\n mov %eax, 4(%esp)\n pop %eax\n" /* [esp]=function [4]=return */                      \
  "ret\n"
#else
#error "the tap forwards unknown records on x86 only"
#endif
