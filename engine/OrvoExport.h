// Export macro of the engine library OrvoRTCSdk, and which spelling of its
// classes a compiler sees.
//
// The engine is a closed library; these declarations are ours, written from what
// the media manager needs of it. Our stand-in engines (simengine/) are built with
// ORVO_RTC_BUILD defined and export what is declared with ORVO_RTC_API.
//
// The engine library is built with Microsoft's compiler. A compiler of the same
// C++ ABI (Microsoft's, clang-cl) sees its classes as the engine declares them:
// ORVO_RTC_MSABI is 1. g++ (mingw-w64 for the shipped DLL, and the Linux
// builds) sees two things spelt differently, so that its calls land where the
// engine's code expects them (ORVO_RTC_MSABI is 0):
// - the listener base's virtual destructor, one vtable slot in the Microsoft ABI
//   and two in g++'s, is one placeholder slot (engine/OrvoEngineEventListener.h);
// - an operation that returns a String or a list item by value is a virtual slot
//   that takes the result's address after `this` and returns it, behind an inline
//   wrapper of the engine's name and type (engine/OrvoEngine.h), because g++ and
//   Microsoft pass that address in different places.
// Names differ too: the Microsoft decorations are bound at link time through an
// alias import library (cmake/EngineBinding.cmake).
#pragma once

#if defined(_MSC_VER)
#define ORVO_RTC_MSABI 1
#else
#define ORVO_RTC_MSABI 0
#endif

#if defined(_WIN32)
#if defined(ORVO_RTC_BUILD)
#define ORVO_RTC_API __declspec(dllexport)
#else
#define ORVO_RTC_API __declspec(dllimport)
#endif
#else
#define ORVO_RTC_API __attribute__((visibility("default")))
#endif
