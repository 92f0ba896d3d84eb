# Sourced by dev.sh and the scripts of tools/, in the repository's root: the
# Debian packages of .ci/packages.txt installed when missing, wine's prefix and
# server, and the build steps they share.
# shellcheck shell=bash
# Its variables serve the scripts that source it:
# shellcheck disable=SC2034

PACKAGE_LIST=.ci/packages.txt # the Debian packages by group
DEV_BUILD_DIR=build/dev # binaryDir of the dev preset
WIN32_BUILD_DIR=build/win32 # binaryDir of the win32 preset
APT_ATTEMPTS=3
APT_PAUSE_SECONDS=15
JOBS=${JOBS:-$(nproc)}
# cmake --build honours it with every generator.
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS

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

# The names of PACKAGE_LIST's groups, one a line.
package_groups() {
  sed -n 's/^\([a-z0-9-]*\):.*/\1/p' "$PACKAGE_LIST"
}

# Installs the missing packages of the groups "$@" of PACKAGE_LIST.
ensure_groups() {
  local group line list packages=()
  for group in "$@"; do
    line=$(sed -n "s/^$group:[[:space:]]*//p" "$PACKAGE_LIST")
    if [[ -z "$line" ]]; then
      echo "dev.sh: $PACKAGE_LIST has no package group '$group'" >&2
      exit 1
    fi
    read -ra list <<<"$line"
    packages+=("${list[@]}")
  done
  ensure_packages "${packages[@]}"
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

# Makes wine's prefix once, before tests start wine in parallel. A new prefix is
# made 32-bit unless WINEARCH says otherwise: where wine64 is installed too, wine
# would make it 64-bit, and the 32-bit Windows tests run in the same kind of
# prefix on every machine. An existing prefix is used as it is.
init_wine_prefix() {
  if [[ -z "${WINEARCH:-}" && ! -e "${WINEPREFIX:-$HOME/.wine}/system.reg" ]]; then
    export WINEARCH=win32
  fi
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init
  wineserver --wait
}

# Debian's wine starts its server with -p0: the server ends the moment its last
# program does, and a program that starts in that instant loses its connection
# ("wine client error:0: recvmsg: Connection reset by peer") before it runs. So
# verbs that run wine programs one after another keep a server of their own up
# meanwhile (pinned to the CPUs $1, when given), and end it by its process id.
# Where another server already serves the prefix, ours ends at once and the
# programs use that one.
WINE_SERVER_PID=""
start_wine_server() {
  local pinning=()
  if [[ -n "${1:-}" ]]; then
    pinning=(taskset -c "$1")
  fi
  "${pinning[@]}" wineserver --foreground --persistent &
  WINE_SERVER_PID=$!
  # Ready once its socket is in its folder, which it works in.
  while kill -0 "$WINE_SERVER_PID" 2>/dev/null && ! [[ -S "$(readlink "/proc/$WINE_SERVER_PID/cwd")/socket" ]]; do
    sleep 0.05
  done
  # The first program starts wine's own services, which live as long as the
  # server and keep that program's output open: started here, they hold
  # /dev/null, not a pipe that ctest reads until it closes.
  if kill -0 "$WINE_SERVER_PID" 2>/dev/null; then
    "${pinning[@]}" env WINEDEBUG=-all wineboot </dev/null >/dev/null 2>&1
  fi
}

stop_wine_server() {
  if [[ -n "$WINE_SERVER_PID" ]]; then
    kill -INT "$WINE_SERVER_PID" 2>/dev/null || true
    wait "$WINE_SERVER_PID" 2>/dev/null || true
    WINE_SERVER_PID=""
  fi
}

# The prefix made, then a server kept up until the verb ends.
start_wine() {
  init_wine_prefix
  start_wine_server ""
  trap stop_wine_server EXIT
}

# Configures, builds and runs every test of a preset: its workflow.
test_preset() {
  CTEST_PARALLEL_LEVEL=$JOBS cmake --workflow --preset "$1"
}

# How the win32 preset's tests run (its test preset's environment, its toolchain's
# emulator), for runs outside ctest.
# The mingw runtime's folders come from the wine-mingw-runtime test preset.
WIN32_RUNNER=(env "WINEPATH=$(sed -n 's/^ *"WINEPATH": "\(.*\)"$/\1/p' CMakePresets.json)" WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=" wine)

configure_dev() {
  ensure_groups library tests python
  cmake --preset dev
}

# Installs build $1 into prefix $2: the default install, and the test kit when $3 is testkit.
install_build() {
  cmake --install "$1" --prefix "$2"
  if [[ "$3" == testkit ]]; then
    cmake --install "$1" --prefix "$2" --component testkit
  fi
}
