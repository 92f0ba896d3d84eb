#!/usr/bin/env bash
# Builds and runs, against the package installed with its test kit in PREFIX, one
# host of each kind that works from an install. Each runs a short session whose
# join the stand-in engine answers from its engine thread:
#
#   c-host (cc + pkg-config)  tests/package/c-host/CHost.c compiled with the flags of
#                             pkg-config lumo_media_c lumo_media_testkit
#   c-host (CMake)            the same source linking LumoMedia::lumo_media_c and
#                             LumoMedia::lumo_sim_control
#   dlopen-host               a C++ host that loads <libdir>/liblumo_media.so.1 with
#                             dlopen, compiled with pkg-config lumo_media's flags only
#   Python ctypes             capi/python/lumo_session.py --prefix PREFIX
#
#   tests/package/hosts-from-install.sh PREFIX WORK      (WORK: an empty scratch folder)
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
prefix=$1 work=$2
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
libdir=$(pkg-config --variable=libdir lumo_media_c)
testkitdir=$(pkg-config --variable=testkitdir lumo_media_testkit)

# Runs "$@", printed first as a host developer would type it.
run() {
  echo "\$ $*"
  "$@"
}

echo "hosts-from-install: pkg-config lumo_media_c lumo_media_testkit:" \
  "$(pkg-config --cflags --libs lumo_media_c lumo_media_testkit)"
# The package's library folder is no system one, so the host names it as a run path.
# shellcheck disable=SC2046 # pkg-config prints one word per flag
run cc -std=c99 -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags lumo_media_c lumo_media_testkit) \
  tests/package/c-host/CHost.c -o "$work/c-host-pkg-config" \
  $(pkg-config --libs lumo_media_c lumo_media_testkit) -Wl,-rpath,"$libdir"
run "$work/c-host-pkg-config"

cmake -S tests/package/c-host -B "$work/c-host-cmake" -G Ninja -DCMAKE_C_COMPILER=cc \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
cmake --build "$work/c-host-cmake"
run "$work/c-host-cmake/c-host"

# shellcheck disable=SC2046
run g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror $(pkg-config --cflags lumo_media) \
  tests/package/dlopen-host/DlopenHost.cpp -o "$work/dlopen-host" -ldl
run "$work/dlopen-host" "$libdir/liblumo_media.so.1" "$testkitdir/liblumo_sim_control.so"

run /usr/bin/python3 capi/python/lumo_session.py --prefix "$prefix"
echo "hosts-from-install: the C hosts (pkg-config, CMake), the dlopen host and the Python session passed"
