// Export macro of the engine library OrvoRTCSdk.
//
// The engine is a closed library; these declarations are ours, written from what
// the media manager needs of it. Our stand-in engine (simengine/) is built with
// ORVO_RTC_BUILD defined and exports what is declared with ORVO_RTC_API.
#pragma once

#if defined(_WIN32)
#if defined(ORVO_RTC_BUILD)
#define ORVO_RTC_API __declspec(dllexport)
#else
#define ORVO_RTC_API __declspec(dllimport)
#endif
#else
#define ORVO_RTC_API __attribute__((visibility("default")))
#endif
