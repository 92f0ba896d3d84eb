/*
 * Resolves the three engine control functions by name from a library opened at run time, reporting
 * the first failure on stderr and returning 1.
 */
#include "capi/host/EngineControl.h"

#include <stdio.h>

#include "capi/host/HostPlatform.h"

const engine_control_names kDefaultEngineControl = {
#if defined(_WIN32)
    "lumo_sim_control.dll",
#else
    "liblumo_sim_control.so",
#endif
    {"simc_set_behaviour", "simc_stop_engine_threads", "simc_take_trace"}};

int engine_control_load(const engine_control_names* names, engine_control* control) {
  void (*found[3])(void);
  int i;
  void* library = host_open_library(names->library);
  if (library == NULL) {
    fprintf(stderr, "cannot load the engine control library %s\n", names->library);
    return 1;
  }
  for (i = 0; i < 3; ++i) {
    found[i] = host_find_function(library, names->functions[i]);
    if (found[i] == NULL) {
      fprintf(stderr, "%s has no function %s\n", names->library, names->functions[i]);
      return 1;
    }
  }
  /* The casts go by position, so the names must come in the order of the struct's members. Nothing
     is stored until all three are found, so a failed load leaves the caller's struct unchanged. */
  control->set_behaviour = (void(ENGINE_CONTROL_CALL*)(int32_t))found[0];
  control->stop_engine_threads = (void(ENGINE_CONTROL_CALL*)(void))found[1];
  control->take_trace = (int32_t(ENGINE_CONTROL_CALL*)(char*, int32_t))found[2];
  return 0;
}
