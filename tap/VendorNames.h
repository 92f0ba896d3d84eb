// The vendor library's names that the g++ tap requires: exactly those that
// lumo_media imports from the engine library (tap.vendor_names checks them
// against lumo_media's import table). The first Create resolves them all;
// without one the tap gives no engine. The listener base's default callbacks
// are reached through the vendor's vtable, not by name.
#pragma once

namespace tap {

constexpr const char* kCreate = "_ZN10OrvoRTCSdk10OrvoEngine6CreateEPKc";
constexpr const char* kSetLogLevel = "_ZN10OrvoRTCSdk10OrvoEngine11SetLogLevelENS_18OrvoEngineLogLevelE";
constexpr const char* kSetLogDirPath = "_ZN10OrvoRTCSdk10OrvoEngine13SetLogDirPathEPKc";
constexpr const char* kStringDestroy = "_ZN10OrvoRTCSdk6StringD1Ev";
constexpr const char* kStringText = "_ZNK10OrvoRTCSdk6String5c_strEv";
constexpr const char* kBaseConstruct = "_ZN10OrvoRTCSdk23OrvoEngineEventListenerC2Ev";
constexpr const char* kBaseDestroy = "_ZN10OrvoRTCSdk23OrvoEngineEventListenerD2Ev";

constexpr const char* kRequired[] = {kCreate,     kSetLogLevel,   kSetLogDirPath, kStringDestroy,
                                     kStringText, kBaseConstruct, kBaseDestroy};

}  // namespace tap
