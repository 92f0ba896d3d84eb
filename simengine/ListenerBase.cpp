// The engine library's listener base: its constructor, destructor and the
// default body of each of its 69 callbacks, which does nothing but report that it
// ran (simengine/ListenerBase.h). Shared by the stand-in engines; it uses no
// standard library, since the Microsoft-ABI stand-in has none.
#include "simengine/ListenerBase.h"

#include "engine/OrvoEngineEventListener.h"

namespace OrvoRTCSdk {

// Base constructors run before derived ones, so this report comes ahead of anything a derived
// listener's constructor does. The parentheses in the label keep it apart from the callback
// labels, which are bare method names.
OrvoEngineEventListener::OrvoEngineEventListener() { simengine::ListenerBaseRan("OrvoEngineEventListener()"); }

// Runs after the derived destructor's body. By then the object is no longer a derived listener,
// and no override can be reached from here.
OrvoEngineEventListener::~OrvoEngineEventListener() { simengine::ListenerBaseRan("~OrvoEngineEventListener()"); }

// With behaviour on, EnterChannel posts this as (0, channel, 0) to the engine thread; a listener
// that does not override it ends up here. The text is null when the channel was entered with null,
// and it is not read.
void OrvoEngineEventListener::OnJoinChannelResult(int, const char*, int) {
  simengine::ListenerBaseRan("OnJoinChannelResult");
}
// The stats are passed by value, so their type has to be complete here although the body leaves
// the copy unread. ExitChannel's simulated behaviour posts no such event.
void OrvoEngineEventListener::OnLeaveChannelResult(int, OrvoEngineStats) {
  simengine::ListenerBaseRan("OnLeaveChannelResult");
}
// The report carries the callback's name alone; the values are dropped, so calls with different
// values give the same report.
void OrvoEngineEventListener::OnIgnoredEventA(int, int) { simengine::ListenerBaseRan("OnIgnoredEventA"); }
// Shares its parameter types with OnTextValueEventA near the end of the file; the label is what
// tells their reports apart.
void OrvoEngineEventListener::OnTextValueEventB(const char*, int) { simengine::ListenerBaseRan("OnTextValueEventB"); }
// The audio, video, dual-stream and screen-share versions take identical parameters, so a label
// copied from a neighbour would still compile. It has to be kept in step with the method name by
// hand.
void OrvoEngineEventListener::OnAudioPublishStateChanged(OrvoEnginePublishState, OrvoEnginePublishState, int,
                                                         const char*) {
  simengine::ListenerBaseRan("OnAudioPublishStateChanged");
}
void OrvoEngineEventListener::OnVideoPublishStateChanged(OrvoEnginePublishState, OrvoEnginePublishState, int,
                                                         const char*) {
  simengine::ListenerBaseRan("OnVideoPublishStateChanged");
}
void OrvoEngineEventListener::OnDualStreamPublishStateChanged(OrvoEnginePublishState, OrvoEnginePublishState, int,
                                                              const char*) {
  simengine::ListenerBaseRan("OnDualStreamPublishStateChanged");
}
// With behaviour on, ShareSource posts this twice, kNoPublish to kPublishing and then kPublishing
// to kPublished, and ExitChannel posts kPublished to kNoPublish if a share was on. The old state
// comes first, the new one second.
void OrvoEngineEventListener::OnScreenSharePublishStateChanged(OrvoEnginePublishState, OrvoEnginePublishState, int,
                                                               const char*) {
  simengine::ListenerBaseRan("OnScreenSharePublishStateChanged");
}
// A callback of its own, not an overload of the one above: overriding one leaves the other with
// its default body. The info arrives by non-const reference and is left unchanged.
void OrvoEngineEventListener::OnScreenSharePublishStateChangedWithInfo(OrvoEnginePublishState, OrvoEnginePublishState,
                                                                       int, const char*, OrvoEngineScreenShareInfo&) {
  simengine::ListenerBaseRan("OnScreenSharePublishStateChangedWithInfo");
}
void OrvoEngineEventListener::OnTextTwoValuesEventA(const char*, int, int) {
  simengine::ListenerBaseRan("OnTextTwoValuesEventA");
}
void OrvoEngineEventListener::OnAudioSubscribeStateChanged(const char*, OrvoEngineSubscribeState,
                                                           OrvoEngineSubscribeState, int, const char*) {
  simengine::ListenerBaseRan("OnAudioSubscribeStateChanged");
}
void OrvoEngineEventListener::OnVideoSubscribeStateChanged(const char*, OrvoEngineSubscribeState,
                                                           OrvoEngineSubscribeState, int, const char*) {
  simengine::ListenerBaseRan("OnVideoSubscribeStateChanged");
}
void OrvoEngineEventListener::OnScreenShareSubscribeStateChanged(const char*, OrvoEngineSubscribeState,
                                                                 OrvoEngineSubscribeState, int, const char*) {
  simengine::ListenerBaseRan("OnScreenShareSubscribeStateChanged");
}
// The two middle arguments are stream types, not subscribe states as in the three callbacks above.
// A method declared with the wrong enum would not override this one, and this body would run
// instead.
void OrvoEngineEventListener::OnSubscribeStreamTypeChanged(const char*, OrvoEngineVideoStreamType,
                                                           OrvoEngineVideoStreamType, int, const char*) {
  simengine::ListenerBaseRan("OnSubscribeStreamTypeChanged");
}
void OrvoEngineEventListener::OnTextTwoValuesEventB(const char*, int, int) {
  simengine::ListenerBaseRan("OnTextTwoValuesEventB");
}
void OrvoEngineEventListener::OnValueEvent(int) { simengine::ListenerBaseRan("OnValueEvent"); }
// The value comes before the text, the reverse of OnTextValueEventA and OnTextValueEventB. A
// method with the two swapped would not replace this body.
void OrvoEngineEventListener::OnValueTextEventA(int, const char*) { simengine::ListenerBaseRan("OnValueTextEventA"); }
void OrvoEngineEventListener::OnValueTextEventB(int, const char*) { simengine::ListenerBaseRan("OnValueTextEventB"); }
// The signal events have no arguments, so the report holds everything the call says: which one
// ran.
void OrvoEngineEventListener::OnSignalEventA() { simengine::ListenerBaseRan("OnSignalEventA"); }
void OrvoEngineEventListener::OnSignalEventB() { simengine::ListenerBaseRan("OnSignalEventB"); }
void OrvoEngineEventListener::OnTextFourValuesEvent(const char*, int, int, int, int) {
  simengine::ListenerBaseRan("OnTextFourValuesEvent");
}
void OrvoEngineEventListener::OnThreeValuesEvent(int, int, int) { simengine::ListenerBaseRan("OnThreeValuesEvent"); }
void OrvoEngineEventListener::OnFirstAudioPacketSend(int) { simengine::ListenerBaseRan("OnFirstAudioPacketSend"); }
void OrvoEngineEventListener::OnFirstAudioPacketReceived(const char*, int) {
  simengine::ListenerBaseRan("OnFirstAudioPacketReceived");
}
void OrvoEngineEventListener::OnFirstRemoteAudioDecoded(const char*, int) {
  simengine::ListenerBaseRan("OnFirstRemoteAudioDecoded");
}
void OrvoEngineEventListener::OnFirstVideoPacketSend(OrvoEngineVideoTrack, int) {
  simengine::ListenerBaseRan("OnFirstVideoPacketSend");
}
void OrvoEngineEventListener::OnFirstVideoPacketReceived(const char*, OrvoEngineVideoTrack, int) {
  simengine::ListenerBaseRan("OnFirstVideoPacketReceived");
}
void OrvoEngineEventListener::OnFirstVideoFrameReceived(const char*, OrvoEngineVideoTrack, int) {
  simengine::ListenerBaseRan("OnFirstVideoFrameReceived");
}
void OrvoEngineEventListener::OnSignalEventC() { simengine::ListenerBaseRan("OnSignalEventC"); }
void OrvoEngineEventListener::OnSignalEventD() { simengine::ListenerBaseRan("OnSignalEventD"); }
void OrvoEngineEventListener::OnSignalEventE() { simengine::ListenerBaseRan("OnSignalEventE"); }
void OrvoEngineEventListener::OnTwoValuesEvent(int, int) { simengine::ListenerBaseRan("OnTwoValuesEvent"); }
// With behaviour on, EnterChannel posts this with kRemoteUserId and 0 after the join result, so a
// listener gets it later than OnJoinChannelResult and on the same thread.
void OrvoEngineEventListener::OnUserValueEventA(const char*, int) { simengine::ListenerBaseRan("OnUserValueEventA"); }
void OrvoEngineEventListener::OnUserValueEventB(const char*, int) { simengine::ListenerBaseRan("OnUserValueEventB"); }
void OrvoEngineEventListener::OnUserVideoEnabled(const char*, bool) {
  simengine::ListenerBaseRan("OnUserVideoEnabled");
}
// Begin and end are separate callbacks with no state kept between them; an end without a begin is
// reported just the same.
void OrvoEngineEventListener::OnUserAudioInterruptedBegin(const char*) {
  simengine::ListenerBaseRan("OnUserAudioInterruptedBegin");
}
void OrvoEngineEventListener::OnUserAudioInterruptedEnded(const char*) {
  simengine::ListenerBaseRan("OnUserAudioInterruptedEnded");
}
void OrvoEngineEventListener::OnRemoteAudioAccompanyStarted(const char*) {
  simengine::ListenerBaseRan("OnRemoteAudioAccompanyStarted");
}
void OrvoEngineEventListener::OnRemoteAudioAccompanyFinished(const char*) {
  simengine::ListenerBaseRan("OnRemoteAudioAccompanyFinished");
}
void OrvoEngineEventListener::OnUserWillResignActive(const char*) {
  simengine::ListenerBaseRan("OnUserWillResignActive");
}
void OrvoEngineEventListener::OnUserWillBecomeActive(const char*) {
  simengine::ListenerBaseRan("OnUserWillBecomeActive");
}
// Both roles have the same type, so the compiler would not notice them swapped. Nothing here
// compares them, and a call with two equal roles is reported too.
void OrvoEngineEventListener::OnUpdateRoleNotify(OrvoEngineClientRole, OrvoEngineClientRole) {
  simengine::ListenerBaseRan("OnUpdateRoleNotify");
}
// The entry pointer is neither followed nor checked, so a null or empty array gives the same
// report as a filled one.
void OrvoEngineEventListener::OnEntryListEvent(const EngineEventEntry*, int, int) {
  simengine::ListenerBaseRan("OnEntryListEvent");
}
void OrvoEngineEventListener::OnTextEvent(const char*) { simengine::ListenerBaseRan("OnTextEvent"); }
void OrvoEngineEventListener::OnAudioPlayingStateChanged(OrvoEngineAudioPlayingType, OrvoEngineAudioPlayingErrorCode) {
  simengine::ListenerBaseRan("OnAudioPlayingStateChanged");
}
void OrvoEngineEventListener::OnAudioEffectFinished(int) { simengine::ListenerBaseRan("OnAudioEffectFinished"); }
void OrvoEngineEventListener::OnLastmileDetectResultWithQuality(OrvoEngineNetworkQuality) {
  simengine::ListenerBaseRan("OnLastmileDetectResultWithQuality");
}
void OrvoEngineEventListener::OnAudioDeviceRecordLevel(int) { simengine::ListenerBaseRan("OnAudioDeviceRecordLevel"); }
void OrvoEngineEventListener::OnAudioDevicePlayoutLevel(int) {
  simengine::ListenerBaseRan("OnAudioDevicePlayoutLevel");
}
void OrvoEngineEventListener::OnAudioDevicePlayoutEnd() { simengine::ListenerBaseRan("OnAudioDevicePlayoutEnd"); }
void OrvoEngineEventListener::OnMediaRecordEvent(int, const char*) { simengine::ListenerBaseRan("OnMediaRecordEvent"); }
// The record events pass references, and these bodies keep none of them, so the caller's record
// need only live until the call returns.
void OrvoEngineEventListener::OnRecordEventA(const EngineEventRecordA&) {
  simengine::ListenerBaseRan("OnRecordEventA");
}
void OrvoEngineEventListener::OnRecordEventB(const EngineEventRecordB&) {
  simengine::ListenerBaseRan("OnRecordEventB");
}
void OrvoEngineEventListener::OnTextRecordEventA(const EngineTextEventRecordA&) {
  simengine::ListenerBaseRan("OnTextRecordEventA");
}
void OrvoEngineEventListener::OnRecordEventC(const EngineEventRecordC&) {
  simengine::ListenerBaseRan("OnRecordEventC");
}
void OrvoEngineEventListener::OnTextRecordEventB(const EngineTextEventRecordB&) {
  simengine::ListenerBaseRan("OnTextRecordEventB");
}
void OrvoEngineEventListener::OnStartLiveStreamingResult(int) {
  simengine::ListenerBaseRan("OnStartLiveStreamingResult");
}
// The byte pointer is non-const, yet the buffer is neither read nor written, and the length is not
// looked at. A null pointer with length 0 is accepted.
void OrvoEngineEventListener::OnMediaExtensionMsgReceived(const char*, unsigned char*, unsigned int) {
  simengine::ListenerBaseRan("OnMediaExtensionMsgReceived");
}
void OrvoEngineEventListener::OnIgnoredEventB(int, int, int) { simengine::ListenerBaseRan("OnIgnoredEventB"); }
void OrvoEngineEventListener::OnVideoDeviceStateChanged(const OrvoEngineDeviceInfo&, OrvoEngineExternalDeviceType,
                                                        OrvoEngineExternalDeviceState) {
  simengine::ListenerBaseRan("OnVideoDeviceStateChanged");
}
void OrvoEngineEventListener::OnDownlinkMessageNotify(const OrvoEngineMessage&) {
  simengine::ListenerBaseRan("OnDownlinkMessageNotify");
}
void OrvoEngineEventListener::OnUplinkMessageResponse(const OrvoEngineMessageResponse&) {
  simengine::ListenerBaseRan("OnUplinkMessageResponse");
}
void OrvoEngineEventListener::OnResolutionChange(const char*, OrvoEngineVideoTrack, int, int) {
  simengine::ListenerBaseRan("OnResolutionChange");
}
// The void pointer is not read, kept or freed here, so whatever it points to stays the caller's to
// manage.
void OrvoEngineEventListener::OnSnapshotComplete(const char*, OrvoEngineVideoTrack, void*, int, int, bool) {
  simengine::ListenerBaseRan("OnSnapshotComplete");
}
void OrvoEngineEventListener::OnTextTwoValuesEventC(const char*, int, int) {
  simengine::ListenerBaseRan("OnTextTwoValuesEventC");
}
void OrvoEngineEventListener::OnTextValueEventA(const char*, int) { simengine::ListenerBaseRan("OnTextValueEventA"); }
void OrvoEngineEventListener::OnChannelRelayStateChanged(int, int, const char*) {
  simengine::ListenerBaseRan("OnChannelRelayStateChanged");
}
void OrvoEngineEventListener::OnChannelRelayEvent(int) { simengine::ListenerBaseRan("OnChannelRelayEvent"); }
// State and reason are not checked against each other; whatever the pairing, the report is the
// same.
void OrvoEngineEventListener::OnRemoteVideoChanged(const char*, OrvoEngineVideoTrack, OrvoEngineVideoState,
                                                   OrvoEngineVideoReason) {
  simengine::ListenerBaseRan("OnRemoteVideoChanged");
}

}  // namespace OrvoRTCSdk
