// Enumerations and fixed-layout records of the engine library OrvoRTCSdk.
//
// Every record the media manager builds or reads has the engine's 32-bit layout
// (little-endian, a pointer or window handle takes 4 bytes). The layouts are
// pinned below by static_asserts wherever pointers are 4 bytes; on 64-bit hosts
// the same declarations serve the stand-in engine and the tests.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "engine/OrvoString.h"

namespace OrvoRTCSdk {

// Log verbosity of the engine library. The media manager uses levels 3 to 6.
enum class OrvoEngineLogLevel : int32_t {
  kNone = 0,
  kFatal = 1,
  kError = 2,
  kWarning = 3,
  kInfo = 4,
  kDebug = 5,
  kVerbose = 6,
};

// A user's video track: the camera or the screen share.
enum class OrvoEngineVideoTrack : int32_t {
  kCamera = 1,
  kScreenShare = 2,
};

// Enumerations carried by engine callbacks. The media manager passes their values
// on as plain 32-bit integers and interprets none of them.
enum class OrvoEnginePublishState : int32_t { kIdle = 0, kNoPublish = 1, kPublishing = 2, kPublished = 3 };
enum class OrvoEngineSubscribeState : int32_t { kIdle = 0, kNoSubscribe = 1, kSubscribing = 2, kSubscribed = 3 };
enum class OrvoEngineVideoStreamType : int32_t { kNone = 0, kLow = 1, kHigh = 2 };
enum class OrvoEngineClientRole : int32_t { kInteractive = 1, kLive = 2 };
enum class OrvoEngineAudioPlayingType : int32_t { kAll = 0, kAudio = 1, kEffect = 2 };
enum class OrvoEngineAudioPlayingErrorCode : int32_t { kSucceeded = 0, kOpenFailed = 1, kDecodeFailed = 2 };
enum class OrvoEngineNetworkQuality : int32_t { kUnknown = 0, kExcellent = 1, kGood = 2, kPoor = 3, kBad = 4 };
enum class OrvoEngineExternalDeviceType : int32_t { kUnknown = 0, kCamera = 1 };
enum class OrvoEngineExternalDeviceState : int32_t { kAdded = 0, kRemoved = 1 };
enum class OrvoEngineVideoState : int32_t { kStopped = 0, kStarting = 1, kDecoding = 2, kFrozen = 3 };
enum class OrvoEngineVideoReason : int32_t { kInternal = 0, kNetwork = 1, kRemoteMuted = 2 };

// Attaches a window to a video track; passed by value.
struct EngineViewInfo {
  void* viewHandle;      // bytes 0-3
  int32_t reserved0;     // bytes 4-7, zero
  int32_t displayMode;   // bytes 8-11
  int32_t reserved1[7];  // bytes 12-39, zero
  uint8_t enableFlag;    // byte 40
  uint8_t filler[3];     // bytes 41-43, carry nothing
  int32_t reserved2;     // bytes 44-47, zero
};

// Resolution and rates of the local video; passed by const reference.
struct EngineEncodingInfo {
  int32_t width;
  int32_t height;
  int32_t frameRate;
  int32_t bitRate;
  int32_t reserved[3];  // zero
};

// The channel join record; built for one EnterChannel call and passed by const
// reference. Its 64-bit number sits at byte 48 on an 8-byte boundary under every
// compiler, also those that align 64-bit integers to 4 inside structs (i386 SysV).
struct alignas(8) EngineJoinInfo {
  const char* textB;          // bytes 0-3
  const char* textC;          // bytes 4-7
  const char* textA;          // bytes 8-11
  const char* textE;          // bytes 12-15
  const char* textD;          // bytes 16-19
  int32_t reserved0;          // bytes 20-23, zero
  int32_t reserved1;          // bytes 24-27, zero
  const char** listA;         // bytes 28-31
  int32_t listACount;         // bytes 32-35
  const char** listB;         // bytes 36-39
  int32_t listBCount;         // bytes 40-43
  alignas(8) int64_t number;  // bytes 48-55 (44-47 carry nothing)
};

// One item of a device or screen-source list, returned by value; the caller owns it.
struct EngineListItem {
  // An item of two copied texts, as an engine builds one.
  EngineListItem(const char* firstText, const char* secondText) : first(firstText), second(secondText) {}
#if !ORVO_RTC_MSABI
  // The item that `fill(this)` constructs in place, where the engine returns one by
  // value (engine/OrvoEngine.h). Runs no operation of the engine library itself.
  // The fill runs as `first` is initialised, so an exception from it leaves no
  // member to destroy; `second`, filled with the item, is then taken as it stands.
  template <typename Fill>
  EngineListItem(FilledByEngine tag, Fill fill)
      : first(tag, [this, &fill](String*) { fill(this); }), second(tag, Unfilled) {}
#endif

  String first;   // bytes 0-11
  String second;  // bytes 12-23

 private:
#if !ORVO_RTC_MSABI
  static void Unfilled(String* /*text*/) {}
#endif
};

// The screen-share region; built for one call and passed by pointer.
struct EngineShareRegion {
  uint8_t flag;       // byte 0
  uint8_t filler[3];  // bytes 1-3, carry nothing
  float value1;       // bytes 4-7
  float value2;       // bytes 8-11
  float value3;       // bytes 12-15
  float value4;       // bytes 16-19
};

// One element of the array that OnEntryListEvent receives; elements lie 24 bytes apart.
struct EngineEventEntry {
  String text;        // bytes 0-11
  uint8_t flag;       // byte 12
  uint8_t filler[3];  // bytes 13-15
  int32_t value1;     // bytes 16-19
  int32_t value2;     // bytes 20-23
};

// Word records: word k lies in bytes 4(k-1) to 4k-1.
struct EngineEventRecordA {
  int32_t words[30];
};
struct EngineEventRecordB {
  int32_t words[4];
};
struct EngineEventRecordC {
  int32_t words[5];
};

// Text records: a leading text pointer, possibly null, then values of the
// engine's own that the media manager does not read.
struct EngineTextEventRecordA {
  const char* text;
  int32_t values[6];
};
struct EngineTextEventRecordB {
  const char* text;
  int32_t values[7];
};

// Records of callbacks the media manager leaves to the listener base; it never
// reads them. Their content is the engine's.
struct OrvoEngineStats {
  uint32_t duration;
  uint32_t txBytes;
  uint32_t rxBytes;
  uint32_t users;
};
struct OrvoEngineScreenShareInfo {
  int32_t sourceId;
  int32_t width;
  int32_t height;
};
struct OrvoEngineDeviceInfo {
  const char* deviceId;
  const char* deviceName;
};
struct OrvoEngineMessage {
  const char* payload;
  uint32_t length;
};
struct OrvoEngineMessageResponse {
  int32_t messageId;
  int32_t result;
};

static_assert(sizeof(EngineEncodingInfo) == 28);
static_assert(sizeof(EngineShareRegion) == 20);
static_assert(offsetof(EngineShareRegion, value1) == 4);
static_assert(offsetof(EngineShareRegion, value4) == 16);
static_assert(sizeof(EngineEventRecordA) == 120);
static_assert(sizeof(EngineEventRecordB) == 16);
static_assert(sizeof(EngineEventRecordC) == 20);

// Alignments that hold on every platform; those of records with pointers follow
// with the 32-bit layout.
static_assert(alignof(EngineJoinInfo) == 8);
static_assert(alignof(EngineEncodingInfo) == 4);
static_assert(alignof(EngineShareRegion) == 4);
static_assert(alignof(EngineEventRecordA) == 4 && alignof(EngineEventRecordB) == 4 && alignof(EngineEventRecordC) == 4);
static_assert(alignof(OrvoEngineStats) == 4 && alignof(OrvoEngineScreenShareInfo) == 4);
// OnLeaveChannelResult takes the stats by value; on 32-bit Windows the callee
// clears the stack, so its size is part of the engine's interface.
static_assert(sizeof(OrvoEngineStats) == 16);
static_assert(alignof(OrvoEngineMessageResponse) == 4);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(alignof(EngineViewInfo) == 4 && alignof(EngineListItem) == 4 && alignof(EngineEventEntry) == 4);
static_assert(alignof(EngineTextEventRecordA) == 4 && alignof(EngineTextEventRecordB) == 4);
static_assert(alignof(OrvoEngineDeviceInfo) == 4 && alignof(OrvoEngineMessage) == 4);

static_assert(sizeof(EngineViewInfo) == 48);
static_assert(offsetof(EngineViewInfo, displayMode) == 8);
static_assert(offsetof(EngineViewInfo, reserved1) == 12);
static_assert(offsetof(EngineViewInfo, enableFlag) == 40);
static_assert(offsetof(EngineViewInfo, reserved2) == 44);

static_assert(sizeof(EngineJoinInfo) == 56);
static_assert(offsetof(EngineJoinInfo, textB) == 0);
static_assert(offsetof(EngineJoinInfo, textC) == 4);
static_assert(offsetof(EngineJoinInfo, textA) == 8);
static_assert(offsetof(EngineJoinInfo, textE) == 12);
static_assert(offsetof(EngineJoinInfo, textD) == 16);
static_assert(offsetof(EngineJoinInfo, reserved0) == 20);
static_assert(offsetof(EngineJoinInfo, listA) == 28);
static_assert(offsetof(EngineJoinInfo, listACount) == 32);
static_assert(offsetof(EngineJoinInfo, listB) == 36);
static_assert(offsetof(EngineJoinInfo, listBCount) == 40);
static_assert(offsetof(EngineJoinInfo, number) == 48);

static_assert(sizeof(EngineListItem) == 24);
static_assert(offsetof(EngineListItem, second) == 12);

static_assert(sizeof(EngineEventEntry) == 24);
static_assert(offsetof(EngineEventEntry, flag) == 12);
static_assert(offsetof(EngineEventEntry, value1) == 16);
static_assert(offsetof(EngineEventEntry, value2) == 20);

static_assert(offsetof(EngineTextEventRecordA, text) == 0);
static_assert(offsetof(EngineTextEventRecordB, text) == 0);
#endif

}  // namespace OrvoRTCSdk
