/*
 * Runs one call Message at a time and turns what the media library, or the test kit's control,
 * returns into an answer Message. RunOperation is the way in: Run picks the library function by
 * code, small adapters such as WithResult and TextOut pack its results, and codes Run does not
 * list go on to RunTestkit. AttachDetail then settles the failure text. Events take the opposite
 * path: the first successful create registers a table of callbacks, each of which packs its
 * arguments and hands them to g_events. StreamEventsTo therefore has to come before the first
 * create.
 */
#include "remote/broker/Operations.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "remote/broker/TestkitControl.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tessaro::lumo::remote::broker {
namespace {

// The most a text out may take, with its NUL: what an answer carries beside it.
constexpr std::int32_t kMaxTextOut = static_cast<std::int32_t>(kMaxFrameBytes - 256);

// Stays set once a create has succeeded, even after kReleaseInstance. Until then the other
// operations hand null to the library.
lumo_media* g_media = nullptr;  // the manager, once CreateInstance has run
// Borrowed, not owned. The callbacks use it without a null test, so it must be set before a
// listener is registered.
Endpoint* g_events = nullptr;   // where events go

// Numbers travel as 64 bits and are narrowed here to the 32 the C interface takes. The index is
// not tested: these helpers count on a call already checked against the operation table.
std::int32_t Int(const Message& call, std::size_t i) { return static_cast<std::int32_t>(call.ints[i]); }
void* Pointer(const Message& call, std::size_t i) {
  // Goes through uintptr_t so that the value has the width of this process's pointers; in a 32-bit
  // broker the upper half is dropped.
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(call.ints[i]));
}
// May be null, which is how an argument the host left out reaches the library; kSimFireEvents
// tests for it.
const char* Data(const Message& call, std::size_t i) { return call.texts[i].Data(); }
std::int32_t Length(const Message& call, std::size_t i) { return call.texts[i].length; }

// The status is not always a lumo_status: text getters put their length there, kBrokerProcessId
// the process id and the event operations a count. Negative values are failures, and AttachDetail
// relies on that.
Message Answer(std::int32_t status, std::vector<std::int64_t> ints = {}) {
  Message answer;
  answer.status = status;
  answer.ints = std::move(ints);
  return answer;
}

// A failure of the broker's own, with its detail.
Message BrokerFailure(std::int32_t status, const char* detail) {
  // Needs a negative status: AttachDetail wipes the detail of any other answer, and fills in the
  // library's text only where the detail is still empty, so this one is kept.
  Message answer = Answer(status);
  answer.detail = detail;
  return answer;
}

constexpr const char* kNoManager = "lumo_create_instance: memory ran out creating the manager in the broker";
constexpr const char* kNoMemory = "memory ran out in the broker serving the call; nothing of it ran past that point";

using ResultOperation = lumo_status (*)(lumo_media*, std::int32_t*);
using TextResultOperation = lumo_status (*)(lumo_media*, const char*, std::int32_t, std::int32_t*);
using TextOutOperation = std::int32_t (*)(lumo_media*, char*, std::int32_t);
using ListOperation = lumo_status (*)(lumo_media*, lumo_list**);

// The result starts at 0 and is sent whatever the status, so the answer carries one number even
// when the library fails without writing it.
Message WithResult(ResultOperation operation) {
  std::int32_t result = 0;
  const lumo_status status = operation(g_media, &result);
  return Answer(status, {result});
}

// As WithResult, for functions that take the call's first text as pointer and length.
Message WithTextResult(const Message& call, TextResultOperation operation) {
  std::int32_t result = 0;
  const lumo_status status = operation(g_media, Data(call, 0), Length(call, 0), &result);
  return Answer(status, {result});
}

// A text out with the host's capacity (`given`: its buffer was not NULL), so
// that the library's rule (and the test kit's clearing of its trace) sees the
// same sizes as in process; a capacity above kMaxTextOut is served up to that.
// A text that would fit the host's buffer but not the channel is refused with
// LUMO_ERROR_TOO_LARGE, never cut nor emptied.
template <typename Getter>
Message TextOut(bool given, std::int32_t capacity, Getter&& getter) {
  std::string buffer;
  std::int32_t length = 0;
  // A size query. The host's capacity is passed on unchanged, even when negative. The address of
  // the empty string's terminator stands for a buffer that was given but has no room: it is not
  // null, so the library can still tell it from a missing one.
  if (!given || capacity <= 0) {
    length = getter(given ? &buffer[0] : nullptr, capacity);
  } else {
    buffer.resize(static_cast<std::size_t>(std::min(capacity, kMaxTextOut)));
    length = getter(buffer.data(), static_cast<std::int32_t>(buffer.size()));
  }
  // The length leaves out the NUL, so it must be strictly below the size: with a capacity of 64, a
  // text of 63 bytes fits and one of 64 does not. In a size query the buffer is empty, so nothing
  // fits.
  const bool fitted = length >= 0 && static_cast<std::size_t>(length) < buffer.size();
  // Matters only for a capacity above kMaxTextOut. With a capacity of kMaxTextOut + 100, a text of
  // kMaxTextOut + 10 bytes is refused, since the host had room for it. One of kMaxTextOut + 200
  // would not have fitted the host either, so its length is answered as usual.
  const bool refused = !fitted && given && length >= 0 && length < capacity;
  Message answer = Answer(refused ? LUMO_ERROR_TOO_LARGE : length);
  if (refused) {
    answer.detail = "the text out is " + std::to_string(length) + " bytes, more than an answer of the channel carries";
  }
  // A text is added in every case, empty when nothing fitted, so the number of texts in the answer
  // does not depend on the outcome.
  answer.texts.push_back(TextArgument::Of(fitted ? buffer.substr(0, static_cast<std::size_t>(length)) : ""));
  return answer;
}

Message WithTextOut(const Message& call, TextOutOperation operation) {
  // Number 0 says whether the host gave a buffer, number 1 is its capacity.
  return TextOut(call.ints[0] != 0, Int(call, 1),
                 [&](char* buffer, std::int32_t capacity) { return operation(g_media, buffer, capacity); });
}

template <typename Getter>
Message ListOut(bool given, Getter&& getter) {
  lumo_list* list = nullptr;
  // When the host gave no place for the list, null is passed on, so that the library itself judges
  // the missing argument.
  const lumo_status status = getter(given ? &list : nullptr);
  // The number tells a null list (0) from an empty one (1); both would otherwise arrive as an
  // answer without texts.
  Message answer = Answer(status, {list != nullptr ? 1 : 0});
  if (list != nullptr) {
    // Entries are flattened in pairs: entry i becomes texts 2i and 2i + 1, so three entries give
    // six texts. The explicit lengths keep any NUL inside a text.
    for (std::int32_t i = 0; i < list->count; ++i) {
      answer.texts.push_back(TextArgument::Of(std::string(list->items[i].first, list->items[i].first_length)));
      answer.texts.push_back(TextArgument::Of(std::string(list->items[i].second, list->items[i].second_length)));
    }
    // The texts above are copies, so the library's list can go before the answer is sent.
    lumo_list_free(list);
  }
  return answer;
}

Message WithList(const Message& call, ListOperation operation) {
  return ListOut(call.ints[0] != 0, [&](lumo_list** list) { return operation(g_media, list); });
}

// Points into the call instead of copying, so the call must outlive the library function that
// reads it.
lumo_text TextIn(const Message& call, std::size_t i) { return {Data(call, i), Length(call, i)}; }

Message JoinChannel(const Message& call) {
  lumo_join_info info{};
  // The size comes from the broker's own build of the struct, not from the call.
  info.size = sizeof info;
  info.text_a = TextIn(call, 0);
  info.text_b = TextIn(call, 1);
  info.text_c = TextIn(call, 2);
  info.text_d = TextIn(call, 3);
  info.text_e = TextIn(call, 4);
  // Taken straight from the call, since Int would cut it to 32 bits.
  info.number = call.ints[2];
  info.list_item = TextIn(call, 5);
  // The struct is filled in either case; number 0 decides whether the library sees it or null.
  return Answer(lumo_join_channel(g_media, call.ints[0] != 0 ? &info : nullptr));
}

using ShareOperation = lumo_status (*)(lumo_media*, std::int32_t, const lumo_share_region*, std::int32_t*);
// Number 0 is passed as the function's own argument, number 1 says whether the host gave a region,
// and numbers 3 to 7 fill its fields. Without a region null goes to the library, whatever those
// fields hold.
Message Share(const Message& call, ShareOperation operation) {
  lumo_share_region region{};
  region.size = sizeof region;
  region.flag = Int(call, 3);
  region.value1 = Int(call, 4);
  region.value2 = Int(call, 5);
  region.value3 = Int(call, 6);
  region.value4 = Int(call, 7);
  std::int32_t result = 0;
  const lumo_status status = operation(g_media, Int(call, 0), call.ints[1] != 0 ? &region : nullptr, &result);
  return Answer(status, {result});
}

Message SetList(const SimControl& sim, const Message& call) {
  // A negative count is taken as 0 for sizing only; the call to set_list below still gets the
  // original, so the control can judge it.
  const std::int32_t count = std::max(Int(call, 1), 0);
  const bool firsts = call.ints[2] != 0, seconds = call.ints[3] != 0;
  // The texts come as all firsts, then all seconds. A count of 3 with both arrays makes 6 texts: 0
  // to 2 are firsts, 3 to 5 seconds.
  const std::size_t expected = static_cast<std::size_t>(count) * ((firsts ? 1 : 0) + (seconds ? 1 : 0));
  // The split at texts.data() + count below is valid only with both arrays present and complete,
  // so anything else is refused before a pointer is formed. With a count of 0 no texts may come,
  // and the flags do not matter.
  if (call.texts.size() != expected || (count > 0 && (!firsts || !seconds))) {
    return Answer(LUMO_ERROR_NULL_ARGUMENT);
  }
  // These pointers refer to the call's texts, which stay in place while set_list runs.
  std::vector<const char*> texts;
  for (const TextArgument& text : call.texts) {
    texts.push_back(text.Data());
  }
  return Answer(sim.set_list(Int(call, 0), count > 0 ? texts.data() : nullptr,
                             count > 0 ? texts.data() + count : nullptr, Int(call, 1)));
}

// For functions that return nothing: reaching the end counts as success.
template <typename Operation>
Message Done(Operation&& operation) {
  operation();
  return Answer(LUMO_OK);
}

std::int32_t ProcessId() {
#if defined(_WIN32)
  return static_cast<std::int32_t>(GetCurrentProcessId());
#else
  return static_cast<std::int32_t>(getpid());
#endif
}

// Whether the control offers the function that test kit operation `code` needs.
bool Offers(const SimControl& sim, Operation code) {
  // RunTestkit calls the control's pointers without testing them, so a new test kit operation
  // needs its case here too; the default would let a null pointer through to the call.
  switch (code) {
    case Operation::kSimReset:
      return sim.reset != nullptr;
    case Operation::kSimTakeTrace:
      return sim.take_trace != nullptr;
    case Operation::kSimSetResult:
      return sim.set_result != nullptr;
    case Operation::kSimSetHang:
      return sim.set_hang != nullptr;
    case Operation::kSimSetList:
      return sim.set_list != nullptr;
    case Operation::kSimSetListCount:
      return sim.set_list_count != nullptr;
    case Operation::kSimSetNullList:
      return sim.set_null_list != nullptr;
    case Operation::kSimSetActiveDevice:
      return sim.set_active_device != nullptr;
    case Operation::kSimSetNullCreate:
      return sim.set_null_create != nullptr;
    case Operation::kSimSetNullDeviceManager:
      return sim.set_null_device_manager != nullptr;
    case Operation::kSimSetBehaviour:
      return sim.set_behaviour != nullptr;
    case Operation::kSimStopEngineThreads:
      return sim.stop_engine_threads != nullptr;
    case Operation::kSimFormatPointer:
      return sim.format_pointer != nullptr;
    case Operation::kSimFormatText:
      return sim.format_text != nullptr;
    case Operation::kSimFireEvent:
    case Operation::kSimFireEvents:
    case Operation::kSimPostEvents:
    case Operation::kSimPostedEvents:
      // kSimPostedEvents only reads a counter, but is tied to fire_event as well, so that it
      // answers -1 wherever posting is impossible.
      return sim.fire_event != nullptr;
    default:
      return true;
  }
}

// Events fired on a thread of the broker's own, as an engine thread fires them.
std::atomic<bool> g_posting{false};
// How many events the latest posting has delivered so far. Atomic because the posting thread
// raises it while kSimPostedEvents reads it; the total stays readable after the thread has ended.
std::atomic<std::int32_t> g_posted{0};

Message PostEvents(const SimControl& sim, const Message& c) {
  // Copied into strings of their own, because the thread goes on after the call and its texts are
  // gone.
  std::vector<std::string> names;
  for (const TextArgument& name : c.texts) {
    if (!name.present) {
      return Answer(-1);
    }
    names.push_back(name.bytes);
  }
  bool idle = false;
  // The exchange comes last, so a call refused for its arguments does not claim the flag. It fails
  // while an earlier posting still runs, which keeps postings from overlapping. A count of 0 is
  // accepted and delivers nothing.
  if (names.empty() || Int(c, 0) < 0 || !g_posting.compare_exchange_strong(idle, true)) {
    return Answer(-1);
  }
  // Reset before the thread starts; later, it could wipe out events already counted.
  g_posted.store(0);
  // The control is captured by reference, which works for a detached thread because TheSimControl
  // returns an object with static storage.
  std::thread([&sim, names = std::move(names), count = Int(c, 0)] {
    // The names are used in turn: A and B with a count of 5 fire A, B, A, B, A. The first event
    // the control refuses ends the run and is not counted.
    for (std::int32_t i = 0;
         i < count && sim.fire_event(names[static_cast<std::size_t>(i) % names.size()].c_str()) == 0; ++i) {
      g_posted.fetch_add(1);
    }
    g_posting.store(false);
  }).detach();
  return Answer(0);
}

// The test kit's operations, on the stand-in engine's control. One that the
// control lacks answers -1, as without a test kit.
Message RunTestkit(const Message& c) {
  const SimControl* const sim = TheSimControl();
  if (sim == nullptr || !Offers(*sim, static_cast<Operation>(c.code))) {
    Message absent = Answer(-1);
    // The answer still holds as many texts as the operation's shape lists, each a default one, so
    // its form matches an answer from a control that has the function.
    absent.texts.assign(kOperationShapes[c.code].answer.texts, TextArgument{});
    return absent;
  }
  switch (static_cast<Operation>(c.code)) {
    case Operation::kSimReset:
      return Done(sim->reset);
    case Operation::kSimTakeTrace:
      return TextOut(c.ints[0] != 0, Int(c, 1), sim->take_trace);
    case Operation::kSimSetResult:
      return Answer(sim->set_result(Data(c, 0), Int(c, 0)));
    case Operation::kSimSetHang:
      return Answer(sim->set_hang(Data(c, 0)));
    case Operation::kSimSetList:
      return SetList(*sim, c);
    case Operation::kSimSetListCount:
      return Answer(sim->set_list_count(Int(c, 0), Int(c, 1)));
    case Operation::kSimSetNullList:
      return Answer(sim->set_null_list(Int(c, 0), Int(c, 1)));
    case Operation::kSimSetActiveDevice:
      return Answer(sim->set_active_device(Int(c, 0), Data(c, 0)));
    case Operation::kSimSetNullCreate:
      return Answer(sim->set_null_create(Int(c, 0)));
    case Operation::kSimSetNullDeviceManager:
      return Answer(sim->set_null_device_manager(Int(c, 0), Int(c, 1)));
    case Operation::kSimSetBehaviour:
      return Done([&] { sim->set_behaviour(Int(c, 0)); });
    case Operation::kSimStopEngineThreads:
      return Done(sim->stop_engine_threads);
    case Operation::kSimFormatPointer:
      // The pointer takes number 0, so the buffer flag and capacity move to numbers 1 and 2; in
      // kSimFormatText they are 0 and 1.
      return TextOut(c.ints[1] != 0, Int(c, 2), [&](char* buffer, std::int32_t capacity) {
        return sim->format_pointer(Pointer(c, 0), buffer, capacity);
      });
    case Operation::kSimFormatText:
      return TextOut(c.ints[0] != 0, Int(c, 1), [&](char* buffer, std::int32_t capacity) {
        return sim->format_text(Data(c, 0), Length(c, 0), buffer, capacity);
      });
    case Operation::kSimFireEvent:
      return Answer(sim->fire_event(Data(c, 0)));
    case Operation::kSimPostEvents:
      return PostEvents(*sim, c);
    case Operation::kSimPostedEvents:
      return Answer(g_posted.load());
    // Unlike kSimPostEvents, fires on the thread serving the call and answers once all is done.
    case Operation::kSimFireEvents: {
      std::int32_t delivered = 0;
      while (Data(c, 0) != nullptr && delivered < Int(c, 0) && sim->fire_event(Data(c, 0)) == 0) {
        ++delivered;
      }
      // All or nothing: if 5 are asked for and the third is refused, two were delivered but the
      // answer is -1. A negative count also gives -1, as the loop never runs and 0 differs from
      // it; a count of 0 gives 0, even without a name.
      return Answer(delivered == Int(c, 0) ? delivered : -1);
    }
    default:
      return Answer(LUMO_ERROR_INTERNAL);
  }
}

Message Run(const Message& c) {
  switch (static_cast<Operation>(c.code)) {
    case Operation::kCreateInstance:
      // A repeated create reuses the existing manager and succeeds; after a failed one the pointer
      // is still null, so the next create tries again.
      if (g_media == nullptr) {
        g_media = lumo_create_instance();
      }
      return g_media != nullptr ? Answer(LUMO_OK) : BrokerFailure(LUMO_ERROR_NO_MEMORY, kNoManager);
    case Operation::kReleaseInstance:
      return Done([] { lumo_release_instance(g_media); });
    case Operation::kInit:
      return Answer(lumo_init(g_media, Data(c, 0), Length(c, 0), Int(c, 0)));
    case Operation::kUninit:
      return Answer(lumo_uninit(g_media));
    case Operation::kSetLocalView:
      return Answer(lumo_set_local_view(g_media, Pointer(c, 0)));
    case Operation::kSetRemoteView:
      // Texts and numbers are indexed separately, so the text and the pointer are both at 0.
      return Answer(lumo_set_remote_view(g_media, Data(c, 0), Length(c, 0), Pointer(c, 0)));
    case Operation::kSetScreenView:
      return Answer(lumo_set_screen_view(g_media, Pointer(c, 0)));
    case Operation::kSetVideoProfile:
      return Answer(lumo_set_video_profile(g_media, Int(c, 0)));
    case Operation::kStartPreview:
      return WithResult(lumo_start_preview);
    case Operation::kStopPreview:
      return WithResult(lumo_stop_preview);
    case Operation::kJoinChannel:
      return JoinChannel(c);
    case Operation::kLeaveChannel:
      return WithResult(lumo_leave_channel);
    case Operation::kShowRemoteVideo:
      return WithTextResult(c, lumo_show_remote_video);
    case Operation::kHideRemoteVideo:
      // This function has no result to give, so the answer carries the status alone, unlike
      // kHideRemoteScreen.
      return Answer(lumo_hide_remote_video(g_media, Data(c, 0), Length(c, 0)));
    case Operation::kShowRemoteScreen:
      return WithTextResult(c, lumo_show_remote_screen);
    case Operation::kHideRemoteScreen:
      return WithTextResult(c, lumo_hide_remote_screen);
    case Operation::kGetRecordingDevices:
      return WithList(c, lumo_get_recording_devices);
    case Operation::kGetCurrentRecordingDevice:
      return WithTextOut(c, lumo_get_current_recording_device);
    case Operation::kSetCurrentRecordingDevice:
      return WithTextResult(c, lumo_set_current_recording_device);
    case Operation::kSetRecordingLevel:
      return Answer(lumo_set_recording_level(g_media, Int(c, 0)));
    case Operation::kGetRecordingLevel:
      return WithResult(lumo_get_recording_level);
    case Operation::kGetPlayoutDevices:
      return WithList(c, lumo_get_playout_devices);
    case Operation::kGetCurrentPlayoutDevice:
      return WithTextOut(c, lumo_get_current_playout_device);
    case Operation::kSetCurrentPlayoutDevice:
      return WithTextResult(c, lumo_set_current_playout_device);
    case Operation::kSetPlayoutLevel:
      return Answer(lumo_set_playout_level(g_media, Int(c, 0)));
    case Operation::kGetPlayoutLevel:
      return WithResult(lumo_get_playout_level);
    case Operation::kGetCameraDevices:
      return WithList(c, lumo_get_camera_devices);
    case Operation::kGetCurrentCamera:
      return WithTextOut(c, lumo_get_current_camera);
    case Operation::kSetCurrentCamera:
      return WithTextResult(c, lumo_set_current_camera);
    case Operation::kForwardEngineCommandA:
    case Operation::kForwardEngineCommandB: {
      // Both functions take the same arguments, so only the choice of function differs.
      const auto forward = static_cast<Operation>(c.code) == Operation::kForwardEngineCommandA
                               ? lumo_forward_engine_command_a
                               : lumo_forward_engine_command_b;
      std::int32_t result = 0;
      const lumo_status status = forward(g_media, Int(c, 0), Int(c, 1), &result);
      return Answer(status, {result});
    }
    case Operation::kForwardEngineCommandC: {
      std::int32_t result = 0;
      const lumo_status status = lumo_forward_engine_command_c(g_media, Int(c, 0), &result);
      return Answer(status, {result});
    }
    case Operation::kGetScreenShareSources:
      // Calls ListOut directly, because this function takes an extra number that ListOperation has
      // no place for.
      return ListOut(c.ints[0] != 0,
                     [&](lumo_list** list) { return lumo_get_screen_share_sources(g_media, Int(c, 1), list); });
    case Operation::kShareScreenSourceA:
      return Share(c, lumo_share_screen_source_a);
    case Operation::kShareScreenSourceB:
      return Share(c, lumo_share_screen_source_b);
    case Operation::kForwardEngineCommandD:
      return WithResult(lumo_forward_engine_command_d);
    case Operation::kForwardEngineCommandE: {
      std::int32_t result = 0;
      const lumo_status status = lumo_forward_engine_command_e(g_media, Int(c, 0), &result);
      return Answer(status, {result});
    }
    case Operation::kForwardEngineCommandF: {
      std::int32_t result = 0;
      const lumo_status status = lumo_forward_engine_command_f(g_media, Int(c, 0), Int(c, 1), Int(c, 2), &result);
      return Answer(status, {result});
    }
    case Operation::kBrokerProcessId:
      // The id travels as the status.
      return Answer(ProcessId());
    case Operation::kEnd:
      break;
    default:
      // A library operation without a case above would also land here, and be answered as a test
      // kit operation.
      return RunTestkit(c);
  }
  return Answer(LUMO_ERROR_INTERNAL);
}

// ---- Events, streamed to the client from whichever thread fires them, without
// waiting for the host (remote/Endpoint.h: BOUND) ----

void Stream(Event event, std::vector<std::int64_t> ints, std::vector<TextArgument> texts = {}) {
  // Runs on the thread that fired the event. The client has to read numbers and texts in the order
  // the callbacks list them.
  Message message;
  message.kind = Kind::kEvent;
  message.code = static_cast<std::uint16_t>(event);
  message.ints = std::move(ints);
  message.texts = std::move(texts);
  g_events->Stream(std::move(message));
}

TextArgument T(const char* text, std::int32_t length) {
  // Copies by length, so a NUL inside the text survives. A negative length becomes a huge size,
  // the string constructor throws and NoThrow drops the event.
  return TextArgument::Of(std::string(text, static_cast<std::size_t>(length)));
}

template <std::size_t N>
std::vector<std::int64_t> Values(const std::int32_t (&values)[N]) {
  // The array's size is deduced, so every value of a record is sent, widened to 64 bits, with no
  // count to keep in step.
  return std::vector<std::int64_t>(values, values + N);
}

// Runs `streaming` and swallows any exception: an event that cannot be built
// (memory) is dropped, as in process.
template <typename Streaming>
void NoThrow(Streaming&& streaming) noexcept {
  // The callbacks are entered from a C interface, which exceptions must not cross; without the
  // catch, noexcept would end the broker.
  try {
    streaming();
  } catch (...) {
  }
}

using E = Event;
using I = std::int32_t;
using S = const char*;

// The lambdas capture nothing, which is what lets them become plain C function pointers; they
// reach the endpoint through g_events and ignore their context argument. In each event the numbers
// keep the callback's order and the text travels apart: the join result's r, c, e become numbers
// r, e and text c.
lumo_event_table EventTable() {
  lumo_event_table t{};
  t.size = sizeof t;
  t.on_join_channel_result = [](void*, I r, S c, I cl, I e) {
    NoThrow([&] { Stream(E::kJoinChannelResult, {r, e}, {T(c, cl)}); });
  };
  t.on_text_two_values_event_a = [](void*, S s, I l, I a, I b) {
    NoThrow([&] { Stream(E::kTextTwoValuesA, {a, b}, {T(s, l)}); });
  };
  t.on_entry_list_event = [](void*, const lumo_event_entry* entries, I count, I a) {
    NoThrow([&] {
      // The first number is the event's own value, then come three for each entry, so entry i
      // starts at number 1 + 3i and its text is text i. Two entries make 7 numbers and 2 texts;
      // the count itself is not sent, as the number of texts gives it.
      std::vector<std::int64_t> ints{a};
      std::vector<TextArgument> texts;
      for (I i = 0; i < count; ++i) {
        ints.insert(ints.end(), {entries[i].flag, entries[i].value1, entries[i].value2});
        texts.push_back(T(entries[i].text, entries[i].text_length));
      }
      Stream(E::kEntryList, std::move(ints), std::move(texts));
    });
  };
  t.on_text_two_values_event_b = [](void*, S s, I l, I a, I b) {
    NoThrow([&] { Stream(E::kTextTwoValuesB, {a, b}, {T(s, l)}); });
  };
  t.on_value_text_event_a = [](void*, I a, S s, I l) { NoThrow([&] { Stream(E::kValueTextA, {a}, {T(s, l)}); }); };
  t.on_value_text_event_b = [](void*, I a, S s, I l) { NoThrow([&] { Stream(E::kValueTextB, {a}, {T(s, l)}); }); };
  t.on_signal_event_a = [](void*) { NoThrow([&] { Stream(E::kSignalA, {}); }); };
  t.on_signal_event_b = [](void*) { NoThrow([&] { Stream(E::kSignalB, {}); }); };
  t.on_text_four_values_event = [](void*, S s, I l, I a, I b, I c, I d) {
    NoThrow([&] { Stream(E::kTextFourValues, {a, b, c, d}, {T(s, l)}); });
  };
  t.on_three_values_event = [](void*, I a, I b, I c) { NoThrow([&] { Stream(E::kThreeValues, {a, b, c}); }); };
  t.on_signal_event_c = [](void*) { NoThrow([&] { Stream(E::kSignalC, {}); }); };
  t.on_signal_event_d = [](void*) { NoThrow([&] { Stream(E::kSignalD, {}); }); };
  t.on_signal_event_e = [](void*) { NoThrow([&] { Stream(E::kSignalE, {}); }); };
  t.on_two_values_event = [](void*, I a, I b) { NoThrow([&] { Stream(E::kTwoValues, {a, b}); }); };
  t.on_text_two_values_event_c = [](void*, S s, I l, I a, I b) {
    NoThrow([&] { Stream(E::kTextTwoValuesC, {a, b}, {T(s, l)}); });
  };
  t.on_text_value_event_a = [](void*, S s, I l, I a) { NoThrow([&] { Stream(E::kTextValueA, {a}, {T(s, l)}); }); };
  t.on_text_value_event_b = [](void*, S s, I l, I a) { NoThrow([&] { Stream(E::kTextValueB, {a}, {T(s, l)}); }); };
  t.on_value_event = [](void*, I a) { NoThrow([&] { Stream(E::kValue, {a}); }); };
  t.on_record_event_a = [](void*, const lumo_event_record_a* r) {
    NoThrow([&] { Stream(E::kRecordA, Values(r->values)); });
  };
  t.on_record_event_b = [](void*, const lumo_event_record_b* r) {
    NoThrow([&] { Stream(E::kRecordB, Values(r->values)); });
  };
  t.on_record_event_c = [](void*, const lumo_event_record_c* r) {
    NoThrow([&] { Stream(E::kRecordC, Values(r->values)); });
  };
  t.on_text_record_event_a = [](void*, const lumo_text_event_record_a* r) {
    NoThrow([&] { Stream(E::kTextRecordA, Values(r->values), {T(r->text, r->text_length)}); });
  };
  t.on_text_record_event_b = [](void*, const lumo_text_event_record_b* r) {
    NoThrow([&] { Stream(E::kTextRecordB, Values(r->values), {T(r->text, r->text_length)}); });
  };
  t.on_user_value_event_a = [](void*, S u, I l, I a) { NoThrow([&] { Stream(E::kUserValueA, {a}, {T(u, l)}); }); };
  t.on_user_value_event_b = [](void*, S u, I l, I a) { NoThrow([&] { Stream(E::kUserValueB, {a}, {T(u, l)}); }); };
  t.on_text_event = [](void*, S s, I l) { NoThrow([&] { Stream(E::kText, {}, {T(s, l)}); }); };
  t.on_screen_share_publish_state_changed = [](void*, I o, I n, S c, I l) {
    NoThrow([&] { Stream(E::kScreenSharePublishStateChanged, {o, n}, {T(c, l)}); });
  };
  return t;
}

// The failed answer of a library call carries the detail the library set on this
// thread (a success carries none, so an earlier failure's never travels); the
// broker's own failures carry theirs. A detail that would take the answer past
// the channel's limit is left out: it never costs the answer.
void AttachDetail(Message& answer, std::uint16_t code) {
  // The C interface's operations come first in the table, the test kit's after.
  const bool libraryCall = code < static_cast<std::uint16_t>(Operation::kSimReset);
  if (answer.status >= 0) {
    answer.detail.clear();
  } else if (answer.detail.empty() && libraryCall) {
    // Must be read on the thread that made the call, before another library call can replace it. A
    // failed test kit operation is left without detail, since the library's text would belong to
    // some other call.
    answer.detail = BoundedDetail(lumo_last_error_detail());
  }
  // Measured after the detail is in place; status, numbers and texts are sent either way.
  if (FrameBytesBound(answer) > kMaxFrameBytes) {
    answer.detail.clear();
  }
}

}  // namespace

Message RunOperation(Message& call) noexcept {
  try {
    // Worked out before Run, which sets g_media. It is true just for a create that finds no
    // manager, so a repeated create does not register the listener again.
    const bool creating = static_cast<Operation>(call.code) == Operation::kCreateInstance && g_media == nullptr;
    Message answer = Run(call);
    if (creating && g_media != nullptr) {
      // Static, so the address given to the library stays valid for as long as events can fire.
      static const lumo_event_table table = EventTable();
      lumo_set_listener(g_media, &table, nullptr);
    }
    AttachDetail(answer, call.code);
    return answer;
  } catch (const std::bad_alloc&) {
    // Only running out of memory becomes an answer. Any other exception would meet noexcept and
    // end the broker, so operations must not let one out.
    Message failed = FailedAnswer(call.code, LUMO_ERROR_NO_MEMORY);
    failed.detail = kNoMemory;
    return failed;
  }
}

// Keeps the address alone: the endpoint must live as long as the manager can fire events.
void StreamEventsTo(Endpoint& endpoint) { g_events = &endpoint; }

}  // namespace tessaro::lumo::remote::broker
