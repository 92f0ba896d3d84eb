// The status texts and the calling thread's detail (capi/ErrorDetail.h), the
// same in process and through the broker.
#include "capi/ErrorDetail.h"
#include "capi/lumo_media_c.h"

extern "C" {

// Returns string literals, so the pointer stays valid for as long as the library is loaded, and
// the host must not free it. The text depends on the status alone; what went wrong in one
// particular call is in lumo_last_error_detail.
const char* lumo_status_text(lumo_status status) {
  switch (status) {
    case LUMO_OK:
      return "LUMO_OK: success";
    case LUMO_ERROR_NULL_ARGUMENT:
      return "LUMO_ERROR_NULL_ARGUMENT: a required pointer is NULL; pass the handle, record, buffer or out-pointer "
             "that lumo_last_error_detail names";
    // For a text length, -1 is accepted and -2 refused; for a capacity, 0 is accepted and -1
    // refused.
    case LUMO_ERROR_LENGTH:
      return "LUMO_ERROR_LENGTH: a text length below -1 or a buffer capacity below 0; pass -1 for a NUL-terminated "
             "text, else the size in bytes";
    // Only a size that is too small fails. CopyRecord accepts a record larger than this library
    // knows and copies just the bytes it knows.
    case LUMO_ERROR_RECORD_SIZE:
      return "LUMO_ERROR_RECORD_SIZE: a record's size is below its first version's; set its .size = sizeof the record "
             "(lumo_last_error_detail names it)";
    case LUMO_ERROR_NO_MEMORY:
      return "LUMO_ERROR_NO_MEMORY: memory ran out inside the library";
    case LUMO_ERROR_INTERNAL:
      return "LUMO_ERROR_INTERNAL: a failure inside the library; lumo_last_error_detail gives its cause";
    case LUMO_ERROR_INVALID_ARGUMENT:
      return "LUMO_ERROR_INVALID_ARGUMENT: a value outside its range; lumo_last_error_detail names the value and its "
             "range";
    // Also the answer when a table is registered but asked for delivery on the engine threads,
    // since the queue then has no target.
    case LUMO_ERROR_NOT_QUEUED:
      return "LUMO_ERROR_NOT_QUEUED: no listener with queued delivery is registered; register a table with .delivery = "
             "LUMO_DELIVERY_QUEUED";
    case LUMO_ERROR_NESTED_DISPATCH:
      return "LUMO_ERROR_NESTED_DISPATCH: dispatch from inside a callback it delivers; dispatch again once the "
             "callback returned";
    case LUMO_ERROR_ENGINE_THREAD:
      return "LUMO_ERROR_ENGINE_THREAD: dispatch from inside a callback on an engine thread; dispatch from the host's "
             "own thread";
    case LUMO_ERROR_BUSY:
      return "LUMO_ERROR_BUSY: another thread is dispatching; dispatch from one thread at a time";
    case LUMO_ERROR_ENGINE_LOST:
      return "LUMO_ERROR_ENGINE_LOST: the broker process holding the engine is gone";
    case LUMO_ERROR_BROKER_START:
      return "LUMO_ERROR_BROKER_START: the broker process could not be started or did not answer";
    case LUMO_ERROR_PROTOCOL:
      return "LUMO_ERROR_PROTOCOL: the broker speaks another protocol version or broke the protocol";
    case LUMO_ERROR_NO_ENGINE:
      return "LUMO_ERROR_NO_ENGINE: the engine library could not create an engine; check the engine library that "
             "lumo_last_error_detail names, then call lumo_init again";
    // The one start-up failure after which the engine is running.
    case LUMO_ERROR_LOG_FOLDER:
      return "LUMO_ERROR_LOG_FOLDER: the engine refused the log folder and runs without it; pass a folder that exists "
             "and that the process may write";
    case LUMO_ERROR_ENGINE_HUNG:
      return "LUMO_ERROR_ENGINE_HUNG: the broker missed the call's deadline and was ended";
    case LUMO_ERROR_TOO_LARGE:
      return "LUMO_ERROR_TOO_LARGE: a text or list larger than the broker's channel carries";
    // Catches numbers that are no known status, so the host gets printable text and never NULL.
    default:
      return "unknown lumo_status";
  }
}

// Never NULL. The text belongs to the calling thread and may change with its next failing call, so
// a host that wants to keep it copies it first.
const char* lumo_last_error_detail(void) { return tessaro::lumo::capi::ErrorDetail(); }

}  // extern "C"
