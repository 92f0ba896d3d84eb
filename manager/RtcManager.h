// tessaro::lumo::RtcManager: the one media manager behind the host interface.
//
// OVERVIEW. RtcManager implements the host interface RtcMediaManager (first base,
// so a pointer to the manager is a pointer to the interface) and the engine's
// listener base (second base, registered with the engine by Init). The host drives
// it through the interface's operations and the five further ones declared here;
// the engine reports to it, and 27 of its callbacks are relayed to the host's
// listener on the engine's threads.
//
// OWNERSHIP. The manager holds the engine (never destroyed), the two device
// managers (given back with Release() when their references are replaced or
// dropped), a weak reference to the host's listener, the host's window handles
// (never opened, checked or closed), the remote-view table and the video profile.
//
// THREADS. Host operations run on the calling host thread, take no lock and must
// not overlap each other. SetListener is safe at any time from any thread; the
// relays read only the listener reference.
//
// The order of the virtual operations is fixed: the interface's 33 entries, then
// Init, Uninit, SetLocalView, SetRemoteView, SetScreenView. Never move, drop or
// insert one, and never overload one.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/OrvoEngine.h"
#include "events/RtcMediaEventListener.h"
#include "manager/RtcMediaManager.h"

namespace tessaro::lumo {

namespace internal {
struct ListenerState;
}  // namespace internal

class RtcManager : public RtcMediaManager, public OrvoRTCSdk::OrvoEngineEventListener {
 public:
  RtcManager();
  RtcManager(const RtcManager&) = delete;
  RtcManager& operator=(const RtcManager&) = delete;
  // Withdraws the registration from the engine it holds, then gives the video and
  // the audio device manager back. The engine itself lives on.
  ~RtcManager() override;

  // Host interface (manager/RtcMediaManager.h), in its order. Each group is
  // defined in the unit of its concern:
  //   commands/Preview.cpp      SetVideoProfile, StartPreview, StopPreview, SetLocalView
  //   commands/Channel.cpp      JoinChannel, LeaveChannel
  //   commands/RemoteViews.cpp  Show/HideRemoteVideo, Show/HideRemoteScreen, SetRemoteView, SetScreenView
  //   events/Relays.cpp         SetListener, and the engine callbacks below
  //   commands/Devices.cpp      the recording, playout and camera devices and levels
  //   commands/ScreenShare.cpp  GetScreenShareSources, ShareScreenSourceA/B, ForwardEngineCommandA..F
  //   manager/RtcManager.cpp    construction, destruction, Init, Uninit
  void SetVideoProfile(const int& profile) override;
  int StartPreview() override;
  int StopPreview() override;
  void JoinChannel(const JoinInfo& info) override;
  int LeaveChannel() override;
  int ShowRemoteVideo(const std::string& userId) override;
  void HideRemoteVideo(const std::string& userId) override;
  int ShowRemoteScreen(const std::string& userId) override;
  int HideRemoteScreen(const std::string& userId) override;
  void SetListener(const std::shared_ptr<RtcMediaEventListener>& listener) override;
  std::vector<ListEntry> GetRecordingDevices() override;
  std::string GetCurrentRecordingDevice() override;
  int SetCurrentRecordingDevice(const std::string& device) override;
  void SetRecordingLevel(int level) override;
  int GetRecordingLevel() override;
  std::vector<ListEntry> GetPlayoutDevices() override;
  std::string GetCurrentPlayoutDevice() override;
  int SetCurrentPlayoutDevice(const std::string& device) override;
  void SetPlayoutLevel(int level) override;
  int GetPlayoutLevel() override;
  std::vector<ListEntry> GetCameraDevices() override;
  std::string GetCurrentCamera() override;
  int SetCurrentCamera(const std::string& device) override;
  int ForwardEngineCommandA(int a, int b) override;
  int ForwardEngineCommandB(int a, int b) override;
  int ForwardEngineCommandC(int value) override;
  std::vector<ListEntry> GetScreenShareSources(int sourceType) override;
  int ShareScreenSourceA(int sourceId, const ShareRegion& region) override;
  int ShareScreenSourceB(int sourceId, const ShareRegion& region) override;
  int ForwardEngineCommandD() override;
  int ForwardEngineCommandE(int value) override;
  int ForwardEngineCommandF(int a, int b, int c) override;

  // Sets the engine's log folder and level (host level 0..4 gives engine level
  // 3, 3, 4, 5, 6; outside 0..4 clamped), creates the engine, registers this
  // manager as its listener (events can arrive from then on), applies the start-up
  // settings and obtains both device managers. Does nothing while initialised,
  // until Uninit or ReleaseInstance; then it starts a new engine and gives the
  // earlier device managers back (the earlier engine lives on). When no engine can
  // be created it stops there, keeps no engine and stays not initialised.
  virtual void Init(std::string logDirPath, int logLevel);

  // What the last Init that ran its start-up met: the C interface's lumo_init
  // reports it, while Init itself keeps reporting nothing. Not virtual: the
  // interfaces' vtables stay as they are.
  struct StartUp {
    bool ran = false;            // false: the last Init returned at once (initialised already)
    bool engineCreated = false;  // OrvoEngine::Create gave an engine
    int logFolderResult = 0;     // SetLogDirPath's answer: the engine refused the folder unless 0
    std::string logFolder;       // the folder handed to SetLogDirPath
    std::string engineLibrary;   // after a failure: the engine library's file, when the system names it
  };
  const StartUp& LastStartUp() const noexcept { return startUp; }
  // Clears the initialised flag only: the engine, its device managers, the
  // listener and the windows stay, commands keep reaching the last engine and its
  // events keep arriving.
  virtual void Uninit();
  // Stores the local camera's window (null included) for the next StartPreview; no
  // engine call.
  virtual void SetLocalView(void* view);
  // Stores or replaces a remote user's camera window (null included) for the next
  // ShowRemoteVideo for that user; no engine call. User ids match byte for byte.
  virtual void SetRemoteView(const std::string& userId, void* view);
  // Stores the one window for every remote screen share (null included) for the
  // next ShowRemoteScreen; no engine call.
  virtual void SetScreenView(void* view);

 private:
  // Engine callbacks, in the engine's order, run on the engine's threads and
  // reached only through the engine's listener base: 27 are relayed to the host's
  // listener (events/Relays.cpp), OnIgnoredEventA, OnIgnoredEventB and
  // OnVideoSubscribeStateChanged are taken and dropped. No exception leaves them.
  void OnJoinChannelResult(int result, const char* channel, int elapsed) override;
  void OnIgnoredEventA(int a, int b) override;
  void OnTextValueEventB(const char* text, int a) override;
  void OnScreenSharePublishStateChanged(OrvoRTCSdk::OrvoEnginePublishState oldState,
                                        OrvoRTCSdk::OrvoEnginePublishState newState, int elapsed,
                                        const char* channel) override;
  void OnTextTwoValuesEventA(const char* text, int a, int b) override;
  void OnVideoSubscribeStateChanged(const char* userId, OrvoRTCSdk::OrvoEngineSubscribeState oldState,
                                    OrvoRTCSdk::OrvoEngineSubscribeState newState, int elapsed,
                                    const char* channel) override;
  void OnTextTwoValuesEventB(const char* text, int a, int b) override;
  void OnValueEvent(int a) override;
  void OnValueTextEventA(int a, const char* text) override;
  void OnValueTextEventB(int a, const char* text) override;
  void OnSignalEventA() override;
  void OnSignalEventB() override;
  void OnTextFourValuesEvent(const char* text, int a, int b, int c, int d) override;
  void OnThreeValuesEvent(int a, int b, int c) override;
  void OnSignalEventC() override;
  void OnSignalEventD() override;
  void OnSignalEventE() override;
  void OnTwoValuesEvent(int a, int b) override;
  void OnUserValueEventA(const char* userId, int a) override;
  void OnUserValueEventB(const char* userId, int a) override;
  void OnEntryListEvent(const OrvoRTCSdk::EngineEventEntry* entries, int count, int a) override;
  void OnTextEvent(const char* text) override;
  void OnRecordEventA(const OrvoRTCSdk::EngineEventRecordA& record) override;
  void OnRecordEventB(const OrvoRTCSdk::EngineEventRecordB& record) override;
  void OnTextRecordEventA(const OrvoRTCSdk::EngineTextEventRecordA& record) override;
  void OnRecordEventC(const OrvoRTCSdk::EngineEventRecordC& record) override;
  void OnTextRecordEventB(const OrvoRTCSdk::EngineTextEventRecordB& record) override;
  void OnIgnoredEventB(int a, int b, int c) override;
  void OnTextTwoValuesEventC(const char* text, int a, int b) override;
  void OnTextValueEventA(const char* text, int a) override;

  // The engine's deleting destructor, reached through the listener side's first
  // slot (engine/OrvoEngineEventListener.h): destroys the whole manager as its
  // destructor does and, when bit 0 of `flags` is set, frees its memory, which
  // `new RtcManager` must then have allocated. Returns the manager's address, as
  // Microsoft's scalar deleting destructor does. Nothing in the library calls it;
  // the engine may. Declared last, so that its entry in the manager's own vtable
  // follows every other.
  void* DeletingDestructorSlot(unsigned flags) override;

  std::shared_ptr<OrvoRTCSdk::OrvoEngine> engine;
  std::shared_ptr<OrvoRTCSdk::IOrvoEngineAudioDeviceManager> audioDeviceManager;
  std::shared_ptr<OrvoRTCSdk::IOrvoEngineVideoDeviceManager> videoDeviceManager;
  bool inited = false;
  void* localView = nullptr;
  void* screenView = nullptr;
  // The listener slot and SetListener's registration, defined in the library
  // only (events/internal/ListenerState.h). Set by the constructor, never null.
  const std::unique_ptr<internal::ListenerState> listener;
  std::map<std::string, void*> remoteViews;
  int videoProfile = 1;
  StartUp startUp;
};

}  // namespace tessaro::lumo
