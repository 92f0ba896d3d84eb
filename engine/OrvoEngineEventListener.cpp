// The one member of the listener base that lives outside the engine library: the
// g++ placeholder for the engine's deleting destructor (engine/OrvoEngineEventListener.h).
// Every g++ library that derives from the base or constructs it compiles this
// file, and so keeps the base's g++ vtable and type information of its own.
#include "engine/OrvoEngineEventListener.h"

#if !ORVO_RTC_MSABI
namespace OrvoRTCSdk {

void* OrvoEngineEventListener::DeletingDestructorSlot(unsigned /*flags*/) { return this; }

}  // namespace OrvoRTCSdk
#endif
