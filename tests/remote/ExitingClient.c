/* A host that opens lumo_media_remote's instance, prints its broker's process id
 * and exits without releasing anything (BrokerProcessTest). */
#include <stdio.h>

#include "capi/lumo_media_c.h"
#include "remote/testkit/SimControlRemote.h"

int main(void) {
  lumo_media* media = NULL;
  if (lumo_open_instance(&media) != LUMO_OK) {
    return 1;
  }
  printf("%d\n", (int)simc_broker_process_id());
  fflush(stdout);
  return 0;
}
