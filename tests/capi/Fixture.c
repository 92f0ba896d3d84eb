#include "tests/capi/Fixture.h"

#include <stdlib.h>
#include <string.h>

lumo_media* fixture_media(void) {
  static lumo_media* media;
  if (media == NULL) {
    media = lumo_create_instance();
    if (media == NULL) {
      abort();
    }
  }
  return media;
}

/* Leaves the manager without an engine or device managers (a failed start-up
 * gives them back) and the stand-in in its first state. */
static void drop_engine(void) {
  lumo_media* media = fixture_media();
  lumo_set_listener(media, NULL, NULL);
  lumo_uninit(media);
  simc_set_null_create(1);
  lumo_init(media, "logs", -1, 1);
  simc_reset();
  lumo_set_local_view(media, NULL);
  lumo_set_screen_view(media, NULL);
  lumo_set_video_profile(media, 1);
}

void fixture_no_engine(void) { drop_engine(); }

void fixture_engine(void) {
  drop_engine();
  lumo_init(fixture_media(), "logs", -1, 1);
  fixture_calls();
}

const char* fixture_calls(void) {
  const int32_t length = simc_take_trace(NULL, 0);
  char* text = (char*)check_format("%*s", (int)length, "");
  simc_take_trace(text, length + 1);
  return text;
}
