#!/usr/bin/env bash
# The C host's session as the Microsoft-ABI tap recorded it under wine (the file
# LUMO_MSABI_TRANSCRIPT names; ./dev.sh test-tap records it), with one command
# changed in a scratch copy: the replay on the g++ stand-in must fail and name
# that line. Prints "skipped:" and passes where LUMO_MSABI_TRANSCRIPT is unset.
# Usage: changed-command.sh TAP_DIR BUILD_DIR SOURCE_DIR
set -euo pipefail

tap_dir=$1 build_dir=$2 source_dir=$3
recorded=${LUMO_MSABI_TRANSCRIPT:-}
if [[ -z $recorded ]]; then
  echo "skipped: LUMO_MSABI_TRANSCRIPT is not set"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
line=$(grep -n ' engine1.SetJoinOptionA(1) = 0$' "$recorded" | cut -d: -f1)
sed "${line}s/SetJoinOptionA(1)/SetJoinOptionA(2)/" "$recorded" >"$scratch/c-host-mutated.transcript"
if "$source_dir/tests/tap/record-and-replay.sh" "$scratch/c-host-mutated.transcript" "$tap_dir" "$build_dir" \
  "$source_dir" 2>"$scratch/report"; then
  echo "changed-command: the changed transcript replayed without a difference" >&2
  exit 1
fi
expected="line $line: recorded engine1.SetJoinOptionA(2), the library called engine1.SetJoinOptionA(1)"
if ! grep -qF "$expected" "$scratch/report"; then
  echo "changed-command: expected '$expected' in the replay's report:" >&2
  cat "$scratch/report" >&2
  exit 1
fi
grep -E 'line [0-9]+: |replay: ' "$scratch/report"
