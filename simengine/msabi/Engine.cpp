// The engine objects of the Microsoft-ABI stand-in: the engine with its statics,
// both device managers, both lists and String. Every call writes a trace line.
// Objects are never freed, so that callers' destructors that run at unload find
// valid memory.
#include "simengine/msabi/Engine.h"
#include "engine/OrvoEngine.h"
#include "msabi/Runtime.h"
#include "simengine/msabi/EngineThread.h"
#include "simengine/msabi/Trace.h"

namespace OrvoRTCSdk {

// Delegates so that an empty String also owns a copy of its text, which the destructor can free
// like any other.
String::String() : String("") {}
String::String(const char* text) : data_(::msabi::CopyText(text)), size_(0), reserved_(0) {
  size_ = text != nullptr ? static_cast<uint32_t>(strlen(text)) : 0;
}
String::String(const String& other) : data_(::msabi::CopyText(other.data_)), size_(other.size_), reserved_(0) {}
// The copy is made before the old text is freed, and assigning a String to itself changes nothing.
String& String::operator=(const String& other) {
  if (this != &other) {
    char* copy = ::msabi::CopyText(other.data_);
    free(data_);
    data_ = copy;
    size_ = other.size_;
  }
  return *this;
}
String::~String() { free(data_); }
const char* String::c_str() const { return data_; }

}  // namespace OrvoRTCSdk

namespace simengine::msabi {

using ::msabi::CopyText;
using ::msabi::Locked;
namespace {

using namespace OrvoRTCSdk;

struct Texts {
  const char* first;
  const char* second;
};

// The first texts "mic-1", "spk-1" and "cam-1" are repeated as the active devices in AudioDevices
// and VideoDevices, so a change here needs the same change there.
constexpr Texts kRecording[] = {{"mic-1", "Microphone"}, {"mic-2", "Headset"}};
constexpr Texts kPlayout[] = {{"spk-1", "Speakers"}};
constexpr Texts kCameras[] = {{"cam-1", "Camera"}};
constexpr Texts kSources[] = {{"1", "Screen 1"}, {"2", "Window 2"}};

template <int N>
constexpr int CountOf(const Texts (&)[N]) {
  return N;
}

// An object's trace name: a kind and a number, engine1, audio2, devices3...
class Named {
 public:
  // The counter is raised under the lock, so two threads creating objects do not get the same
  // number. It is raised before use, so the first engine is engine1.
  Named(const char* kind, int* counter) {
    Locked locked;
    // The longest kind in use has 7 letters and an int at most 10 digits, so the name and its
    // terminator fit in 24 bytes.
    _snprintf(name_, sizeof name_, "%s%d", kind, ++*counter);
  }
  // Starts the line "<name>.<operation>(".
  void Start(Line& line, const char* operation) const { line.Add("%s.%s(", name_, operation); }
  const char* name() const { return name_; }

 private:
  char name_[24] = {};
};

// Shared by the objects of a kind and not reset with the trace, so a name stays unique while the
// module is loaded.
int engines = 0, audioManagers = 0, videoManagers = 0, deviceLists = 0, sourceLists = 0;

// Writes "<name>.<operation>()<outcome>".
void Record(const Named& object, const char* operation, const char* outcome = "") {
  Line line;
  object.Start(line, operation);
  line.Add(")%s", outcome);
  line.Commit();
}

// The item at `index` of `items`, or two empty texts outside them.
EngineListItem ItemAt(const Texts* items, int count, long long index) {
  // The long long index holds both an int and an unsigned without wrapping: -1 from a device list
  // stays negative and 4294967295 from a source list stays large, so both give empty texts.
  if (index < 0 || index >= count) {
    return EngineListItem("", "");
  }
  return EngineListItem(items[index].first, items[index].second);
}

// items_ points at one of the constant tables and is not owned. GetItem writes its line before the
// answer is built, so an index outside the list shows up in the trace too.
class FixedDeviceList final : public DeviceList, public Named {
 public:
  FixedDeviceList(const Texts* items, int count) : Named("devices", &deviceLists), items_(items), count_(count) {}
  int GetCount() override {
    Line line;
    Start(line, "GetCount");
    line.Add(") -> %d", count_).Commit();
    return count_;
  }
  EngineListItem GetItem(int index) override {
    Line line;
    Start(line, "GetItem");
    line.Add("%d)", index).Commit();
    return ItemAt(items_, count_, index);
  }
  void Release() override { Record(*this, "Release"); }

 private:
  const Texts* items_;
  int count_;
};

class FixedSourceList final : public ScreenSourceList, public Named {
 public:
  FixedSourceList() : Named("sources", &sourceLists) {}
  unsigned GetCount() override {
    Line line;
    Start(line, "GetCount");
    line.Add(") -> %d", CountOf(kSources)).Commit();
    return static_cast<unsigned>(CountOf(kSources));
  }
  EngineListItem GetItem(unsigned index) override {
    Line line;
    Start(line, "GetItem");
    line.Add("%u)", index).Commit();
    return ItemAt(kSources, CountOf(kSources), index);
  }
  void Release() override { Record(*this, "Release"); }
};

// Writes "<name>.<operation>(<text>)" and answers 0.
int RecordText(const Named& object, const char* operation, const char* text) {
  // Nothing is stored: after SetActiveRecordingDevice("mic-2") the getter still answers "mic-1".
  Line line;
  object.Start(line, operation);
  line.Quoted(text).Add(")").Commit();
  return 0;
}

// Writes "<name>.<operation>() -> <name of the list>" and hands the list out.
template <typename List>
List* HandOut(const Named& owner, const char* operation, List* list) {
  Line line;
  owner.Start(line, operation);
  line.Add(") -> %s", list->name()).Commit();
  return list;
}

// Writes "<name>.<operation>()" and answers the active device's text.
String Active(const Named& owner, const char* operation, const char* text) {
  Record(owner, operation);
  return String(text);
}

class AudioDevices final : public IOrvoEngineAudioDeviceManager, public Named {
 public:
  AudioDevices() : Named("audio", &audioManagers) {}
  DeviceList* GetRecordingDeviceList() override {
    // Every call makes a new list with the next number. Recording, playout and camera lists share
    // one counter, so asking for each in turn gives devices1, devices2 and devices3.
    return HandOut(*this, "GetRecordingDeviceList", new FixedDeviceList(kRecording, CountOf(kRecording)));
  }
  String GetActiveRecordingDevice() override { return Active(*this, "GetActiveRecordingDevice", "mic-1"); }
  int SetActiveRecordingDevice(const char* device) override {
    return RecordText(*this, "SetActiveRecordingDevice", device);
  }
  DeviceList* GetPlayoutDeviceList() override {
    return HandOut(*this, "GetPlayoutDeviceList", new FixedDeviceList(kPlayout, CountOf(kPlayout)));
  }
  String GetActivePlayoutDevice() override { return Active(*this, "GetActivePlayoutDevice", "spk-1"); }
  int SetActivePlayoutDevice(const char* device) override {
    return RecordText(*this, "SetActivePlayoutDevice", device);
  }
  // RecordLevel traces the level and returns it unchanged for storing. There is no range check:
  // setting 300 makes the getter answer 300.
  void SetRecordingDeviceLevel(int level) override { recordingLevel_ = RecordLevel("SetRecordingDeviceLevel", level); }
  int GetRecordingDeviceLevel() override { return AnswerLevel("GetRecordingDeviceLevel", recordingLevel_); }
  void SetPlayoutDeviceLevel(int level) override { playoutLevel_ = RecordLevel("SetPlayoutDeviceLevel", level); }
  int GetPlayoutDeviceLevel() override { return AnswerLevel("GetPlayoutDeviceLevel", playoutLevel_); }
  void Release() override { Record(*this, "Release"); }

 private:
  int RecordLevel(const char* operation, int level) const {
    Line line;
    Start(line, operation);
    line.Add("%d)", level).Commit();
    return level;
  }
  int AnswerLevel(const char* operation, int level) const {
    Line line;
    Start(line, operation);
    line.Add(") -> %d", level).Commit();
    return level;
  }

  // Levels belong to one manager object. QueryDeviceManager makes a new one each time, so a level
  // set through an earlier manager reads as 0 through the next.
  int recordingLevel_ = 0;
  int playoutLevel_ = 0;
};

class VideoDevices final : public IOrvoEngineVideoDeviceManager, public Named {
 public:
  VideoDevices() : Named("video", &videoManagers) {}
  DeviceList* GetCameraDeviceList() override {
    return HandOut(*this, "GetCameraDeviceList", new FixedDeviceList(kCameras, CountOf(kCameras)));
  }
  String GetActiveCamera() override { return Active(*this, "GetActiveCamera", "cam-1"); }
  int SetActiveCamera(const char* device) override { return RecordText(*this, "SetActiveCamera", device); }
  void Release() override { Record(*this, "Release"); }
};

// "{viewHandle=0x10 displayMode=2 enableFlag=1 zeros=yes}"
void AddView(Line& line, const EngineViewInfo& view) {
  // The reserved words are folded into one yes or no, so zeros=no tells that at least one is set
  // but not which.
  bool zeros = view.reserved0 == 0 && view.reserved2 == 0;
  for (const int32_t word : view.reserved1) {
    zeros = zeros && word == 0;
  }
  line.Add("{viewHandle=0x%x displayMode=%d enableFlag=%d zeros=%s}", reinterpret_cast<uintptr_t>(view.viewHandle),
           view.displayMode, view.enableFlag, zeros ? "yes" : "no");
}

// Answers 0 from its int operations, whatever the arguments; what a caller did is seen in the
// trace. Only the listener and the channel are kept, because the events delivered later need them.
class Engine final : public OrvoEngine, public Named {
 public:
  Engine() : Named("engine", &engines) {}

  // An unknown kind leaves *result as the caller set it, writes "null" and still answers 0, so the
  // caller has to start from a null pointer.
  int QueryDeviceManager(int kind, void** result) override {
    Named* manager = nullptr;
    if (kind == kAudioDeviceManagerKind) {
      // The cast to the interface comes before the conversion to void*, because the object has two
      // bases and the caller will read the void* as the interface. The Named pointer is kept apart
      // for the trace.
      auto* audio = new AudioDevices();
      *result = static_cast<IOrvoEngineAudioDeviceManager*>(audio);
      manager = audio;
    } else if (kind == kVideoDeviceManagerKind) {
      auto* video = new VideoDevices();
      *result = static_cast<IOrvoEngineVideoDeviceManager*>(video);
      manager = video;
    }
    Line line;
    Start(line, "QueryDeviceManager");
    line.Add("%d) -> %s", kind, manager != nullptr ? manager->name() : "null").Commit();
    return 0;
  }
  int SetEngineEventListener(OrvoEngineEventListener* listener) override {
    {
      Locked locked;
      listener_ = listener;
    }
    Line line;
    Start(line, "SetEngineEventListener");
    // A null listener is traced as 0x0 and takes the registration away: LastListener then answers
    // null and OrvoSimFireEvents fires nothing.
    line.Add("0x%x)", reinterpret_cast<uintptr_t>(listener)).Commit();
    return 0;
  }
  int SetStartupOptionA(int value) override { return RecordInts("SetStartupOptionA", 1, value); }
  int SetStartupOptionB(int value) override { return RecordInts("SetStartupOptionB", 1, value); }
  int SetVideoEncoding(const EngineEncodingInfo& encoding) override {
    Line line;
    Start(line, "SetVideoEncoding");
    const bool zeros = encoding.reserved[0] == 0 && encoding.reserved[1] == 0 && encoding.reserved[2] == 0;
    line.Add("{width=%d height=%d frameRate=%d bitRate=%d zeros=%s})", encoding.width, encoding.height,
             encoding.frameRate, encoding.bitRate, zeros ? "yes" : "no")
        .Commit();
    return 0;
  }
  int EnterChannel(const EngineJoinInfo& info, const char* channel) override;
  // Leaves channel_ as it is, so events fired after leaving still carry the last channel entered.
  int ExitChannel() override { return RecordInts("ExitChannel", 0); }
  int SetupLocalView(EngineViewInfo view, OrvoEngineVideoTrack track) override {
    Line line;
    Start(line, "SetupLocalView");
    AddView(line, view);
    line.Add(", %d)", static_cast<int>(track)).Commit();
    return 0;
  }
  int BeginPreview() override { return RecordInts("BeginPreview", 0); }
  int EndPreview() override { return RecordInts("EndPreview", 0); }
  int EngineCommandC(int value) override { return RecordInts("EngineCommandC", 1, value); }
  int EngineCommandB(int a, int b) override { return RecordInts("EngineCommandB", 2, a, b); }
  int SetJoinOptionC(int value) override { return RecordInts("SetJoinOptionC", 1, value); }
  int SetJoinOptionB(int value) override { return RecordInts("SetJoinOptionB", 1, value); }
  int SetJoinOptionA(int value) override { return RecordInts("SetJoinOptionA", 1, value); }
  int EngineCommandA(int a, int b) override { return RecordInts("EngineCommandA", 2, a, b); }
  int SetupRemoteView(EngineViewInfo view, const char* userId, OrvoEngineVideoTrack track) override {
    Line line;
    Start(line, "SetupRemoteView");
    AddView(line, view);
    line.Add(", ").Quoted(userId).Add(", %d)", static_cast<int>(track)).Commit();
    return 0;
  }
  int SetStartupOptionC(int value) override { return RecordInts("SetStartupOptionC", 1, value); }
  int SubscribeRemoteVideo(const char* userId, OrvoEngineVideoTrack track, bool subscribe) override {
    Line line;
    Start(line, "SubscribeRemoteVideo");
    line.Quoted(userId).Add(", %d, %s)", static_cast<int>(track), subscribe ? "true" : "false").Commit();
    return 0;
  }
  int ShareSourceWithRegionA(int sourceId, const EngineShareRegion* region) override {
    return RecordShare("ShareSourceWithRegionA", sourceId, region);
  }
  int ShareSourceWithRegionB(int sourceId, const EngineShareRegion* region) override {
    return RecordShare("ShareSourceWithRegionB", sourceId, region);
  }
  int EngineCommandD() override { return RecordInts("EngineCommandD", 0); }
  ScreenSourceList* GetScreenShareSourceList(bool flag) override {
    // The flag is only traced; the list holds the same two sources for true and false.
    auto* list = new FixedSourceList();
    Line line;
    Start(line, "GetScreenShareSourceList");
    line.Add("%s) -> %s", flag ? "true" : "false", list->name()).Commit();
    return list;
  }
  int EngineCommandE(int value) override { return RecordInts("EngineCommandE", 1, value); }
  int EngineCommandF(int a, int b, int c) override { return RecordInts("EngineCommandF", 3, a, b, c); }

  // The registered listener and the last channel entered; the caller holds the lock.
  OrvoEngineEventListener* ListenerLocked() const { return listener_; }
  const char* ChannelLocked() const { return channel_ != nullptr ? channel_ : ""; }

 private:
  // Writes "<name>.<operation>(a, b, ...)" for `count` int arguments and answers 0.
  int RecordInts(const char* operation, int count, int a = 0, int b = 0, int c = 0) const {
    // count picks how many of the three values are real and must be 0 to 3. EngineCommandB(4, 5)
    // passes 2 and gives "(4, 5)"; the unused c stays out of the line.
    const int values[] = {a, b, c};
    Line line;
    Start(line, operation);
    for (int i = 0; i < count; ++i) {
      line.Add(i == 0 ? "%d" : ", %d", values[i]);
    }
    line.Add(")").Commit();
    return 0;
  }
  int RecordShare(const char* operation, int sourceId, const EngineShareRegion* region) const {
    Line line;
    Start(line, operation);
    line.Add("%d, ", sourceId);
    if (region == nullptr) {
      line.Add("null)");
    } else {
      line.Add("{flag=%d value1=%g value2=%g value3=%g value4=%g})", region->flag, region->value1, region->value2,
               region->value3, region->value4);
    }
    line.Commit();
    return 0;
  }

  OrvoEngineEventListener* listener_ = nullptr;  // guarded by the lock
  // Owned: a CopyText result released with free, null until the first EnterChannel.
  char* channel_ = nullptr;                      // guarded by the lock
};

int Engine::EnterChannel(const EngineJoinInfo& info, const char* channel) {
  {
    // Freeing and replacing happen under one lock, so LastListener cannot read freed text. The
    // engine keeps its own copy because later events use the channel after this call has returned.
    Locked locked;
    free(channel_);
    channel_ = CopyText(channel);
  }
  Line line;
  Start(line, "EnterChannel");
  line.Add("{textB=").Quoted(info.textB).Add(" textC=").Quoted(info.textC).Add(" textA=").Quoted(info.textA);
  line.Add(" textE=").Quoted(info.textE).Add(" textD=").Quoted(info.textD);
  line.Add(" zeros=%s listA=", info.reserved0 == 0 && info.reserved1 == 0 ? "yes" : "no");
  line.QuotedList(info.listA, info.listACount).Add(" listACount=%d listB=", info.listACount);
  line.QuotedList(info.listB, info.listBCount).Add(" listBCount=%d number=%I64d}, ", info.listBCount, info.number);
  line.Quoted(channel).Add(")").Commit();
  // Called last, after Commit, so the trace holds the EnterChannel line before the answer to the
  // join is arranged.
  AnswerJoinLater(this, channel);
  return 0;
}

// Replaced by each Create and never cleared, so the control functions act on the newest engine
// even when an older one also has a listener.
Engine* lastEngine = nullptr;  // guarded by the lock

// Writes "OrvoEngine::<operation>(<text>)<outcome>".
void RecordStatic(const char* operation, const char* text, const char* outcome) {
  Line line;
  line.Add("OrvoEngine::%s(", operation).Quoted(text).Add(")%s", outcome).Commit();
}

}  // namespace

// Null means either no engine yet, in which case channel is left untouched, or an engine without a
// listener, in which case it is filled. The lock ends with the return, so the caller uses the
// listener without it.
OrvoEngineEventListener* LastListener(char* channel, size_t capacity) {
  Locked locked;
  if (lastEngine == nullptr) {
    return nullptr;
  }
  _snprintf(channel, capacity, "%s", lastEngine->ChannelLocked());
  // _snprintf writes no terminator when the text fills the buffer, so the last byte is set by
  // hand. With capacity 8, "channel-12" becomes "channel". Capacity must be at least 1.
  channel[capacity - 1] = '\0';
  return lastEngine->ListenerLocked();
}

OrvoEngineEventListener* ListenerOf(OrvoEngine* engine) {
  Locked locked;
  // The cast relies on the pointer coming from Create, which makes no other type than Engine.
  return static_cast<Engine*>(engine)->ListenerLocked();
}

}  // namespace simengine::msabi

namespace OrvoRTCSdk {

OrvoEngine* OrvoEngine::Create(const char* config) {
  // Constructed before the lock is taken here, as the Named constructor takes it itself.
  auto* engine = new simengine::msabi::Engine();
  {
    ::msabi::Locked locked;
    simengine::msabi::lastEngine = engine;
  }
  char outcome[40];
  _snprintf(outcome, sizeof outcome, " -> %s", engine->name());
  simengine::msabi::RecordStatic("Create", config, outcome);
  return engine;
}

// Builds its own line since RecordStatic quotes a text and the level is a number.
void OrvoEngine::SetLogLevel(OrvoEngineLogLevel level) {
  simengine::msabi::Line line;
  line.Add("OrvoEngine::SetLogLevel(%d)", static_cast<int>(level)).Commit();
}

int OrvoEngine::SetLogDirPath(const char* path) {
  simengine::msabi::RecordStatic("SetLogDirPath", path, "");
  return 0;
}

}  // namespace OrvoRTCSdk
