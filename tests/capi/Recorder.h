/* A host's event table that writes each callback it hears as one line, in the
 * form the C++ listener tests use: OnValueTextEventA(91, "vta\x80"). */
#ifndef LUMO_C_RECORDER_H
#define LUMO_C_RECORDER_H

#include <pthread.h>

#include "capi/lumo_media_c.h"

typedef struct recorder {
  pthread_mutex_t lock;
  char lines[4096];
  size_t used;
  /* Called after each line is written, on the callback's thread (NULL: none). */
  void (*during_call)(struct recorder* self);
  void* context; /* for during_call */
} recorder;

void recorder_init(recorder* self);
void recorder_destroy(recorder* self);
/* The lines heard since the last look (memory of the running case). */
const char* recorder_take(recorder* self);

/* Every callback set, each writing to the recorder given as the user pointer. */
const lumo_event_table* recorder_table(void);

#endif /* LUMO_C_RECORDER_H */
