// OrvoRTCSdk::OrvoEngineEventListener: the engine library's listener base.
//
// The engine reports what happens by calling these virtual operations on the
// listener registered with OrvoEngine::SetEngineEventListener, on threads of its
// own. The base class is the engine library's: its constructor, destructor and
// every callback's default body live there (declared with ORVO_RTC_API), and a
// listener overrides the callbacks it wants. The media manager overrides 30 of
// them (manager/RtcManager.h): 27 are relayed to the host's RtcMediaEventListener
// operation of the same name, OnIgnoredEventA, OnVideoSubscribeStateChanged and
// OnIgnoredEventB are taken and dropped; the other 39 keep the engine's own
// implementation, and the host never hears of them.
//
// The order of the entries below is the engine library's binary interface: never
// move, drop or insert an entry, and never overload one.
#pragma once

#include "engine/OrvoExport.h"
#include "engine/OrvoTypes.h"

namespace OrvoRTCSdk {

class OrvoEngineEventListener {
 public:
  ORVO_RTC_API OrvoEngineEventListener();
  OrvoEngineEventListener(const OrvoEngineEventListener&) = delete;
  OrvoEngineEventListener& operator=(const OrvoEngineEventListener&) = delete;
#if ORVO_RTC_MSABI
  ORVO_RTC_API virtual ~OrvoEngineEventListener();
#else
  // The engine's virtual destructor takes one slot in the Microsoft ABI (its
  // scalar deleting destructor, `flags` bit 0 asking to free the memory) and
  // would take two in g++'s. g++ holds that one slot with this function; the
  // base's own deletes nothing, and a listener the engine may delete overrides
  // it (RtcManager does). Defined in engine/OrvoEngineEventListener.cpp, outside the
  // engine library: as the class's first non-inline virtual function it makes
  // every library that compiles that file keep the base's g++ vtable and type
  // information, which an engine built by Microsoft's compiler does not have.
  virtual void* DeletingDestructorSlot(unsigned flags);

 protected:
  // The engine library's destructor. Never called through the base: the engine
  // does not delete its listener, and nor may anyone else through this type.
  ORVO_RTC_API ~OrvoEngineEventListener();

 public:
#endif

  ORVO_RTC_API virtual void OnJoinChannelResult(int result, const char* channel, int elapsed);
  ORVO_RTC_API virtual void OnLeaveChannelResult(int result, OrvoEngineStats stats);
  ORVO_RTC_API virtual void OnIgnoredEventA(int a, int b);
  ORVO_RTC_API virtual void OnTextValueEventB(const char* text, int a);
  ORVO_RTC_API virtual void OnAudioPublishStateChanged(OrvoEnginePublishState oldState, OrvoEnginePublishState newState,
                                                       int elapsed, const char* channel);
  ORVO_RTC_API virtual void OnVideoPublishStateChanged(OrvoEnginePublishState oldState, OrvoEnginePublishState newState,
                                                       int elapsed, const char* channel);
  ORVO_RTC_API virtual void OnDualStreamPublishStateChanged(OrvoEnginePublishState oldState,
                                                            OrvoEnginePublishState newState, int elapsed,
                                                            const char* channel);
  ORVO_RTC_API virtual void OnScreenSharePublishStateChanged(OrvoEnginePublishState oldState,
                                                             OrvoEnginePublishState newState, int elapsed,
                                                             const char* channel);
  ORVO_RTC_API virtual void OnScreenSharePublishStateChangedWithInfo(OrvoEnginePublishState oldState,
                                                                     OrvoEnginePublishState newState, int elapsed,
                                                                     const char* channel,
                                                                     OrvoEngineScreenShareInfo& info);
  ORVO_RTC_API virtual void OnTextTwoValuesEventA(const char* text, int a, int b);
  ORVO_RTC_API virtual void OnAudioSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                         OrvoEngineSubscribeState newState, int elapsed,
                                                         const char* channel);
  ORVO_RTC_API virtual void OnVideoSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                         OrvoEngineSubscribeState newState, int elapsed,
                                                         const char* channel);
  ORVO_RTC_API virtual void OnScreenShareSubscribeStateChanged(const char* userId, OrvoEngineSubscribeState oldState,
                                                               OrvoEngineSubscribeState newState, int elapsed,
                                                               const char* channel);
  ORVO_RTC_API virtual void OnSubscribeStreamTypeChanged(const char* userId, OrvoEngineVideoStreamType oldType,
                                                         OrvoEngineVideoStreamType newType, int elapsed,
                                                         const char* channel);
  ORVO_RTC_API virtual void OnTextTwoValuesEventB(const char* text, int a, int b);
  ORVO_RTC_API virtual void OnValueEvent(int a);
  ORVO_RTC_API virtual void OnValueTextEventA(int a, const char* text);
  ORVO_RTC_API virtual void OnValueTextEventB(int a, const char* text);
  ORVO_RTC_API virtual void OnSignalEventA();
  ORVO_RTC_API virtual void OnSignalEventB();
  ORVO_RTC_API virtual void OnTextFourValuesEvent(const char* text, int a, int b, int c, int d);
  ORVO_RTC_API virtual void OnThreeValuesEvent(int a, int b, int c);
  ORVO_RTC_API virtual void OnFirstAudioPacketSend(int elapsed);
  ORVO_RTC_API virtual void OnFirstAudioPacketReceived(const char* userId, int elapsed);
  ORVO_RTC_API virtual void OnFirstRemoteAudioDecoded(const char* userId, int elapsed);
  ORVO_RTC_API virtual void OnFirstVideoPacketSend(OrvoEngineVideoTrack track, int elapsed);
  ORVO_RTC_API virtual void OnFirstVideoPacketReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed);
  ORVO_RTC_API virtual void OnFirstVideoFrameReceived(const char* userId, OrvoEngineVideoTrack track, int elapsed);
  ORVO_RTC_API virtual void OnSignalEventC();
  ORVO_RTC_API virtual void OnSignalEventD();
  ORVO_RTC_API virtual void OnSignalEventE();
  ORVO_RTC_API virtual void OnTwoValuesEvent(int a, int b);
  ORVO_RTC_API virtual void OnUserValueEventA(const char* userId, int a);
  ORVO_RTC_API virtual void OnUserValueEventB(const char* userId, int a);
  ORVO_RTC_API virtual void OnUserVideoEnabled(const char* userId, bool enabled);
  ORVO_RTC_API virtual void OnUserAudioInterruptedBegin(const char* userId);
  ORVO_RTC_API virtual void OnUserAudioInterruptedEnded(const char* userId);
  ORVO_RTC_API virtual void OnRemoteAudioAccompanyStarted(const char* userId);
  ORVO_RTC_API virtual void OnRemoteAudioAccompanyFinished(const char* userId);
  ORVO_RTC_API virtual void OnUserWillResignActive(const char* userId);
  ORVO_RTC_API virtual void OnUserWillBecomeActive(const char* userId);
  ORVO_RTC_API virtual void OnUpdateRoleNotify(OrvoEngineClientRole oldRole, OrvoEngineClientRole newRole);
  ORVO_RTC_API virtual void OnEntryListEvent(const EngineEventEntry* entries, int count, int a);
  ORVO_RTC_API virtual void OnTextEvent(const char* text);
  ORVO_RTC_API virtual void OnAudioPlayingStateChanged(OrvoEngineAudioPlayingType type,
                                                       OrvoEngineAudioPlayingErrorCode error);
  ORVO_RTC_API virtual void OnAudioEffectFinished(int effectId);
  ORVO_RTC_API virtual void OnLastmileDetectResultWithQuality(OrvoEngineNetworkQuality quality);
  ORVO_RTC_API virtual void OnAudioDeviceRecordLevel(int level);
  ORVO_RTC_API virtual void OnAudioDevicePlayoutLevel(int level);
  ORVO_RTC_API virtual void OnAudioDevicePlayoutEnd();
  ORVO_RTC_API virtual void OnMediaRecordEvent(int event, const char* path);
  ORVO_RTC_API virtual void OnRecordEventA(const EngineEventRecordA& record);
  ORVO_RTC_API virtual void OnRecordEventB(const EngineEventRecordB& record);
  ORVO_RTC_API virtual void OnTextRecordEventA(const EngineTextEventRecordA& record);
  ORVO_RTC_API virtual void OnRecordEventC(const EngineEventRecordC& record);
  ORVO_RTC_API virtual void OnTextRecordEventB(const EngineTextEventRecordB& record);
  ORVO_RTC_API virtual void OnStartLiveStreamingResult(int result);
  ORVO_RTC_API virtual void OnMediaExtensionMsgReceived(const char* userId, unsigned char* data, unsigned int length);
  ORVO_RTC_API virtual void OnIgnoredEventB(int a, int b, int c);
  ORVO_RTC_API virtual void OnVideoDeviceStateChanged(const OrvoEngineDeviceInfo& device,
                                                      OrvoEngineExternalDeviceType type,
                                                      OrvoEngineExternalDeviceState state);
  ORVO_RTC_API virtual void OnDownlinkMessageNotify(const OrvoEngineMessage& message);
  ORVO_RTC_API virtual void OnUplinkMessageResponse(const OrvoEngineMessageResponse& response);
  ORVO_RTC_API virtual void OnResolutionChange(const char* userId, OrvoEngineVideoTrack track, int width, int height);
  ORVO_RTC_API virtual void OnSnapshotComplete(const char* userId, OrvoEngineVideoTrack track, void* image, int width,
                                               int height, bool success);
  ORVO_RTC_API virtual void OnTextTwoValuesEventC(const char* text, int a, int b);
  ORVO_RTC_API virtual void OnTextValueEventA(const char* text, int a);
  ORVO_RTC_API virtual void OnChannelRelayStateChanged(int state, int code, const char* channel);
  ORVO_RTC_API virtual void OnChannelRelayEvent(int event);
  ORVO_RTC_API virtual void OnRemoteVideoChanged(const char* userId, OrvoEngineVideoTrack track,
                                                 OrvoEngineVideoState state, OrvoEngineVideoReason reason);
};

}  // namespace OrvoRTCSdk
