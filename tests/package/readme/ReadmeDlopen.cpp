// The run-time look-up fragment of the README's section "A first host", compiled
// and linked as written inside a function. tests/package/readme-snippets.sh writes
// the fragment to readme_dlopen.inc beside a copy of this file and builds it with
// pkg-config lumo_media's flags. It is not run: the fragment names the library by a
// path of the reader's install.
#include <dlfcn.h>

#include "entry/LumoMedia.h"

int main() {
#include "readme_dlopen.inc"
  return library != nullptr && create != nullptr && release != nullptr ? 0 : 1;
}
