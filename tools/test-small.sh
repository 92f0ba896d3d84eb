#!/usr/bin/env bash
# ./dev.sh test-small [PRESET...]: the concurrency tests pinned to one CPU, then to two.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

SMALL_PRESETS=(dev linux32 win32)
# Each binary with its concurrency tests: the folder of its tests in the build (the
# working folder ctest gives it), its name, and the arguments that select them: a
# GoogleTest filter first, or else the case names for the C suites' runner
# (tests/capi/Check.c; none: every case).
SMALL_SUITES=(
  "tests lumo_events_tests --gtest_filter=ListenerRaceTest.*:*NeverLostTest.*:ListenerSlot*:ListenerLifeTest.SetListenerFromTwoHostThreads*:QueuedDeliveryTest.*:*QueuedStressTest.*:ThreadReaderRecordsTest.*:AsymmetricBarrierTest.*:*QueuedReplacementTest.*:*QueuedDropInHandlerTest.*"
  "tests lumo_stress_tests --gtest_filter=*EventStressTest.*"
  "tests lumo_entry_tests --gtest_filter=EntryTest.ConcurrentFirstCallsAllReceiveTheOneManager"
  "tests lumo_simengine_tests --gtest_filter=Behaviour*:ControlTest.BehaviourAnswersEnterChannelFromAnEngineThread"
  "tests/capi lumo_c_events_tests SetListenerReturnsAfterTheRunningCallback ReplacingTablesUnderManyEngineThreads JoinIsAnsweredFromTheEnginesThread"
  "tests/capi lumo_c_listenerrule_tests"
  "tests/capi lumo_c_queued_tests ASecondDispatchingThreadIsToldBusy HandlersJoinShowTheRemoteViewAndSwapFromInside QueuedAndEngineThreadTablesUnderManyEngineThreads"
  "tests/capi lumo_c_holder_tests --gtest_filter=ListenerHolderTest.*:Kinds/CallGateTest.*:CallGateRecordsTest.*"
)
SMALL_WIN32_SUITES=("tests lumo_windows_tests --gtest_filter=ThreadStartsTest.*")
# The tap's recorder and replay, built where the tap is (not for Windows).
SMALL_POSIX_SUITES=("tests lumo_tap_tests --gtest_filter=RecorderTest.WritesEveryLine*:RecorderTest.ThreadsBeyondTheRings*:RecorderTest.AFullBuffer*:RecorderTest.LinesComeOut*:RecorderTest.ACallThatOutlasts*:Failures/RecorderFileFailureTest.*:ReplayTest.Answers*")
# The broker (Linux presets): killed with events in flight on more threads than CPUs;
# a call's events past its window while another thread's call is served.
SMALL_LINUX_SUITES=("tests/remote remote_broker_loss_tests --gtest_filter=BrokerLossTest.*"
  "tests/remote remote_broker_stream_tests --gtest_filter=BrokerStreamTest.EngineThreadEventsArriveWholeAndInOrder:BrokerStreamTest.ACallsEventsPastItsWindow*")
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

test_small "$@"
