// The vendor DLL's names that the Microsoft-ABI tap requires: exactly those
// that lumo_media.dll imports from the engine DLL, under their Microsoft names
// (tap.msabi_vendor_names checks them against lumo_media.dll's import table).
// The first Create resolves them all; without one the tap gives no engine. The
// listener base's default callbacks are reached through the vendor's vftable.
#pragma once

namespace tap::msabi {

constexpr const char* kCreate = "?Create@OrvoEngine@OrvoRTCSdk@@SAPAV12@PBD@Z";
constexpr const char* kSetLogLevel = "?SetLogLevel@OrvoEngine@OrvoRTCSdk@@SAXW4OrvoEngineLogLevel@2@@Z";
constexpr const char* kSetLogDirPath = "?SetLogDirPath@OrvoEngine@OrvoRTCSdk@@SAHPBD@Z";
constexpr const char* kStringDestroy = "??1String@OrvoRTCSdk@@QAE@XZ";
constexpr const char* kStringText = "?c_str@String@OrvoRTCSdk@@QBEPBDXZ";
constexpr const char* kBaseConstruct = "??0OrvoEngineEventListener@OrvoRTCSdk@@QAE@XZ";
constexpr const char* kBaseDestroy = "??1OrvoEngineEventListener@OrvoRTCSdk@@UAE@XZ";

constexpr const char* kRequired[] = {kCreate,     kSetLogLevel,   kSetLogDirPath, kStringDestroy,
                                     kStringText, kBaseConstruct, kBaseDestroy};

}  // namespace tap::msabi
