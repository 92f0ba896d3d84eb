#!/usr/bin/env bash
# The one entry point for working on lumo_media. Each verb first installs the
# Debian packages it needs that are missing, then drives the CMake presets.
#
#   ./dev.sh demo          build (preset dev) and run the demo host lumo-demo
#   ./dev.sh test          configure, build and run every test (preset dev)
#   ./dev.sh test-linux32  the whole suite built with g++ -m32 (preset linux32)
#   ./dev.sh test-win32    the whole suite as 32-bit Windows binaries under wine, then the demo
#   ./dev.sh abi-check     fail if the host-facing ABI differs from abi/liblumo_media.abi
#   ./dev.sh abi-baseline  rewrite abi/liblumo_media.abi after a deliberate ABI change
#   ./dev.sh format        clang-format -i every tracked .h and .cpp file
#   ./dev.sh format-check  fail if clang-format would change any tracked file
#   ./dev.sh setup         install everything the verbs above need
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev)
FORMAT_PACKAGES=(clang-format)
LINUX32_PACKAGES=(g++-multilib googletest)
WIN32_PACKAGES=(g++-mingw-w64-i686-posix wine wine32 googletest)
ABI_PACKAGES=(abigail-tools)
ABI_BASELINE=abi/liblumo_media.abi
DEV_BUILD_DIR=build/dev # binaryDir of the dev preset
APT_ATTEMPTS=3
APT_PAUSE_SECONDS=15

usage() {
  sed -n '2,/^set -e/ s/^# \{0,1\}//p' "$0"
}

# The packages among "$@" that are not installed.
missing_packages() {
  local package
  for package in "$@"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]]; then
      echo "$package"
    fi
  done
}

# apt-get "$@", tried up to APT_ATTEMPTS times with a pause between.
apt_get() {
  local attempt
  for ((attempt = 1; attempt <= APT_ATTEMPTS; attempt++)); do
    if DEBIAN_FRONTEND=noninteractive apt-get "$@"; then
      return 0
    fi
    if ((attempt < APT_ATTEMPTS)); then
      echo "dev.sh: apt-get $* failed (attempt $attempt of $APT_ATTEMPTS); retrying in ${APT_PAUSE_SECONDS}s" >&2
      sleep "$APT_PAUSE_SECONDS"
    fi
  done
  echo "dev.sh: apt-get $* failed $APT_ATTEMPTS times" >&2
  return 1
}

# Installs the packages among "$@" that are missing: as root with apt-get (the
# package lists updated once per run); otherwise prints the command and stops.
APT_UPDATED=false
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
  ((${#missing[@]} == 0)) && return 0
  if ((EUID != 0)); then
    echo "dev.sh: missing Debian packages: ${missing[*]}. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "dev.sh: installing ${missing[*]}"
  if [[ "$APT_UPDATED" == false ]]; then
    apt_get update
    APT_UPDATED=true
  fi
  apt_get install -y --no-install-recommends "${missing[@]}"
}

# wine32 comes from Debian's i386 architecture, which a fresh machine lacks.
ensure_i386_architecture() {
  if dpkg --print-foreign-architectures | grep -qx i386; then
    return 0
  fi
  if ((EUID != 0)); then
    echo "dev.sh: the i386 architecture is needed for wine32. Add it with:" >&2
    echo "  sudo dpkg --add-architecture i386" >&2
    exit 1
  fi
  dpkg --add-architecture i386
  APT_UPDATED=false
}

# Configures, builds and runs every test of a preset.
test_preset() {
  cmake --preset "$1"
  cmake --build --preset "$1"
  ctest --preset "$1" --parallel "$(nproc)"
}

# The ABI of the host-facing types as the dev build's liblumo_media.so has it.
write_abi() {
  ensure_packages "${ABI_PACKAGES[@]}"
  configure_dev
  cmake --build --preset dev --target lumo_media
  abidw --no-corpus-path --no-show-locs --out-file "$1" "$DEV_BUILD_DIR/liblumo_media.so"
}

configure_dev() {
  ensure_packages "${BUILD_PACKAGES[@]}"
  cmake --preset dev
}

# The tracked C++ sources and headers, NUL-separated.
tracked_sources() {
  # safe.directory: a clone owned by another user (as in CI) is still listed.
  git -c safe.directory="$PWD" ls-files -z -- '*.h' '*.cpp'
}

run_clang_format() {
  ensure_packages "${FORMAT_PACKAGES[@]}"
  local files
  mapfile -d '' -t files < <(tracked_sources)
  ((${#files[@]} == 0)) && return 0
  clang-format "$@" "${files[@]}"
}

case "${1:-}" in
  demo)
    configure_dev
    cmake --build --preset dev --target lumo-demo
    "$DEV_BUILD_DIR/lumo-demo"
    ;;
  test)
    configure_dev
    cmake --build --preset dev
    ctest --preset dev --parallel "$(nproc)"
    ;;
  test-linux32)
    ensure_packages "${LINUX32_PACKAGES[@]}"
    test_preset linux32
    ;;
  test-win32)
    ensure_i386_architecture
    ensure_packages "${WIN32_PACKAGES[@]}"
    test_preset win32
    # The demo host on the production target, under wine.
    WINEPATH="/usr/lib/gcc/i686-w64-mingw32/12-posix;/usr/i686-w64-mingw32/lib" WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml=" wine build/win32/bin/lumo-demo.exe
    ;;
  abi-check)
    current=$(mktemp)
    write_abi "$current"
    # Any difference fails: abidiff exits 4 for an incompatible change, 8 and up
    # for others; --harmless also reports changed parameter types.
    if ! abidiff --harmless "$ABI_BASELINE" "$current"; then
      echo "dev.sh: the host-facing ABI changed; if deliberate, run ./dev.sh abi-baseline and commit $ABI_BASELINE" >&2
      exit 1
    fi
    echo "dev.sh: the host-facing ABI matches $ABI_BASELINE"
    ;;
  abi-baseline)
    mkdir -p "$(dirname "$ABI_BASELINE")"
    write_abi "$ABI_BASELINE"
    echo "dev.sh: wrote $ABI_BASELINE"
    ;;
  format)
    run_clang_format -i
    ;;
  format-check)
    run_clang_format --dry-run --Werror
    echo "dev.sh: every tracked .h and .cpp file is formatted"
    ;;
  setup)
    ensure_packages "${BUILD_PACKAGES[@]}" "${FORMAT_PACKAGES[@]}"
    ;;
  -h | --help | help)
    usage
    ;;
  *)
    echo "dev.sh: unknown verb '${1:-}'" >&2
    usage >&2
    exit 2
    ;;
esac
