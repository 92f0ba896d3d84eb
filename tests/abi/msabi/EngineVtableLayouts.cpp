// Compiled, never linked, by clang-cl for the Microsoft C++ ABI the engine library
// is built with (cmake/CheckEngineVtables.cmake). One virtual call through each
// engine class makes the compiler lay out that class's vftable exactly as a caller
// of the engine sees it; -fdump-vtable-layouts prints every layout.
#include "engine/OrvoEngine.h"
#include "engine/OrvoEngineEventListener.h"

#if !ORVO_RTC_MSABI
#error "only for a compiler of the Microsoft C++ ABI"
#endif

namespace lumo_vtable_layouts {

void CallEachEngineClass(OrvoRTCSdk::OrvoEngine& engine, OrvoRTCSdk::IOrvoEngineAudioDeviceManager& audio,
                         OrvoRTCSdk::IOrvoEngineVideoDeviceManager& video, OrvoRTCSdk::DeviceList& devices,
                         OrvoRTCSdk::ScreenSourceList& sources, OrvoRTCSdk::OrvoEngineEventListener& listener) {
  engine.ExitChannel();
  audio.Release();
  video.Release();
  devices.Release();
  sources.Release();
  listener.OnSignalEventA();
}

}  // namespace lumo_vtable_layouts
