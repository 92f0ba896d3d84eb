#!/usr/bin/env bash
# The one entry point for working on lumo_media: each verb installs the Debian
# packages it needs (.ci/packages.txt) that are missing, then drives the CMake
# presets, workflows and CTest. README.md's "The verbs of ./dev.sh" says what each does.
#
#   setup                  install every package the verbs need
#   demo                   build and run the demo host (preset dev)
#   test                   every test (workflow dev)
#   test-linux32           every test, g++ -m32 (workflow linux32)
#   test-win32             every test as 32-bit Windows binaries under wine, the install, the demo
#   test-broker            the C interface through a 64-bit client and the 32-bit broker
#   test-broker-wine       the same under wine: 64-bit and 32-bit Windows hosts, 32-bit broker
#   test-small [PRESET...] the concurrency tests pinned to one CPU, then to two
#   test-msabi             the DLL to ship on a Microsoft-ABI stand-in engine, under wine
#   test-msabi-release     the Release DLLs to ship, stripped, under wine
#   test-tap               the tap recorded and replayed on both chains
#   test-c-hosts           the C interface's Python, poll() and Microsoft-ABI hosts
#   test-sanitizers        every test under ASan+UBSan, then TSan (workflows asan, tsan)
#   install PREFIX [testkit] [--preset NAME] [--with-32-bit-broker]
#                          a Release install into PREFIX
#   package                plain CMake build and install, hosts against it, the README's snippets
#   abi-check | abi-baseline  compare the host-facing ABI with abi/liblumo_media.abi | rewrite it
#   bench | bench-smoke    the benchmark table | each benchmark once, unjudged
#   bench-win32 | bench-smoke-win32  the same for the Windows relay rows, under wine
#   fuzz                   each libFuzzer target for LUMO_FUZZ_SECONDS (default 60)
#   leaks                  valgrind memcheck over the tests and 1,000 Init/Uninit cycles
#   tidy                   clang-tidy over our sources
#   format | format-check  clang-format every tracked source | fail where it would change one
#
# JOBS=<n> caps the parallel jobs of builds and test runs (default: every core).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")"

PACKAGE_LIST=.ci/packages.txt # the Debian packages by group
ABI_BASELINE=abi/liblumo_media.abi
ABI_SUPPRESSIONS=abi/liblumo_media.abignore # RtcManager's data members and size: never the host's
DEV_BUILD_DIR=build/dev # binaryDir of the dev preset
RELEASE_BUILD_DIR=build/release # binaryDir of the release preset
APT_ATTEMPTS=3
APT_PAUSE_SECONDS=15
JOBS=${JOBS:-$(nproc)}
# cmake --build honours it with every generator.
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS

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
  start_wine_server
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

# ---- test-small: the concurrency tests, pinned to one CPU and to two ----

SMALL_PRESETS=(dev linux32 win32)
# Each binary with its concurrency tests: the folder of its tests in the build (the
# working folder ctest gives it), its name, and the arguments that select them: a
# GoogleTest filter first, or else the case names for the C suites' runner
# (capi/tests/Check.c; none: every case).
SMALL_SUITES=(
  "tests lumo_events_tests --gtest_filter=ListenerRaceTest.*:*NeverLostTest.*:ListenerSlot*:ListenerLifeTest.SetListenerFromTwoHostThreads*:QueuedDeliveryTest.*:*QueuedStressTest.*:ThreadReaderRecordsTest.*:AsymmetricBarrierTest.*:*QueuedReplacementTest.*:*QueuedDropInHandlerTest.*"
  "tests lumo_stress_tests --gtest_filter=*EventStressTest.*"
  "tests lumo_entry_tests --gtest_filter=EntryTest.ConcurrentFirstCallsAllReceiveTheOneManager"
  "tests lumo_simengine_tests --gtest_filter=Behaviour*:ControlTest.BehaviourAnswersEnterChannelFromAnEngineThread"
  "capi/tests lumo_c_events_tests SetListenerReturnsAfterTheRunningCallback ReplacingTablesUnderManyEngineThreads JoinIsAnsweredFromTheEnginesThread"
  "capi/tests lumo_c_listenerrule_tests"
  "capi/tests lumo_c_queued_tests ASecondDispatchingThreadIsToldBusy HandlersJoinShowTheRemoteViewAndSwapFromInside QueuedAndEngineThreadTablesUnderManyEngineThreads"
  "capi/tests lumo_c_holder_tests --gtest_filter=ListenerHolderTest.*:Kinds/CallGateTest.*:CallGateRecordsTest.*"
)
SMALL_WIN32_SUITES=("tests lumo_windows_tests --gtest_filter=ThreadStartsTest.*")
# The tap's recorder and replay, built where the tap is (not for Windows).
SMALL_POSIX_SUITES=("tests lumo_tap_tests --gtest_filter=RecorderTest.WritesEveryLine*:RecorderTest.ThreadsBeyondTheRings*:RecorderTest.AFullBuffer*:RecorderTest.LinesComeOut*:RecorderTest.ACallThatOutlasts*:Failures/RecorderFileFailureTest.*:ReplayTest.Answers*")
# The broker (Linux presets): killed with events in flight on more threads than CPUs;
# a call's events past its window while another thread's call is served.
SMALL_LINUX_SUITES=("remote/tests remote_broker_loss_tests --gtest_filter=BrokerLossTest.*"
  "remote/tests remote_broker_stream_tests --gtest_filter=BrokerStreamTest.EngineThreadEventsArriveWholeAndInOrder:BrokerStreamTest.ACallsEventsPastItsWindow*")
SMALL_RUNS=${LUMO_SMALL_RUNS:-50}
# Rounds a run of each stress case (tests/stress/EventStressTest.cpp), unless set;
# every round runs all its stages and checks.
SMALL_STRESS_ROUNDS=4
# A run takes a second or so; this only turns a hang into a report.
SMALL_HANG_SECONDS=600

# The suites of preset $1, one a line.
small_suites() {
  printf '%s\n' "${SMALL_SUITES[@]}"
  if [[ "$1" == win32 ]]; then
    printf '%s\n' "${SMALL_WIN32_SUITES[@]}"
  else
    printf '%s\n' "${SMALL_POSIX_SUITES[@]}"
    printf '%s\n' "${SMALL_LINUX_SUITES[@]}"
  fi
}

# The CPUs this process may run on, in order, one a line.
allowed_cpus() {
  local list range ranges
  list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
  IFS=, read -ra ranges <<<"$list"
  for range in "${ranges[@]}"; do
    if [[ "$range" == *-* ]]; then
      seq "${range%-*}" "${range#*-}"
    else
      echo "$range"
    fi
  done
}

# Configures preset $1 and builds the binaries of its suites only.
build_small_preset() {
  local targets
  mapfile -t targets < <(small_suites "$1" | awk '{print $2}')
  cmake --preset "$1"
  cmake --build --preset "$1" --target "${targets[@]}"
}

# What is wrong with a finished run of exit status $1 and output $2 that had to
# pass $3 GoogleTest tests (empty: C cases); nothing when it passed.
small_run_problem() {
  local status=$1 log=$2 expected=$3
  if ((status == 124)); then
    echo "no end within ${SMALL_HANG_SECONDS}s"
  elif ((status != 0)); then
    echo "exit status $status"
  elif [[ -n "$expected" ]] && ! grep -Eq "^\[  PASSED  \] $expected tests?\." "$log"; then
    echo "exit status 0, but not the $expected tests selected passed"
  elif [[ -z "$expected" ]] && ! grep -q '^ok ' "$log"; then
    echo "exit status 0, but no case ran"
  fi
}

# Runs $executable (with "${runner[@]}" before it) in $work SMALL_RUNS times pinned
# to the CPUs $1, its output in $log; fails at the first failing run. Shares the
# variables of run_small_suite.
run_small_series() {
  local cpus=$1 run status problem started=$SECONDS
  for ((run = 1; run <= SMALL_RUNS; run++)); do
    status=0
    (cd "$work" && exec timeout --kill-after=10 "$SMALL_HANG_SECONDS" taskset -c "$cpus" "${runner[@]}" \
      "$executable" "${arguments[@]}") >"$log" 2>&1 || status=$?
    problem=$(small_run_problem "$status" "$log" "$expected")
    if [[ -n "$problem" ]]; then
      tail -n 60 "$log" >&2
      echo "dev.sh: test-small: $preset $name cpus=$cpus: run $run of $SMALL_RUNS failed: $problem;" \
        "the output above ends $log" >&2
      return 1
    fi
  done
  echo "$preset $name cpus=$cpus: $SMALL_RUNS/$SMALL_RUNS passed ($((SECONDS - started)) s)"
}

# Runs one suite (a line of SMALL_SUITES) of preset $1 SMALL_RUNS times pinned to
# each CPU list of "${@:3}"; fails at the first failing run.
run_small_suite() {
  local preset=$1 folder name arguments cpus status=0 expected=""
  read -r folder name arguments <<<"$2"
  read -ra arguments <<<"$arguments"
  local work="build/$preset/$folder" executable="$PWD/build/$preset/$folder/$name" runner=()
  if [[ "$preset" == win32 ]]; then
    executable="$PWD/build/$preset/bin/$name.exe"
    runner=("${WIN32_RUNNER[@]}")
  fi
  local log="$PWD/build/$preset/test-small/$name.log"
  mkdir -p "$(dirname "$log")"
  for cpus in "${@:3}"; do
    if [[ "$preset" == win32 ]]; then
      start_wine_server "$cpus"
    fi
    if [[ "${arguments[0]:-}" == --gtest_filter=* && -z "$expected" ]]; then
      expected=$(cd "$work" && "${runner[@]}" "$executable" --gtest_list_tests "${arguments[0]}" | grep -c '^  ')
      if ((expected == 0)); then
        echo "dev.sh: test-small: $preset $name: ${arguments[0]} selects no test" >&2
        status=1
      fi
    fi
    if ((status == 0)); then
      run_small_series "$cpus" || status=1
    fi
    stop_wine_server
    if ((status != 0)); then
      return 1
    fi
  done
}

# Runs the suites of the presets "$@" (default: SMALL_PRESETS) pinned to one CPU
# and to two.
test_small() {
  local presets=("${@:-${SMALL_PRESETS[@]}}") cpus preset suite one two
  for preset in "${presets[@]}"; do
    if [[ " ${SMALL_PRESETS[*]} " != *" $preset "* ]]; then
      echo "dev.sh: test-small runs the presets ${SMALL_PRESETS[*]}, not '$preset'" >&2
      exit 2
    fi
  done
  if ! [[ "$SMALL_RUNS" =~ ^[1-9][0-9]*$ ]]; then
    echo "dev.sh: LUMO_SMALL_RUNS must be a positive number, not '$SMALL_RUNS'" >&2
    exit 2
  fi
  export LUMO_STRESS_ROUNDS=${LUMO_STRESS_ROUNDS:-$SMALL_STRESS_ROUNDS}
  mapfile -t cpus < <(allowed_cpus | head -n 2)
  one=${cpus[0]}
  two=${cpus[0]},${cpus[1]:-}
  if ((${#cpus[@]} < 2)); then
    echo "dev.sh: test-small: only CPU $one is available here; the two-CPU runs are pinned to it alone"
    two=$one
  fi
  ensure_groups library tests
  if [[ " ${presets[*]} " == *" linux32 "* ]]; then
    ensure_groups multilib linux32
  fi
  if [[ " ${presets[*]} " == *" win32 "* ]]; then
    ensure_i386_architecture
    ensure_groups win32
    init_wine_prefix
    trap stop_wine_server EXIT
  fi
  for preset in "${presets[@]}"; do
    build_small_preset "$preset"
  done
  echo "dev.sh: test-small: $SMALL_RUNS runs of each binary on CPU $one, then on CPUs $two;" \
    "stress cases capped at $LUMO_STRESS_ROUNDS rounds"
  for preset in "${presets[@]}"; do
    while IFS= read -r suite; do
      run_small_suite "$preset" "$suite" "$one" "$two" || exit 1
    done < <(small_suites "$preset")
  done
  echo "dev.sh: test-small: every run passed"
}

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
  cmake --build --preset win32-msabi --target lumo_media lumo_media_c lumo_msvc_engine lumo_msabi_broker_control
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

# The ABI of the host-facing types as the dev build's liblumo_media.so has it.
write_abi() {
  ensure_groups abi
  configure_dev
  cmake --build --preset dev --target lumo_media
  abidw --no-corpus-path --no-show-locs --out-file "$1" "$DEV_BUILD_DIR/liblumo_media.so"
}

configure_dev() {
  ensure_groups library tests python
  cmake --preset dev
}

PLAIN_BUILD_DIR=build/plain # the ordinary build of ./dev.sh package, without presets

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

# Installs build $1 into prefix $2: the default install, and the test kit when $3 is testkit.
install_build() {
  cmake --install "$1" --prefix "$2"
  if [[ "$3" == testkit ]]; then
    cmake --install "$1" --prefix "$2" --component testkit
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

WIN32_BUILD_DIR=build/win32 # binaryDir of the win32 preset

# Installs the win32 build into a temporary prefix and fails unless every DLL that
# lumo_media.dll imports lies beside it, except Windows' own and the engine's.
check_win32_install() {
  local prefix dll imports missing=()
  prefix=$(mktemp -d)
  cmake --install "$WIN32_BUILD_DIR" --prefix "$prefix" >/dev/null
  echo "dev.sh: the default Windows install:" && (cd "$prefix" && find . -type f | sort)
  tests/package/check-package.sh no-engine-file "$prefix"
  mapfile -t imports < <(i686-w64-mingw32-objdump -p "$prefix/bin/lumo_media.dll" | sed -n 's/^\tDLL Name: //p')
  echo "dev.sh: lumo_media.dll imports ${imports[*]}"
  for dll in "${imports[@]}"; do
    case "${dll,,}" in
      kernel32.dll | msvcrt.dll | orvortcsdk.dll) ;;
      *) [[ -f "$prefix/bin/$dll" ]] || missing+=("$dll") ;;
    esac
  done
  rm -rf "$prefix"
  if ((${#missing[@]} > 0)); then
    echo "dev.sh: the Windows install lacks ${missing[*]} beside lumo_media.dll" >&2
    exit 1
  fi
  echo "dev.sh: every DLL that lumo_media.dll imports, but Windows' and the engine's, lies beside it"
}

# Configures the release preset and builds the benchmarks, reporting on the error
# stream so that standard output carries only the benchmark's table.
build_bench() {
  {
    ensure_groups library tests bench
    cmake --preset release
    cmake --build --preset release --target lumo-bench
  } >&2
}

WIN32_BENCH_DIR=build/win32-bench # binaryDir of the win32-bench preset

# Builds the Windows benchmark (preset win32-bench) and starts a wine server for
# its run, reporting on the error stream as build_bench does.
build_bench_win32() {
  {
    ensure_i386_architecture
    ensure_groups win32
    cmake --preset win32-bench
    cmake --build --preset win32-bench --target lumo-bench
    start_wine
  } >&2
}

FUZZ_BUILD_DIR=build/fuzz # binaryDir of the fuzz preset
FUZZ_TARGETS=(relays host_operations)

# Runs one fuzz target (fuzz/<name>) for LUMO_FUZZ_SECONDS from its committed
# corpus, new inputs going to a scratch folder, and prints libFuzzer's closing
# figures. A problem found fails the run; the input is kept beside the log.
run_fuzz_target() {
  local name=$1 seconds=${LUMO_FUZZ_SECONDS:-60}
  local scratch="$FUZZ_BUILD_DIR/corpus-$name" log="$FUZZ_BUILD_DIR/$name.log"
  local options=(-max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 -timeout=20
    -artifact_prefix="$FUZZ_BUILD_DIR/$name-")
  # The stand-in engine keeps every object it hands out, so to libFuzzer nearly every
  # sequence of host operations looks like a leak and it would stop the world after
  # each; leaks are checked by ./dev.sh leaks and by the asan suite instead.
  if [[ "$name" == host_operations ]]; then
    options+=(-detect_leaks=0)
  fi
  mkdir -p "$scratch"
  echo "dev.sh: fuzzing $name for ${seconds}s"
  if ! "$FUZZ_BUILD_DIR/fuzz/lumo_fuzz_$name" "${options[@]}" "$scratch" "fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "dev.sh: fuzz target $name failed; the input is at $FUZZ_BUILD_DIR/$name-*" >&2
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$log"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log"
}

# Runs "$@" under valgrind memcheck; any memory error or leak of the kinds
# definite, indirect or possible fails. The stand-in engine's deliberate leaks
# are suppressed by name in tests/valgrind.supp. The test executables' own
# operator new (tests/support/AllocationFailure.cpp) stays in place, so that
# armed allocation failures still fail; memcheck watches the malloc beneath it.
run_memcheck() {
  local log
  log="$DEV_BUILD_DIR/memcheck-$(basename "$1").log"
  if ! valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --soname-synonyms=somalloc=nouserintercepts \
    --keep-debuginfo=yes --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
    --suppressions=tests/valgrind.supp --log-file="$log" "$@" >"$log.out" 2>&1; then
    tail -n 40 "$log.out" >&2
    cat "$log" >&2
    echo "dev.sh: memcheck failed for $1" >&2
    return 1
  fi
  echo "$(basename "$1"): $(grep -m1 'ERROR SUMMARY' "$log" | sed 's/^==[0-9]*== //')"
  grep -E '(definitely lost|indirectly lost|possibly lost|still reachable):|==[[:space:]]+suppressed:|no leaks are possible' \
    "$log" | sed 's/^==[0-9]*== /    /' || true
}

# The tracked C++ sources and headers, NUL-separated.
tracked_sources() {
  # safe.directory: a clone owned by another user (as in CI) is still listed.
  git -c safe.directory="$PWD" ls-files -z -- '*.h' '*.c' '*.cpp'
}

run_clang_format() {
  ensure_groups format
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
    ensure_groups library tests python binding vtables
    test_preset dev
    ;;
  test-linux32)
    ensure_groups multilib linux32
    test_preset linux32
    ;;
  test-broker)
    ensure_groups multilib linux32 word-size
    test_broker_64_32
    ;;
  test-broker-wine)
    ensure_i386_architecture
    ensure_groups win32 win64 msabi
    test_broker_wine
    ;;
  test-win32)
    ensure_i386_architecture
    ensure_groups win32
    start_wine
    test_preset win32
    check_win32_install
    # The demo host on the production target, under wine.
    "${WIN32_RUNNER[@]}" "$WIN32_BUILD_DIR/bin/lumo-demo.exe"
    ;;
  test-small)
    test_small "${@:2}"
    ;;
  install)
    install_release "${@:2}"
    ;;
  test-msabi)
    ensure_i386_architecture
    ensure_groups win32 msabi
    start_wine
    cmake --preset win32-msabi
    cmake --build --preset win32-msabi
    # Verbose: the host session's transcript is the proof.
    ctest --preset win32-msabi --verbose
    ;;
  test-msabi-release)
    ensure_i386_architecture
    ensure_groups win32 msabi
    init_wine_prefix
    cmake --preset win32-msabi-release
    cmake --build --preset win32-msabi-release
    ctest --preset win32-msabi-release --verbose
    shipped=$(mktemp -d)
    cmake --install build/win32-msabi-release --prefix "$shipped" >/dev/null
    tests/package/windows-ship.sh "$shipped"
    rm -rf "$shipped"
    ;;
  test-tap)
    # The g++ tap: the demo recorded over the g++ stand-in and replayed, a changed
    # command named, the committed transcripts replayed, the hosts that never
    # unload the library recorded and replayed (preset dev).
    configure_dev
    cmake --build --preset dev
    ctest --preset dev -R '^tap\.'
    # The Microsoft-ABI tap between the shipped lumo_media.dll and the
    # Microsoft-ABI stand-in, under wine: the C host's session recorded, then
    # replayed on the g++ stand-in with the C host, then a copy with one command
    # changed, which the replay must name by its line.
    ensure_i386_architecture
    ensure_groups win32 msabi
    start_wine
    cmake --preset win32-msabi
    cmake --build --preset win32-msabi
    ctest --preset win32-msabi --verbose -R '^tap\.msabi_record$'
    # Its bad inputs: the vendor DLL missing or lacking a name, an unwritable
    # transcript folder, a rotation that cannot rename the transcript.
    ctest --preset win32-msabi --output-on-failure -R '^tap\.msabi_(vendor|folder|rotation)-'
    recorded=build/win32-msabi/c-host-msabi.transcript
    tests/tap/record-and-replay.sh "$recorded" "$DEV_BUILD_DIR/tap-bin" "$DEV_BUILD_DIR" "$PWD"
    LUMO_MSABI_TRANSCRIPT=$PWD/$recorded ctest --preset dev --verbose -R '^tap\.msabi_changed_command_named$'
    # The g++ tap as a win32 DLL: the demo's session recorded through it under
    # wine (preset win32), then replayed with the demo on the g++ stand-in.
    cmake --preset win32
    cmake --build --preset win32 --target lumo_tap_folder
    ctest --preset win32 --output-on-failure -R '^tap\.win32_demo_record$'
    tests/tap/record-and-replay.sh "$WIN32_BUILD_DIR/demo-win32.transcript" "$DEV_BUILD_DIR/tap-bin" \
      "$DEV_BUILD_DIR" "$PWD"
    ;;
  test-c-hosts)
    configure_dev
    cmake --build --preset dev --target lumo_media_c lumo_sim_control lumo-queued-poll-host
    /usr/bin/python3 capi/python/lumo_session.py "$DEV_BUILD_DIR/capi/liblumo_media_c.so" \
      "$DEV_BUILD_DIR/capi/testkit/liblumo_sim_control.so"
    # Queued delivery: an asyncio loop and a poll() loop take the events on their own thread.
    /usr/bin/python3 capi/python/lumo_asyncio.py "$DEV_BUILD_DIR/capi/liblumo_media_c.so" \
      "$DEV_BUILD_DIR/capi/testkit/liblumo_sim_control.so"
    "$DEV_BUILD_DIR/capi/lumo-queued-poll-host"
    # The Microsoft-ABI host on the production chain: lumo_media_c.dll, the shipped
    # lumo_media.dll and the Microsoft-ABI stand-in OrvoRTCSdk.dll, under wine.
    ensure_i386_architecture
    ensure_groups win32 msabi
    init_wine_prefix
    cmake --preset win32-msabi
    cmake --build --preset win32-msabi --target lumo_c_host_msvc
    ctest --preset win32-msabi --verbose -R '^capi\.MsvcHostSession$'
    ;;
  package)
    ensure_groups library tests package multilib python
    tests/package/check-package.sh all "$PLAIN_BUILD_DIR"
    ;;
  abi-check)
    current=$(mktemp)
    write_abi "$current"
    # Any difference fails: abidiff exits 4 for an incompatible change, 8 and up
    # for others; --harmless also reports changed parameter types.
    if ! abidiff --harmless --suppressions "$ABI_SUPPRESSIONS" "$ABI_BASELINE" "$current"; then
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
  bench)
    build_bench
    # 15 passes, each running every row's library and baseline back to back, so
    # that a change in the machine's load falls on both runs of a pair alike.
    "$RELEASE_BUILD_DIR/bench/lumo-bench" --lumo_passes=15 --benchmark_min_time=0.1
    ;;
  bench-smoke)
    # Benchmarks are not tests: this shows that each still builds and runs.
    build_bench
    "$RELEASE_BUILD_DIR/bench/lumo-bench" --benchmark_min_time=0.001
    ;;
  bench-win32)
    build_bench_win32
    # As bench runs its rows; under wine a thread's CPU time advances in 10 ms
    # steps, so each run lasts 0.2 s.
    "${WIN32_RUNNER[@]}" "$WIN32_BENCH_DIR/bin/lumo-bench.exe" --lumo_passes=15 --benchmark_min_time=0.2 \
      '--benchmark_filter=_(1|8)t/'
    ;;
  bench-smoke-win32)
    build_bench_win32
    "${WIN32_RUNNER[@]}" "$WIN32_BENCH_DIR/bin/lumo-bench.exe" --benchmark_min_time=0.001
    ;;
  test-sanitizers)
    ensure_groups library tests
    test_preset asan
    test_preset tsan
    ;;
  fuzz)
    ensure_groups library tests fuzz
    cmake --preset fuzz
    cmake --build --preset fuzz
    for target in "${FUZZ_TARGETS[@]}"; do
      run_fuzz_target "$target"
    done
    ;;
  leaks)
    ensure_groups library tests leaks
    configure_dev
    cmake --build --preset dev
    for suite in "$DEV_BUILD_DIR"/tests/lumo_*_tests; do
      # The tap's host test counts allocations with an operator new of its own
      # while the vendor library behind the tap allocates through libstdc++'s;
      # memcheck pairs those as mismatched. The asan preset checks it instead.
      if [[ "$(basename "$suite")" != lumo_tap_host_tests ]]; then
        run_memcheck "$suite"
      fi
    done
    run_memcheck "$DEV_BUILD_DIR/tests/lumo_init_cycles"
    ;;
  tidy)
    ensure_groups library tests tidy
    configure_dev
    # The headers that the build generates (flatc's frame header) must exist.
    cmake --build --preset dev --target lumo_remote_protocol
    # Every unit of ours in the dev build's compile commands; headers by .clang-tidy.
    run-clang-tidy -p "$DEV_BUILD_DIR" -quiet -j "$JOBS" \
      "^$PWD/(manager|commands|events|entry|simengine|tests|demo|fuzz|bench|examples|capi|tap|remote|transcript)/"
    echo "dev.sh: clang-tidy found nothing in our sources"
    ;;
  format)
    run_clang_format -i
    ;;
  format-check)
    run_clang_format --dry-run --Werror
    echo "dev.sh: every tracked .h, .c and .cpp file is formatted"
    ;;
  setup)
    ensure_i386_architecture
    mapfile -t groups < <(package_groups)
    ensure_groups "${groups[@]}"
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
