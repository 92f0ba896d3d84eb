#!/usr/bin/env bash
# ./dev.sh test-broker | test-broker-wine: the C interface through the broker,
# "linux": a 64-bit client and the 32-bit broker; "wine": the same under wine.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

# ---- test-broker: a 64-bit client with the 32-bit broker ----

MIXED_BROKER_DIR=$DEV_BUILD_DIR/remote-with-linux32-broker
LINUX32_BUILD_DIR=build/linux32

# The dev build's client libraries beside the linux32 build's broker and the
# 32-bit libraries it runs on; the dev build's remote tests load them from there.
test_broker_64_32() {
  cmake --preset linux32
  cmake --build --preset linux32 --target lumo_media_broker lumo_broker_sim_control
  configure_dev
  cmake --build --preset dev
  rm -rf "$MIXED_BROKER_DIR"
  mkdir -p "$MIXED_BROKER_DIR"
  cp -a "$DEV_BUILD_DIR"/remote/liblumo_media_remote.so* "$DEV_BUILD_DIR"/remote/liblumo_sim_control_remote.so* \
    "$LINUX32_BUILD_DIR"/remote/lumo_media_broker "$LINUX32_BUILD_DIR"/capi/liblumo_media_c.so* \
    "$LINUX32_BUILD_DIR"/liblumo_media.so* "$LINUX32_BUILD_DIR"/libOrvoRTCSdk.so \
    "$LINUX32_BUILD_DIR"/remote/liblumo_sim_control.so "$MIXED_BROKER_DIR"/
  # With it, remote.MixedBrokerWordSizes checks the 64-bit client and the 32-bit broker there.
  LD_LIBRARY_PATH="$PWD/$MIXED_BROKER_DIR" LUMO_EXPECT_BROKER_BITS=32 \
    ctest --preset dev --parallel "$JOBS" -R '^remote\.'
}

# ---- test-broker-wine: 64-bit and 32-bit Windows hosts with the 32-bit broker ----

WIN64_CLIENT_BIN_DIR=build/win64-client/bin # where preset win64-client puts the client and its hosts
# The win64-client tests of what test_broker_wine assembles, run once it has.
WIN64_ASSEMBLED_TESTS='BrokerWordSizes$|InstalledClient|MsabiBrokerSession$'
WINE64_PREFIX=${LUMO_WINE64_PREFIX:-$HOME/.wine-lumo-win64}

# The win32 build's broker, with lumo_media, the stand-in, its control and the
# mingw runtime DLLs they import, beside the win64-client build's client, whose
# tests then run as 64-bit hosts; then the win32 build's own remote tests as
# 32-bit hosts; all in one 64-bit prefix.
test_broker_wine() {
  cmake --preset win32
  cmake --build --preset win32
  cmake --preset win64-client
  cmake --build --preset win64-client
  local runtime
  cp -a "$WIN32_BUILD_DIR"/bin/{lumo_media_broker.exe,lumo_media_c.dll,lumo_media.dll,OrvoRTCSdk.dll,lumo_sim_control.dll} \
    "$WIN64_CLIENT_BIN_DIR"/
  for runtime in libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
    cp -a "$(i686-w64-mingw32-g++-posix -print-file-name="$runtime")" "$WIN64_CLIENT_BIN_DIR"/
  done
  export WINEPREFIX=$WINE64_PREFIX WINEARCH=win64
  start_wine
  if ! grep -qx '#arch=win64' "$WINEPREFIX/system.reg"; then
    echo "dev.sh: test-broker-wine: $WINEPREFIX is not a 64-bit prefix; remove it or set LUMO_WINE64_PREFIX" >&2
    exit 1
  fi
  # A 64-bit client and a 32-bit broker.
  ctest --preset win64-client --verbose -R '^remote\.BrokerWordSizes$'
  # One suite at a time: every message through a pipe and every wake-up of a
  # thread passes the prefix's one wineserver, so suites run side by side only
  # slow each other down (each of the two stress suites takes 1.5 to 2 minutes alone).
  ctest --preset win64-client -E "^remote\.(CHostSession$|BrokerLossTest\.|$WIN64_ASSEMBLED_TESTS)"
  # Verbose: the 64-bit host's session and its broker killed are the proof.
  ctest --preset win64-client --verbose -R '^remote\.(CHostSession$|BrokerLossTest\.)'
  # The 32-bit hosts: every suite but the two stress suites, which the 64-bit
  # hosts ran through the same broker.
  "${WIN32_RUNNER[@]:0:4}" ctest --test-dir "$WIN32_BUILD_DIR" --output-on-failure --timeout 300 \
    -R '^remote\.' -E '^remote\.(Events|ListenerRule)$'
  check_windows_brokered_install
  msabi_broker_session
}

# The Windows install of both builds into one prefix: the 32-bit broker and client
# beside lumo_media.dll in bin/, the 64-bit client in bin/x64/. With the stand-in
# and its control put beside lumo_media.dll, where a host ships the vendor's
# engine, the C host's session runs as a 64-bit host in a folder of its own
# through bin/x64/'s client, which starts bin/lumo_media_broker.exe; without that
# broker the session fails (remote.InstalledClientKinds and
# remote.InstalledClientSession). Runs in test_broker_wine's prefix.
check_windows_brokered_install() {
  local prefix=build/win64-client/brokered-install
  rm -rf "$prefix"
  install_build "$WIN32_BUILD_DIR" "$prefix" testkit >/dev/null
  install_build build/win64-client "$prefix" testkit >/dev/null
  echo "dev.sh: test-broker-wine: the Windows install with both clients:" && (cd "$prefix" && find bin -type f | sort)
  cp "$prefix"/lib/lumo_media/testkit/{OrvoRTCSdk.dll,lumo_sim_control.dll} "$prefix/bin/"
  mkdir "$prefix/host" && cp "$WIN64_CLIENT_BIN_DIR/remote_c_host.exe" "$prefix/host/"
  ctest --preset win64-client --verbose -R '^remote\.InstalledClient(Kinds|Session)$'
}

MSABI_BROKER_DIR=build/win64-client/msabi-broker # the 64-bit host beside a broker on the Microsoft-ABI stand-in

# The C host's session as a 64-bit host through the client, with the 32-bit broker
# holding the shipped lumo_media.dll bound to the Microsoft-ABI stand-in (preset
# win32-msabi) and the test kit control that passes the host's three engine
# calls on to that stand-in. Runs in test_broker_wine's prefix.
msabi_broker_session() {
  cmake --preset win32-msabi
  cmake --build --preset win32-msabi --target lumo_media lumo_media_c lumo_msabi_engine lumo_msabi_broker_control
  local msabi=build/win32-msabi runtime
  rm -rf "$MSABI_BROKER_DIR"
  mkdir -p "$MSABI_BROKER_DIR"
  cp -a "$WIN64_CLIENT_BIN_DIR"/{lumo_media_remote.dll,lumo_sim_control_remote.dll,remote_c_host.exe} \
    "$WIN32_BUILD_DIR"/bin/lumo_media_broker.exe "$msabi"/bin/{lumo_media.dll,lumo_media_c.dll,OrvoRTCSdk.dll} \
    "$msabi"/broker-control/lumo_sim_control.dll "$MSABI_BROKER_DIR"/
  for runtime in libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
    cp -a "$(i686-w64-mingw32-g++-posix -print-file-name="$runtime")" "$MSABI_BROKER_DIR"/
  done
  ctest --preset win64-client --verbose -R '^remote\.MsabiBrokerSession$'
}

case "${1:-}" in
  linux) test_broker_64_32 ;;
  wine) test_broker_wine ;;
  *)
    echo "tools/test-broker.sh: linux or wine, not '${1:-}'" >&2
    exit 2
    ;;
esac
