#!/usr/bin/env bash
# Builds lumo-c-host as a Microsoft-ABI program: clang-cl for i686-pc-windows-msvc
# against wine's msvcrt headers and import libraries (Debian's libwine-dev:i386),
# linked by lld-link without any default library.
#
#   capi/host/build-msabi-host.sh OUTPUT.exe GENERATED_DIR
#
# GENERATED_DIR holds the build's generated headers (capi/lumo_media_c_version.h).
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
output="$1"
generated_dir="$2"
wine_include=/usr/include/wine/wine
wine_libraries=/usr/lib/i386-linux-gnu/wine/i386-windows
objects="$(mktemp -d)"
# shellcheck disable=SC2064 # expand now: $objects is local
trap "rm -rf '$objects'" EXIT

# _MSVCR_VER=0: printf and friends from msvcrt.dll itself, not the UCRT's inline
# wrappers; /GS- needs no security cookie from a static runtime.
for unit in LumoCHost EngineControl HostPlatform MsabiEntry; do
  clang-cl-14 --target=i686-pc-windows-msvc /nologo /c /O2 /GS- /W4 /WX /X -D_MSVCR_VER=0 \
    -imsvc "$wine_include/msvcrt" -imsvc "$wine_include/windows" -I"$source_dir" -I"$generated_dir" \
    /Fo"$objects/$unit.obj" -- "$source_dir/capi/host/$unit.c"
done
lld-link-14 /nologo /nodefaultlib /safeseh:no /subsystem:console /entry:mainCRTStartup /out:"$output" \
  "$objects"/*.obj "$wine_libraries/libmsvcrt.a" "$wine_libraries/libkernel32.a"
echo "build-msabi-host.sh: built $output"
