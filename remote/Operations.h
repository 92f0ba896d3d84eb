// The protocol between lumo_media_remote and lumo_media_broker: every operation a
// client calls and every event the broker streams back, each with the arguments
// its message carries. remote/Frame.fbs is the message; this table is what the
// messages mean. Both sides check each message against it before use.
//
// A session: Hello/Welcome with kProtocolVersion; then any number of Calls, each
// answered by one Answer in its conversation (a failed one with the broker's
// detail of its failure); Events from the broker, which the client does not
// answer one by one: it returns Credits in batches, and the broker sends at most
// kEventWindow Events of one conversation (or of its one stream of engine
// threads' events) ahead of the Credits it got. Codes are never renumbered: a
// change bumps the version.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tessaro::lumo::remote {

inline constexpr std::uint32_t kProtocolVersion = 4;
// A frame is a 4-byte little-endian length and that many bytes of Frame. Neither
// side sends a longer one: a call refused so returns LUMO_ERROR_TOO_LARGE, and
// so does an answer (a list, a text out) that would be; one received closes the
// channel. 64 MiB: a message carries its texts' bytes, at most
// kFrameBytesPerText more for each text, and 8 bytes for each int.
inline constexpr std::uint32_t kFramePrefixBytes = 4;
inline constexpr std::uint32_t kMaxFrameBytes = 64U << 20;
inline constexpr std::uint32_t kFrameBytesPerText = 32;
// The most an Answer's detail carries: the broker cuts a longer one, the client
// refuses a frame with a longer one. Above any path and loader error.
inline constexpr std::uint32_t kMaxDetailBytes = 8192;
// How many Events of one conversation, or of the stream, the broker sends ahead
// of the client's Credits; the client returns them kCreditBatch at a time.
inline constexpr std::int64_t kEventWindow = 512;
inline constexpr std::int64_t kCreditBatch = 128;
// A count of ints or texts that stands for "as many as the message says".
inline constexpr std::uint8_t kAny = 0xFF;

// Call codes. Window handles travel as 64-bit values; a 32-bit broker keeps the
// low 32 bits, which is all a Windows window handle has.
enum class Operation : std::uint16_t {
  kCreateInstance = 1,
  kReleaseInstance,
  kInit,  // texts: log_dir; ints: level
  kUninit,
  kSetLocalView,   // ints: view
  kSetRemoteView,  // texts: user; ints: view
  kSetScreenView,  // ints: view
  kSetVideoProfile,
  kStartPreview,
  kStopPreview,
  kJoinChannel,  // ints: info given, size, number; texts: a, b, c, d, e, list_item
  kLeaveChannel,
  kShowRemoteVideo,  // texts: user
  kHideRemoteVideo,
  kShowRemoteScreen,
  kHideRemoteScreen,
  kGetRecordingDevices,        // ints: list pointer given
  kGetCurrentRecordingDevice,  // ints: buffer given, capacity
  kSetCurrentRecordingDevice,  // texts: device
  kSetRecordingLevel,          // ints: level
  kGetRecordingLevel,
  kGetPlayoutDevices,
  kGetCurrentPlayoutDevice,
  kSetCurrentPlayoutDevice,
  kSetPlayoutLevel,
  kGetPlayoutLevel,
  kGetCameraDevices,
  kGetCurrentCamera,
  kSetCurrentCamera,
  kForwardEngineCommandA,  // ints: a, b
  kForwardEngineCommandB,  // ints: a, b
  kForwardEngineCommandC,  // ints: value
  kGetScreenShareSources,  // ints: list pointer given, source type
  kShareScreenSourceA,     // ints: source id, region given, size, flag, value1..value4
  kShareScreenSourceB,
  kForwardEngineCommandD,
  kForwardEngineCommandE,  // ints: value
  kForwardEngineCommandF,  // ints: a, b, c
  // The test kit's control of the stand-in engine inside the broker.
  kSimReset,
  kSimTakeTrace,             // ints: buffer given, capacity
  kSimSetResult,             // texts: operation; ints: result
  kSimSetList,               // ints: kind, count, firsts given, seconds given; texts: firsts, then seconds
  kSimSetListCount,          // ints: kind, count
  kSimSetNullList,           // ints: kind, null
  kSimSetActiveDevice,       // ints: kind; texts: text
  kSimSetNullCreate,         // ints: null
  kSimSetNullDeviceManager,  // ints: kind, null
  kSimSetBehaviour,          // ints: on
  kSimStopEngineThreads,
  kSimFormatPointer,  // ints: pointer, buffer given, capacity
  kSimFormatText,     // texts: text; ints: buffer given, capacity
  kSimFireEvent,      // texts: name
  kBrokerProcessId,
  kSimFireEvents,  // texts: name; ints: count (fired one after another on the serving thread)
  kSimSetHang,     // texts: operation
  kSimPostEvents,  // ints: count; texts: names (fired in turn on a thread of the broker's own)
  kSimPostedEvents,
  kEnd
};

// Event codes, in the order of the host's listener; the arguments in that order.
enum class Event : std::uint16_t {
  kJoinChannelResult = 1,  // ints: result, elapsed; texts: channel
  kTextTwoValuesA,         // ints: a, b; texts: text
  kEntryList,              // ints: a, then flag, value1, value2 per entry; texts: one per entry
  kTextTwoValuesB,
  kValueTextA,  // ints: a; texts: text
  kValueTextB,
  kSignalA,
  kSignalB,
  kTextFourValues,  // ints: a, b, c, d; texts: text
  kThreeValues,     // ints: a, b, c
  kSignalC,
  kSignalD,
  kSignalE,
  kTwoValues,  // ints: a, b
  kTextTwoValuesC,
  kTextValueA,  // ints: a; texts: text
  kTextValueB,
  kValue,        // ints: a
  kRecordA,      // ints: the 30 values
  kRecordB,      // ints: the 4 values
  kRecordC,      // ints: the 5 values
  kTextRecordA,  // ints: the 6 values; texts: text
  kTextRecordB,  // ints: the 7 values; texts: text
  kUserValueA,   // ints: a; texts: user id
  kUserValueB,
  kText,                            // texts: text
  kScreenSharePublishStateChanged,  // ints: old state, new state; texts: channel
  kEnd
};

// What a message of one code carries: its ints and texts (kAny: any number).
struct Shape {
  std::uint8_t ints;
  std::uint8_t texts;
};

// A Call's arguments and its Answer's: the Answer carries the status and, for
// getters, ints[0] the engine's int answer; a text getter's status is its length
// and texts[0] the text; a list getter's ints[0] tells whether a list was made,
// its texts are first and second text of each item in turn.
struct OperationShape {
  Shape call;
  Shape answer;
};

inline constexpr OperationShape kNoArguments{{0, 0}, {0, 0}};
inline constexpr OperationShape kInts1{{1, 0}, {0, 0}};
inline constexpr OperationShape kInts2{{2, 0}, {0, 0}};
inline constexpr OperationShape kResult{{0, 0}, {1, 0}};
inline constexpr OperationShape kTextResult{{0, 1}, {1, 0}};
inline constexpr OperationShape kList{{1, 0}, {1, kAny}};
inline constexpr OperationShape kTextOut{{2, 0}, {0, 1}};

// Indexed by Operation; entry 0 is no operation.
inline constexpr OperationShape kOperationShapes[] = {
    {{0, 0}, {0, 0}},     // none
    {{0, 0}, {0, 0}},     // CreateInstance
    kNoArguments,         // ReleaseInstance
    {{1, 1}, {0, 0}},     // Init
    kNoArguments,         // Uninit
    kInts1,               // SetLocalView
    {{1, 1}, {0, 0}},     // SetRemoteView
    kInts1,               // SetScreenView
    kInts1,               // SetVideoProfile
    kResult,              // StartPreview
    kResult,              // StopPreview
    {{3, 6}, {0, 0}},     // JoinChannel
    kResult,              // LeaveChannel
    kTextResult,          // ShowRemoteVideo
    {{0, 1}, {0, 0}},     // HideRemoteVideo
    kTextResult,          // ShowRemoteScreen
    kTextResult,          // HideRemoteScreen
    kList,                // GetRecordingDevices
    kTextOut,             // GetCurrentRecordingDevice
    kTextResult,          // SetCurrentRecordingDevice
    kInts1,               // SetRecordingLevel
    kResult,              // GetRecordingLevel
    kList,                // GetPlayoutDevices
    kTextOut,             // GetCurrentPlayoutDevice
    kTextResult,          // SetCurrentPlayoutDevice
    kInts1,               // SetPlayoutLevel
    kResult,              // GetPlayoutLevel
    kList,                // GetCameraDevices
    kTextOut,             // GetCurrentCamera
    kTextResult,          // SetCurrentCamera
    {{2, 0}, {1, 0}},     // ForwardEngineCommandA
    {{2, 0}, {1, 0}},     // ForwardEngineCommandB
    {{1, 0}, {1, 0}},     // ForwardEngineCommandC
    {{2, 0}, {1, kAny}},  // GetScreenShareSources
    {{8, 0}, {1, 0}},     // ShareScreenSourceA
    {{8, 0}, {1, 0}},     // ShareScreenSourceB
    kResult,              // ForwardEngineCommandD
    {{1, 0}, {1, 0}},     // ForwardEngineCommandE
    {{3, 0}, {1, 0}},     // ForwardEngineCommandF
    kNoArguments,         // SimReset
    kTextOut,             // SimTakeTrace
    {{1, 1}, {0, 0}},     // SimSetResult
    {{4, kAny}, {0, 0}},  // SimSetList
    kInts2,               // SimSetListCount
    kInts2,               // SimSetNullList
    {{1, 1}, {0, 0}},     // SimSetActiveDevice
    kInts1,               // SimSetNullCreate
    kInts2,               // SimSetNullDeviceManager
    kInts1,               // SimSetBehaviour
    kNoArguments,         // SimStopEngineThreads
    {{3, 0}, {0, 1}},     // SimFormatPointer
    {{2, 1}, {0, 1}},     // SimFormatText
    {{0, 1}, {0, 0}},     // SimFireEvent
    kNoArguments,         // BrokerProcessId: the status is the process id
    {{1, 1}, {0, 0}},     // SimFireEvents: the status is the number delivered, or -1
    {{0, 1}, {0, 0}},     // SimSetHang: the status is simc_set_hang's
    {{1, kAny}, {0, 0}},  // SimPostEvents: the status is 0, or -1 when none could start
    kNoArguments,         // SimPostedEvents: the status is the number fired so far
};
static_assert(std::size(kOperationShapes) == static_cast<std::size_t>(Operation::kEnd));

// Indexed by Event; entry 0 is no event.
inline constexpr Shape kEventShapes[] = {
    {0, 0},        // none
    {2, 1},        // JoinChannelResult
    {2, 1},        // TextTwoValuesA
    {kAny, kAny},  // EntryList
    {2, 1},        // TextTwoValuesB
    {1, 1},        // ValueTextA
    {1, 1},        // ValueTextB
    {0, 0},        // SignalA
    {0, 0},        // SignalB
    {4, 1},        // TextFourValues
    {3, 0},        // ThreeValues
    {0, 0},        // SignalC
    {0, 0},        // SignalD
    {0, 0},        // SignalE
    {2, 0},        // TwoValues
    {2, 1},        // TextTwoValuesC
    {1, 1},        // TextValueA
    {1, 1},        // TextValueB
    {1, 0},        // Value
    {30, 0},       // RecordA
    {4, 0},        // RecordB
    {5, 0},        // RecordC
    {6, 1},        // TextRecordA
    {7, 1},        // TextRecordB
    {1, 1},        // UserValueA
    {1, 1},        // UserValueB
    {0, 1},        // Text
    {2, 1},        // ScreenSharePublishStateChanged
};
static_assert(std::size(kEventShapes) == static_cast<std::size_t>(Event::kEnd));

}  // namespace tessaro::lumo::remote
