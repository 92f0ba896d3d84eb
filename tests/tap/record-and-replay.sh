#!/usr/bin/env bash
# The tap and replay end to end, on the g++ stand-in:
#   record  the demo's session through the tap (the stand-in as the vendor library)
#   replay  that transcript with the demo on the stand-in: 0 differences
#   mutate  one recorded command in a scratch copy: the replay names its line
#   data    each committed transcript (tests/tap/data) replayed with its host: 0 differences
#   trace   the demo's session recorded and each committed transcript, converted by
#           lumo-trace into a trace and checked by check-trace.py
#   TRANSCRIPT a transcript file: replayed with its host, 0 differences; then as a trace, checked
#   vendor  no vendor library, or one lacking a name: Create gives null, both named
#           (a host of Init/Uninit cycles, which goes on without an engine); one
#           lacking only names lumo_media never imports: the demo's session as ever
#   folder  an unwritable transcript folder: the session runs unrecorded, said once
# Usage: record-and-replay.sh STEP TAP_DIR BUILD_DIR SOURCE_DIR [INCOMPLETE_VENDOR INIT_CYCLES LEAN_VENDOR]
set -euo pipefail

step=$1 tap_dir=$2 build_dir=$3 source_dir=$4 incomplete_vendor=${5:-} init_cycles=${6:-}
lean_vendor=${7:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "record-and-replay $step: $*" >&2
  exit 1
}

# The demo through the tap in folder $1, recording into $2; its output in $work/demo.out.
record() {
  ORVO_TAP_TRANSCRIPT=$2 LD_LIBRARY_PATH=$1 "$1/lumo-demo" >"$work/demo.out" 2>&1
}

# Replays transcript $1 with the host that recorded it (all it prints in
# $work/replay.out): the C host for c-host-*
# transcripts (recorded under wine through the Microsoft-ABI tap), else the demo.
replay() {
  local host=("$build_dir/lumo-demo")
  if [[ $(basename "$1") == c-host-* ]]; then
    host=("$build_dir/capi/lumo-c-host" "$build_dir/capi/liblumo_media_c.so"
      "$build_dir/capi/testkit/liblumo_sim_control.so" simc_set_behaviour simc_stop_engine_threads simc_take_trace)
  fi
  "$build_dir/tap/lumo-replay" "$1" --report "$work/report" -- "${host[@]}" >"$work/replay.out" 2>&1
}

# Converts transcript $1 into a trace with lumo-trace and checks the trace.
trace() {
  "$build_dir/tap/lumo-trace" "$1" "$work/trace.json" || fail "lumo-trace failed on $1"
  checked=$("$source_dir/tests/tap/check-trace.py" "$1" "$work/trace.json") ||
    fail "$(basename "$1"): the trace is not well-formed"
  echo "$(basename "$1"): $checked"
}

case $step in
  record | replay | mutate)
    record "$tap_dir" "$work/demo.transcript" || fail "the demo failed through the tap: $(tail -5 "$work/demo.out")"
    grep -q '^[0-9]* t[2-9] listener1.OnJoinChannelResult(0, "channel-1", 0)$' "$work/demo.transcript" ||
      fail "no join result from an engine thread in the transcript"
    grep -q 'OrvoEngine::Create(.*) -> engine1$' "$work/demo.transcript" || fail "no engine in the transcript"
    [[ $step == record ]] && exit 0
    if [[ $step == replay ]]; then
      replay "$work/demo.transcript" || fail "replay: $(cat "$work/replay.out")"
      [[ $(tail -1 "$work/replay.out") == "replay: 0 differences" ]] || fail "$(cat "$work/replay.out")"
      exit 0
    fi
    line=$(grep -n 'engine1.EngineCommandA(7, 9) = 0$' "$work/demo.transcript" | cut -d: -f1)
    [[ -n $line ]] || fail "no EngineCommandA(7, 9) in the transcript"
    sed "${line}s/EngineCommandA(7, 9)/EngineCommandA(7, 8)/" "$work/demo.transcript" >"$work/mutated.transcript"
    if replay "$work/mutated.transcript"; then
      fail "the mutated transcript replayed without a difference"
    fi
    expected="line $line: recorded engine1.EngineCommandA(7, 8), the library called engine1.EngineCommandA(7, 9)"
    [[ $(head -1 "$work/report") == "$expected" ]] || fail "expected '$expected', got: $(cat "$work/report")"
    [[ $(tail -1 "$work/report") == "replay: 1 differences" ]] || fail "$(cat "$work/report")"
    # What lumo-replay prints, the host's error stream with it: each difference once.
    [[ $(grep -cF "$expected" "$work/replay.out") == 1 ]] || fail "the difference not printed once: $(cat "$work/replay.out")"
    cat "$work/report"
    ;;
  data)
    shopt -s nullglob
    transcripts=("$source_dir"/tests/tap/data/*.transcript)
    ((${#transcripts[@]} > 0)) || fail "no committed transcripts"
    for transcript in "${transcripts[@]}"; do
      replay "$transcript" || fail "$(basename "$transcript"): $(cat "$work/replay.out")"
      [[ $(tail -1 "$work/replay.out") == "replay: 0 differences" ]] || fail "$(basename "$transcript"): $(cat "$work/replay.out")"
      echo "$(basename "$transcript"): $(tail -1 "$work/replay.out")"
    done
    ;;
  trace)
    record "$tap_dir" "$work/demo.transcript" || fail "the demo failed through the tap: $(tail -5 "$work/demo.out")"
    for transcript in "$work/demo.transcript" "$source_dir"/tests/tap/data/*.transcript; do
      trace "$transcript"
    done
    ;;
  vendor)
    for vendor in none incomplete; do
      folder=$work/$vendor
      mkdir -p "$folder"
      cp "$tap_dir"/libOrvoRTCSdk.so "$folder/"
      if [[ $vendor == incomplete ]]; then
        cp "$incomplete_vendor" "$folder/libOrvoRTCSdk.vendor.so"
        missing='the vendor library libOrvoRTCSdk.vendor.so lacks _ZN10OrvoRTCSdk10OrvoEngine11SetLogLevel'
      else
        missing="the vendor library $folder/libOrvoRTCSdk.vendor.so is missing"
      fi
      # A host's Init/Uninit cycles, lumo_media reaching the engine library through the tap.
      ORVO_TAP_TRANSCRIPT=$work/$vendor.transcript LD_LIBRARY_PATH=$folder "$init_cycles" >"$work/demo.out" 2>&1 ||
        fail "$vendor: the host failed: $(tail -5 "$work/demo.out")"
      grep -q "lumo tap: $missing" "$work/demo.out" || fail "$vendor: the error stream does not say '$missing'"
      grep -q "!! $missing" "$work/$vendor.transcript" || fail "$vendor: the transcript does not say '$missing'"
      grep -q 'OrvoEngine::Create(.*) -> null$' "$work/$vendor.transcript" || fail "$vendor: Create gave an engine"
    done
    mkdir -p "$work/lean"
    cp -a "$tap_dir"/. "$work/lean/"
    cp "$lean_vendor" "$work/lean/libOrvoRTCSdk.vendor.so"
    record "$work/lean" "$work/lean.transcript" || fail "lean: the demo failed: $(tail -5 "$work/demo.out")"
    ! grep -q 'lacks' "$work/demo.out" "$work/lean.transcript" || fail "lean: a name was missed: $(grep lacks "$work/demo.out")"
    grep -q 'OrvoEngine::Create(.*) -> engine1$' "$work/lean.transcript" || fail "lean: no engine"
    grep -q '^[0-9]* t[2-9] listener1.OnJoinChannelResult(0, "channel-1", 0)$' "$work/lean.transcript" ||
      fail "lean: no join result from an engine thread"
    ;;
  folder)
    record "$tap_dir" "$work/no-such-folder/demo.transcript" || fail "the demo failed unrecorded: $(tail -5 "$work/demo.out")"
    [[ $(grep -c 'cannot write the transcript' "$work/demo.out") == 1 ]] || fail "not said once: $(cat "$work/demo.out")"
    [[ ! -e $work/no-such-folder ]] || fail "a folder was created"
    ;;
  *.transcript)
    replay "$step" || fail "$(cat "$work/replay.out")"
    tail -1 "$work/replay.out"
    trace "$step"
    ;;
  *)
    fail "unknown step"
    ;;
esac
