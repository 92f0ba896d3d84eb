/* The process entry of lumo-c-host when it is built with clang-cl against wine's
 * msvcrt without Microsoft's static runtime (which brings mainCRTStartup): take
 * the arguments from msvcrt and run main. */
#include <stdlib.h>

int main(int argc, char** argv);

typedef struct {
  int newmode;
} msvcrt_startup_info;
int __cdecl __getmainargs(int* argc, char*** argv, char*** env, int expand_wildcards, msvcrt_startup_info* info);

int __cdecl mainCRTStartup(void) {
  int argc = 0;
  char** argv = NULL;
  char** env = NULL;
  msvcrt_startup_info info = {0};
  __getmainargs(&argc, &argv, &env, 0, &info);
  exit(main(argc, argv));
}
