// OrvoRTCSdk::OrvoEngineEventListener: the engine library's listener base.
//
// The engine reports what happens by calling these virtual operations on the
// listener registered with OrvoEngine::SetEngineEventListener, on threads of its
// own. Every callback has an empty default body; a listener overrides the ones it
// wants. The media manager overrides 30 of them (manager/RtcManager.h): 27 are
// relayed to the host's RtcMediaEventListener operation of the same name,
// OnIgnoredEventA, OnVideoSubscribeStateChanged and OnIgnoredEventB are taken and
// dropped; the host never hears of the other 39.
//
// The order of the entries below is the engine library's binary interface: never
// move, drop or insert an entry, and never overload one.
#pragma once

#include <cstdint>

#include "engine/OrvoTypes.h"

namespace OrvoRTCSdk {

class OrvoEngineEventListener {
 public:
  OrvoEngineEventListener() = default;
  OrvoEngineEventListener(const OrvoEngineEventListener&) = delete;
  OrvoEngineEventListener& operator=(const OrvoEngineEventListener&) = delete;
  virtual ~OrvoEngineEventListener() = default;

  virtual void OnJoinChannelResult(int /*result*/, const char* /*channel*/, int /*elapsed*/) {}
  virtual void OnLeaveChannelResult(int /*result*/, OrvoEngineStats /*stats*/) {}
  virtual void OnIgnoredEventA(int /*a*/, int /*b*/) {}
  virtual void OnTextValueEventB(const char* /*text*/, int /*a*/) {}
  virtual void OnAudioPublishStateChanged(OrvoEnginePublishState /*oldState*/, OrvoEnginePublishState /*newState*/,
                                          int /*elapsed*/, const char* /*channel*/) {}
  virtual void OnVideoPublishStateChanged(OrvoEnginePublishState /*oldState*/, OrvoEnginePublishState /*newState*/,
                                          int /*elapsed*/, const char* /*channel*/) {}
  virtual void OnDualStreamPublishStateChanged(OrvoEnginePublishState /*oldState*/, OrvoEnginePublishState /*newState*/,
                                               int /*elapsed*/, const char* /*channel*/) {}
  virtual void OnScreenSharePublishStateChanged(OrvoEnginePublishState /*oldState*/,
                                                OrvoEnginePublishState /*newState*/, int /*elapsed*/,
                                                const char* /*channel*/) {}
  virtual void OnScreenSharePublishStateChangedWithInfo(OrvoEnginePublishState /*oldState*/,
                                                        OrvoEnginePublishState /*newState*/, int /*elapsed*/,
                                                        const char* /*channel*/, OrvoEngineScreenShareInfo& /*info*/) {}
  virtual void OnTextTwoValuesEventA(const char* /*text*/, int /*a*/, int /*b*/) {}
  virtual void OnAudioSubscribeStateChanged(const char* /*userId*/, OrvoEngineSubscribeState /*oldState*/,
                                            OrvoEngineSubscribeState /*newState*/, int /*elapsed*/,
                                            const char* /*channel*/) {}
  virtual void OnVideoSubscribeStateChanged(const char* /*userId*/, OrvoEngineSubscribeState /*oldState*/,
                                            OrvoEngineSubscribeState /*newState*/, int /*elapsed*/,
                                            const char* /*channel*/) {}
  virtual void OnScreenShareSubscribeStateChanged(const char* /*userId*/, OrvoEngineSubscribeState /*oldState*/,
                                                  OrvoEngineSubscribeState /*newState*/, int /*elapsed*/,
                                                  const char* /*channel*/) {}
  virtual void OnSubscribeStreamTypeChanged(const char* /*userId*/, OrvoEngineVideoStreamType /*oldType*/,
                                            OrvoEngineVideoStreamType /*newType*/, int /*elapsed*/,
                                            const char* /*channel*/) {}
  virtual void OnTextTwoValuesEventB(const char* /*text*/, int /*a*/, int /*b*/) {}
  virtual void OnValueEvent(int /*a*/) {}
  virtual void OnValueTextEventA(int /*a*/, const char* /*text*/) {}
  virtual void OnValueTextEventB(int /*a*/, const char* /*text*/) {}
  virtual void OnSignalEventA() {}
  virtual void OnSignalEventB() {}
  virtual void OnTextFourValuesEvent(const char* /*text*/, int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}
  virtual void OnThreeValuesEvent(int /*a*/, int /*b*/, int /*c*/) {}
  virtual void OnFirstAudioPacketSend(int /*elapsed*/) {}
  virtual void OnFirstAudioPacketReceived(const char* /*userId*/, int /*elapsed*/) {}
  virtual void OnFirstRemoteAudioDecoded(const char* /*userId*/, int /*elapsed*/) {}
  virtual void OnFirstVideoPacketSend(OrvoEngineVideoTrack /*track*/, int /*elapsed*/) {}
  virtual void OnFirstVideoPacketReceived(const char* /*userId*/, OrvoEngineVideoTrack /*track*/, int /*elapsed*/) {}
  virtual void OnFirstVideoFrameReceived(const char* /*userId*/, OrvoEngineVideoTrack /*track*/, int /*elapsed*/) {}
  virtual void OnSignalEventC() {}
  virtual void OnSignalEventD() {}
  virtual void OnSignalEventE() {}
  virtual void OnTwoValuesEvent(int /*a*/, int /*b*/) {}
  virtual void OnUserValueEventA(const char* /*userId*/, int /*a*/) {}
  virtual void OnUserValueEventB(const char* /*userId*/, int /*a*/) {}
  virtual void OnUserVideoEnabled(const char* /*userId*/, bool /*enabled*/) {}
  virtual void OnUserAudioInterruptedBegin(const char* /*userId*/) {}
  virtual void OnUserAudioInterruptedEnded(const char* /*userId*/) {}
  virtual void OnRemoteAudioAccompanyStarted(const char* /*userId*/) {}
  virtual void OnRemoteAudioAccompanyFinished(const char* /*userId*/) {}
  virtual void OnUserWillResignActive(const char* /*userId*/) {}
  virtual void OnUserWillBecomeActive(const char* /*userId*/) {}
  virtual void OnUpdateRoleNotify(OrvoEngineClientRole /*oldRole*/, OrvoEngineClientRole /*newRole*/) {}
  virtual void OnEntryListEvent(const EngineEventEntry* /*entries*/, int /*count*/, int /*a*/) {}
  virtual void OnTextEvent(const char* /*text*/) {}
  virtual void OnAudioPlayingStateChanged(OrvoEngineAudioPlayingType /*type*/,
                                          OrvoEngineAudioPlayingErrorCode /*error*/) {}
  virtual void OnAudioEffectFinished(int /*effectId*/) {}
  virtual void OnLastmileDetectResultWithQuality(OrvoEngineNetworkQuality /*quality*/) {}
  virtual void OnAudioDeviceRecordLevel(int /*level*/) {}
  virtual void OnAudioDevicePlayoutLevel(int /*level*/) {}
  virtual void OnAudioDevicePlayoutEnd() {}
  virtual void OnMediaRecordEvent(int /*event*/, const char* /*path*/) {}
  virtual void OnRecordEventA(const EngineEventRecordA& /*record*/) {}
  virtual void OnRecordEventB(const EngineEventRecordB& /*record*/) {}
  virtual void OnTextRecordEventA(const EngineTextEventRecordA& /*record*/) {}
  virtual void OnRecordEventC(const EngineEventRecordC& /*record*/) {}
  virtual void OnTextRecordEventB(const EngineTextEventRecordB& /*record*/) {}
  virtual void OnStartLiveStreamingResult(int /*result*/) {}
  virtual void OnMediaExtensionMsgReceived(const char* /*userId*/, unsigned char* /*data*/, unsigned int /*length*/) {}
  virtual void OnIgnoredEventB(int /*a*/, int /*b*/, int /*c*/) {}
  virtual void OnVideoDeviceStateChanged(const OrvoEngineDeviceInfo& /*device*/, OrvoEngineExternalDeviceType /*type*/,
                                         OrvoEngineExternalDeviceState /*state*/) {}
  virtual void OnDownlinkMessageNotify(const OrvoEngineMessage& /*message*/) {}
  virtual void OnUplinkMessageResponse(const OrvoEngineMessageResponse& /*response*/) {}
  virtual void OnResolutionChange(const char* /*userId*/, OrvoEngineVideoTrack /*track*/, int /*width*/,
                                  int /*height*/) {}
  virtual void OnSnapshotComplete(const char* /*userId*/, OrvoEngineVideoTrack /*track*/, void* /*image*/,
                                  int /*width*/, int /*height*/, bool /*success*/) {}
  virtual void OnTextTwoValuesEventC(const char* /*text*/, int /*a*/, int /*b*/) {}
  virtual void OnTextValueEventA(const char* /*text*/, int /*a*/) {}
  virtual void OnChannelRelayStateChanged(int /*state*/, int /*code*/, const char* /*channel*/) {}
  virtual void OnChannelRelayEvent(int /*event*/) {}
  virtual void OnRemoteVideoChanged(const char* /*userId*/, OrvoEngineVideoTrack /*track*/,
                                    OrvoEngineVideoState /*state*/, OrvoEngineVideoReason /*reason*/) {}
};

}  // namespace OrvoRTCSdk
