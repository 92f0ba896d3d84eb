// Engine events built from fuzz input, checked against what the host hears.
//
// An input is a series of steps. Most steps fire one of the engine callbacks the
// manager overrides (the 27 relays and the 3 ignored ones) with arguments read
// from the input; the others set the host's listener, set an empty one, set a
// listener and drop it, or make the host's next operation throw. After every
// event the listener must have heard exactly what a live listener is owed: the
// right operation, texts up to their first NUL byte for byte (null as empty, or
// the event dropped under the required-text rule), numbers and records unchanged,
// the entry list as sent (a count of zero or less: empty); with no live listener,
// nothing. Relays never call the engine.
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/OrvoTypes.h"
#include "fuzz/ByteReader.h"
#include "fuzz/Checks.h"
#include "manager/RtcManager.h"
#include "simengine/SimControl.h"
#include "tests/support/RecordingListener.h"

namespace lumo_fuzz {
namespace {

using Engine = OrvoRTCSdk::OrvoEngineEventListener;
using lumo_test::Braced;
using lumo_test::Line;
using lumo_test::Number;
using lumo_test::Quoted;
using lumo_test::RecordingListener;
using tessaro::lumo::EventEntry;

// A text as the engine hands it over: null, or bytes (possibly with NULs inside)
// whose buffer ends in a NUL.
class EngineText {
 public:
  explicit EngineText(ByteReader& in) : null_(in.Choice(6) == 0) {
    if (!null_) {
      bytes_ = in.Bytes(48);
    }
  }
  const char* get() const { return null_ ? nullptr : bytes_.c_str(); }
  bool null() const { return null_; }
  // What the host is owed: the bytes up to the first NUL; null as empty.
  std::string Owed() const { return null_ ? std::string() : std::string(bytes_.c_str()); }

 private:
  bool null_;
  std::string bytes_;
};

// The line the host's listener is owed (tests/support/RecordingListener.h); nothing:
// the event reaches no host operation.
using Owed = std::optional<std::string>;

template <typename Enum>
Enum AnyEnum(ByteReader& in) {
  return static_cast<Enum>(in.Int());
}

Owed FireEntryList(ByteReader& in, Engine& engine) {
  const unsigned built = in.Choice(9);
  std::vector<OrvoRTCSdk::EngineEventEntry> entries(built);
  std::vector<EventEntry> owed;
  for (OrvoRTCSdk::EngineEventEntry& entry : entries) {
    const EngineText text(in);
    entry.text = OrvoRTCSdk::String(text.get());
    entry.flag = in.Byte();
    entry.filler[0] = in.Byte();  // never read
    entry.value1 = in.Int();
    entry.value2 = in.Int();
    owed.push_back({text.Owed(), entry.flag != 0, entry.value1, entry.value2});
  }
  // The count describes the array, or is zero or negative (then nothing is read,
  // and the array may even be absent).
  int count = static_cast<int>(built);
  const unsigned countKind = in.Choice(4);
  if (countKind == 1) {
    count = 0;
  } else if (countKind == 2) {
    count = in.Int() | static_cast<int>(0x80000000u);
  }
  const int a = in.Int();
  const bool absent = count <= 0 && in.Bool();
  engine.OnEntryListEvent(absent ? nullptr : entries.data(), count, a);
  if (count <= 0) {
    owed.clear();
  }
  return Line("OnEntryListEvent", {lumo_test::Entries(owed), Number(a)});
}

template <typename Record, std::size_t kWords>
Owed FireWordRecord(ByteReader& in, void (Engine::*callback)(const Record&), Engine& engine, const char* name) {
  Record record{};
  std::vector<std::string> owed;
  for (std::size_t w = 0; w < kWords; ++w) {
    record.words[w] = in.Int();
    owed.push_back(Number(record.words[w]));
  }
  (engine.*callback)(record);
  return Line(name, {Braced(owed)});
}

template <typename Record, std::size_t kValues>
Owed FireTextRecord(ByteReader& in, void (Engine::*callback)(const Record&), Engine& engine, const char* name) {
  const EngineText text(in);
  Record record{};
  record.text = text.get();
  for (std::int32_t& value : record.values) {
    value = in.Int();  // the engine's own; the host receives zeros
  }
  (engine.*callback)(record);
  std::vector<std::string> owed{Quoted(text.Owed())};
  owed.resize(kValues + 1, Number(0));
  return Line(name, {Braced(owed)});
}

struct Event {
  const char* name;
  Owed (*fire)(ByteReader& in, Engine& engine);
};

// Every callback the manager overrides, in the engine's order.
const Event kEvents[] = {
    {"OnJoinChannelResult",
     [](ByteReader& in, Engine& e) -> Owed {
       const int result = in.Int();
       const EngineText channel(in);
       const int elapsed = in.Int();
       e.OnJoinChannelResult(result, channel.get(), elapsed);
       return Line("OnJoinChannelResult", {Number(result), Quoted(channel.Owed()), Number(elapsed)});
     }},
    {"OnIgnoredEventA",
     [](ByteReader& in, Engine& e) -> Owed {
       e.OnIgnoredEventA(in.Int(), in.Int());
       return std::nullopt;
     }},
    {"OnTextValueEventB",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText text(in);
       const int a = in.Int();
       e.OnTextValueEventB(text.get(), a);
       return Line("OnTextValueEventB", {Quoted(text.Owed()), Number(a)});
     }},
    {"OnScreenSharePublishStateChanged",
     [](ByteReader& in, Engine& e) -> Owed {
       const auto oldState = AnyEnum<OrvoRTCSdk::OrvoEnginePublishState>(in);
       const auto newState = AnyEnum<OrvoRTCSdk::OrvoEnginePublishState>(in);
       const int elapsed = in.Int();
       const EngineText channel(in);
       e.OnScreenSharePublishStateChanged(oldState, newState, elapsed, channel.get());
       return Line("OnScreenSharePublishStateChanged",
                   {Number(static_cast<int>(oldState)), Number(static_cast<int>(newState)), Quoted(channel.Owed())});
     }},
    {"OnTextTwoValuesEventA",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText text(in);
       const int a = in.Int();
       const int b = in.Int();
       e.OnTextTwoValuesEventA(text.get(), a, b);
       return Line("OnTextTwoValuesEventA", {Quoted(text.Owed()), Number(a), Number(b)});
     }},
    {"OnVideoSubscribeStateChanged",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText user(in);
       const auto oldState = AnyEnum<OrvoRTCSdk::OrvoEngineSubscribeState>(in);
       const auto newState = AnyEnum<OrvoRTCSdk::OrvoEngineSubscribeState>(in);
       const int elapsed = in.Int();
       const EngineText channel(in);
       e.OnVideoSubscribeStateChanged(user.get(), oldState, newState, elapsed, channel.get());
       return std::nullopt;
     }},
    {"OnTextTwoValuesEventB",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText text(in);
       const int a = in.Int();
       const int b = in.Int();
       e.OnTextTwoValuesEventB(text.get(), a, b);
       return Line("OnTextTwoValuesEventB", {Quoted(text.Owed()), Number(a), Number(b)});
     }},
    {"OnValueEvent",
     [](ByteReader& in, Engine& e) -> Owed {
       const int a = in.Int();
       e.OnValueEvent(a);
       return Line("OnValueEvent", {Number(a)});
     }},
    {"OnValueTextEventA",
     [](ByteReader& in, Engine& e) -> Owed {
       const int a = in.Int();
       const EngineText text(in);
       e.OnValueTextEventA(a, text.get());
       return Line("OnValueTextEventA", {Number(a), Quoted(text.Owed())});
     }},
    {"OnValueTextEventB",
     [](ByteReader& in, Engine& e) -> Owed {
       const int a = in.Int();
       const EngineText text(in);
       e.OnValueTextEventB(a, text.get());
       return Line("OnValueTextEventB", {Number(a), Quoted(text.Owed())});
     }},
    {"OnSignalEventA",
     [](ByteReader&, Engine& e) -> Owed {
       e.OnSignalEventA();
       return Line("OnSignalEventA", {});
     }},
    {"OnSignalEventB",
     [](ByteReader&, Engine& e) -> Owed {
       e.OnSignalEventB();
       return Line("OnSignalEventB", {});
     }},
    {"OnTextFourValuesEvent",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText text(in);
       const int a = in.Int();
       const int b = in.Int();
       const int c = in.Int();
       const int d = in.Int();
       e.OnTextFourValuesEvent(text.get(), a, b, c, d);
       return Line("OnTextFourValuesEvent", {Quoted(text.Owed()), Number(a), Number(b), Number(c), Number(d)});
     }},
    {"OnThreeValuesEvent",
     [](ByteReader& in, Engine& e) -> Owed {
       const int a = in.Int();
       const int b = in.Int();
       const int c = in.Int();
       e.OnThreeValuesEvent(a, b, c);
       return Line("OnThreeValuesEvent", {Number(a), Number(b), Number(c)});
     }},
    {"OnSignalEventC",
     [](ByteReader&, Engine& e) -> Owed {
       e.OnSignalEventC();
       return Line("OnSignalEventC", {});
     }},
    {"OnSignalEventD",
     [](ByteReader&, Engine& e) -> Owed {
       e.OnSignalEventD();
       return Line("OnSignalEventD", {});
     }},
    {"OnSignalEventE",
     [](ByteReader&, Engine& e) -> Owed {
       e.OnSignalEventE();
       return Line("OnSignalEventE", {});
     }},
    {"OnTwoValuesEvent",
     [](ByteReader& in, Engine& e) -> Owed {
       const int a = in.Int();
       const int b = in.Int();
       e.OnTwoValuesEvent(a, b);
       return Line("OnTwoValuesEvent", {Number(a), Number(b)});
     }},
    {"OnUserValueEventA",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText user(in);
       const int a = in.Int();
       e.OnUserValueEventA(user.get(), a);
       return user.null() ? Owed() : Line("OnUserValueEventA", {Quoted(user.Owed()), Number(a)});
     }},
    {"OnUserValueEventB",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText user(in);
       const int a = in.Int();
       e.OnUserValueEventB(user.get(), a);
       return user.null() ? Owed() : Line("OnUserValueEventB", {Quoted(user.Owed()), Number(a)});
     }},
    {"OnEntryListEvent", FireEntryList},
    {"OnTextEvent",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText text(in);
       e.OnTextEvent(text.get());
       return Line("OnTextEvent", {Quoted(text.Owed())});
     }},
    {"OnRecordEventA",
     [](ByteReader& in, Engine& e) {
       return FireWordRecord<OrvoRTCSdk::EngineEventRecordA, 30>(in, &Engine::OnRecordEventA, e, "OnRecordEventA");
     }},
    {"OnRecordEventB",
     [](ByteReader& in, Engine& e) {
       return FireWordRecord<OrvoRTCSdk::EngineEventRecordB, 4>(in, &Engine::OnRecordEventB, e, "OnRecordEventB");
     }},
    {"OnTextRecordEventA",
     [](ByteReader& in, Engine& e) {
       return FireTextRecord<OrvoRTCSdk::EngineTextEventRecordA, 6>(in, &Engine::OnTextRecordEventA, e,
                                                                    "OnTextRecordEventA");
     }},
    {"OnRecordEventC",
     [](ByteReader& in, Engine& e) {
       return FireWordRecord<OrvoRTCSdk::EngineEventRecordC, 5>(in, &Engine::OnRecordEventC, e, "OnRecordEventC");
     }},
    {"OnTextRecordEventB",
     [](ByteReader& in, Engine& e) {
       return FireTextRecord<OrvoRTCSdk::EngineTextEventRecordB, 7>(in, &Engine::OnTextRecordEventB, e,
                                                                    "OnTextRecordEventB");
     }},
    {"OnIgnoredEventB",
     [](ByteReader& in, Engine& e) -> Owed {
       e.OnIgnoredEventB(in.Int(), in.Int(), in.Int());
       return std::nullopt;
     }},
    {"OnTextTwoValuesEventC",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText text(in);
       const int a = in.Int();
       const int b = in.Int();
       e.OnTextTwoValuesEventC(text.get(), a, b);
       return Line("OnTextTwoValuesEventC", {Quoted(text.Owed()), Number(a), Number(b)});
     }},
    {"OnTextValueEventA",
     [](ByteReader& in, Engine& e) -> Owed {
       const EngineText text(in);
       const int a = in.Int();
       e.OnTextValueEventA(text.get(), a);
       return Line("OnTextValueEventA", {Quoted(text.Owed()), Number(a)});
     }},
};

constexpr unsigned kEventCount = sizeof(kEvents) / sizeof(kEvents[0]);

// The steps that change the host's side, after the events in the choice byte.
enum class HostStep { kSetListener, kSetEmpty, kSetAndDrop, kFailNextCall, kCount };

// Makes the host's next operation fail, after its line is written down, in one of
// a listener's three ways: 0 a std::runtime_error, 1 a std::bad_alloc, 2 an int.
void FailNextCall(RecordingListener& host, unsigned way) {
  host.SetDuringCall([armed = std::make_shared<bool>(true), way] {
    if (!std::exchange(*armed, false)) {
      return;
    }
    if (way == 0) {
      throw std::runtime_error("host failure");
    }
    if (way == 1) {
      throw std::bad_alloc();
    }
    throw 7;
  });
}

}  // namespace

std::vector<std::string> CheckRelayInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> problems;
  simengine::Reset();
  ByteReader in(data, size);
  auto manager = std::make_unique<tessaro::lumo::RtcManager>();
  Engine& engine = *manager;
  const auto host = std::make_shared<RecordingListener>();
  bool live = false;

  while (!in.Empty() && problems.size() < 8) {
    const unsigned step = in.Choice(kEventCount + static_cast<unsigned>(HostStep::kCount));
    if (step < kEventCount) {
      const Event& event = kEvents[step];
      const Owed owed = event.fire(in, engine);
      std::vector<std::string> expected;
      if (live && owed) {
        expected.push_back(*owed);
      }
      const std::vector<std::string> heard = host->TakeCalls();
      if (heard != expected) {
        problems.push_back(std::string(event.name) + ": the host was owed " + Describe(expected) + "but heard " +
                           Describe(heard));
      }
      continue;
    }
    switch (static_cast<HostStep>(step - kEventCount)) {
      case HostStep::kSetListener:
        manager->SetListener(host);
        live = true;
        break;
      case HostStep::kSetEmpty:
        manager->SetListener(nullptr);
        live = false;
        break;
      case HostStep::kSetAndDrop: {
        auto dropped = std::make_shared<RecordingListener>();
        manager->SetListener(dropped);
        dropped.reset();
        live = false;
        break;
      }
      case HostStep::kFailNextCall:
        FailNextCall(*host, in.Choice(3));
        break;
      case HostStep::kCount:
        break;
    }
  }
  manager.reset();
  if (!simengine::Trace().empty()) {
    problems.push_back("a relay or the manager called the engine: " + simengine::Trace().front());
  }
  return problems;
}

}  // namespace lumo_fuzz
