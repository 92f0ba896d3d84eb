#!/usr/bin/env bash
# ./dev.sh install PREFIX [testkit] [--preset NAME] [--with-32-bit-broker]: a Release install.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

# PREFIX [testkit] [--preset NAME] [--with-32-bit-broker]: builds preset install
# (Release, no tests or demo) or the preset named, and installs the product into
# PREFIX; with testkit, the stand-in engine's component too; with
# --with-32-bit-broker, preset install-linux32 too, installed beside it
# (install_with_32_bit_broker). A Windows install takes the 64-bit client too
# (preset install-win64-client). Every preset builds into build/<name>.
install_release() {
  local prefix="" component="" preset=install mixed=false
  while (($# > 0)); do
    case "$1" in
      testkit) component=testkit ;;
      --with-32-bit-broker) mixed=true ;;
      --preset)
        preset=${2:-}
        (($# > 1)) || break
        shift
        ;;
      *)
        if [[ -n "$prefix" ]]; then
          prefix="" # a second PREFIX, or a misspelt word: refused below
          break
        fi
        prefix=$1
        ;;
    esac
    shift
  done
  if [[ -z "$prefix" || -z "$preset" ]]; then
    echo "dev.sh: usage: ./dev.sh install PREFIX [testkit] [--preset NAME] [--with-32-bit-broker]" >&2
    exit 2
  fi
  if $mixed && [[ "$preset" != install ]]; then
    echo "dev.sh: --with-32-bit-broker installs presets install and install-linux32, not preset $preset" >&2
    exit 2
  fi
  case "$preset" in
    install) ensure_groups library ;;
    win32-msabi*) ensure_i386_architecture && ensure_groups win32 msabi ;;
    win32*) ensure_i386_architecture && ensure_groups win32 ;;
    *) ensure_groups library tests ;;
  esac
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  if $mixed; then
    ensure_groups multilib word-size
    cmake --preset install-linux32
    cmake --build --preset install-linux32
    install_with_32_bit_broker "$prefix" "$component" "build/$preset" build/install-linux32
    return
  fi
  install_build "build/$preset" "$prefix" "$component"
  if [[ "$preset" == win32* ]]; then
    # Both clients: the 64-bit one into bin/x64/, starting the broker in bin/.
    ensure_groups win32 win64
    cmake --preset install-win64-client
    cmake --build --preset install-win64-client
    install_build build/install-win64-client "$prefix" "$component"
  fi
}

# Installs the 64-bit build $3 without its broker, then the 32-bit build $4 into
# prefix $1, each with its test kit when $2 is testkit. The 32-bit build installs
# into the libdir where the 64-bit client looks for the broker when none lies
# beside it (LUMO_INSTALL_32_BIT_LIBDIR, lib32): the 64-bit host's client starts
# the 32-bit broker, which holds the 32-bit lumo_media_c, lumo_media and engine.
install_with_32_bit_broker() {
  local prefix=$1 component=$2 build64=$3 build32=$4 libdir64 libdir32
  libdir64=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build64/CMakeCache.txt")
  libdir32=$(sed -n 's/^LUMO_INSTALL_32_BIT_LIBDIR:STRING=//p' "$build64/CMakeCache.txt")
  if [[ "$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build32/CMakeCache.txt")" != "${libdir32:-?}" ]]; then
    echo "dev.sh: $build32 does not install into $build64's 32-bit libdir '$libdir32'; configure it again" >&2
    exit 1
  fi
  cmake --install "$build64" --prefix "$prefix" --component lumo_media
  if [[ "$component" == testkit ]]; then
    cmake --install "$build64" --prefix "$prefix" --component testkit
  fi
  install_build "$build32" "$prefix" "$component"
  echo "dev.sh: installed the 64-bit client $(file -bL "$prefix/$libdir64/liblumo_media_remote.so" | cut -d, -f1)" \
    "and the 32-bit broker $(file -bL "$prefix/$libdir32/lumo_media_broker" | cut -d, -f1) into $prefix"
}

install_release "$@"
