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
#   c-host (CMake, brokered)  the same C source linking LumoMedia::lumo_media_remote and
#                             LumoMedia::lumo_sim_control_remote: the client starts the
#                             installed broker, which holds lumo_media and the stand-in
#   Python ctypes, brokered   lumo_session.py with the installed client and its control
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

# Brokered: the host process holds the client only; lumo_media and the engine run
# in the broker that the client starts from its own folder.
cmake -S tests/package/c-host -B "$work/c-host-brokered" -G Ninja -DCMAKE_C_COMPILER=cc -DBROKERED=ON \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
cmake --build "$work/c-host-brokered"
echo "hosts-from-install: the brokered host's NEEDED entries:"
readelf -d "$work/c-host-brokered/c-host" | grep NEEDED
if readelf -d "$work/c-host-brokered/c-host" | grep NEEDED | grep -Eq 'liblumo_media(_c)?\.so|OrvoRTCSdk'; then
  echo "hosts-from-install: the brokered host links lumo_media or the engine itself" >&2
  exit 1
fi
run "$work/c-host-brokered/c-host"
# The broker it ran is the installed one: without it the session fails.
mv "$libdir/lumo_media_broker" "$work/broker-aside"
if "$work/c-host-brokered/c-host" >"$work/without-broker.out" 2>&1; then
  echo "hosts-from-install: the brokered host passed without the installed broker" >&2
  exit 1
fi
mv "$work/broker-aside" "$libdir/lumo_media_broker"
echo "hosts-from-install: without the installed broker the brokered host fails: $(tail -n 1 "$work/without-broker.out")"
run /usr/bin/python3 capi/python/lumo_session.py "$libdir/liblumo_media_remote.so" \
  "$testkitdir/liblumo_sim_control_remote.so"
echo "hosts-from-install: the C hosts (pkg-config, CMake, brokered), the dlopen host and the Python sessions" \
  "(in process, brokered) passed"
