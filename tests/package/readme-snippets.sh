#!/usr/bin/env bash
# Builds and runs what the README and the pages of docs/ show, so that they
# cannot drift from the code. Every fenced block of any of them whose fence
# follows a line <!-- snippet: NAME --> is written to WORK/snippets/NAME, and each
# is used as written:
#
#   first_host.cpp, CMakeLists.txt  the first host, put into $HOME/first-host
#   first-host.sh                   its commands, run from the clone with HOME=WORK/home:
#                                   an install with the test kit into $HOME/lumo, the host's
#                                   configure, build and run; the run's last lines must be
#   first-host.out                  the output the README shows. The host is then built once
#                                   more with -Wall -Wextra -Wpedantic -Werror.
#   tap-first-host.sh               the installed tap put in front of that host and its
#                                   session replayed with the installed lumo-replay, run
#                                   with the same HOME: the last line must be
#                                   "replay: 0 differences"
#   tap-trace.sh                    that transcript converted by the installed lumo-trace, run
#                                   with the same HOME: tests/tap/check-trace.py must accept
#                                   the trace
#   plain-install.sh                the ordinary CMake build and install, run from the clone
#                                   with HOME=WORK/plain; the package and its test kit must
#                                   be there afterwards
#   c-session.inc                   the C fragment, compiled inside a complete C host
#                                   (tests/package/readme/ReadmeCSession.c as host.c) by
#   c-pkg-config.sh                 the C hosts' cc and pkg-config lines, run as written with
#                                   P=$HOME/lumo; the host then runs a session on the stand-in
#   dlopen.inc                      the run-time look-up, compiled and linked inside
#                                   tests/package/readme/ReadmeDlopen.cpp (not run)
#   queued-c.inc                    queued delivery in C, compiled inside
#                                   tests/package/readme/ReadmeQueuedC.c by c-pkg-config.sh's
#                                   lines and run: the join's answer on the dispatching thread
#   queued-cpp.inc                  the same in C++, inside tests/package/readme/ReadmeQueued.cpp
#   brokered-c.inc                  the brokered C fragment, compiled inside
#                                   tests/package/readme/ReadmeBrokered.c with pkg-config
#                                   lumo_media_remote_testkit's flags, and run: the broker
#                                   killed, on_lost heard, a new broker serves
#   mixed-install.sh                the install of the 64-bit client with the 32-bit broker and
#                                   the brokered host's build and run, from the clone with
#                                   HOME=WORK/mixed ($HOME/brokered-host/host.c: the fragment
#                                   inside ReadmeBrokered.c); the run's last lines must be
#   mixed-host.out                  the output the README shows: a 64-bit host, a 32-bit broker;
#                                   a 32-bit build's find_package then takes lib32/'s package
#   python-session.txt              "$ COMMAND" and its output: COMMAND is run from the clone
#                                   with P=$HOME/lumo, and its output, the prefix written $P,
#                                   must be the block's other lines
#
# A marker without a fence after it, a name given twice (also in two files), an
# unknown name or a missing one fails the check before anything is built; so does
# a link to a heading or a file that does not exist (tests/docs/check-links.py).
#
#   tests/package/readme-snippets.sh WORK [FILE.md...]   (WORK: an empty scratch folder;
#                                                         FILE.md: default README.md docs/*.md)
set -euo pipefail

work=$(realpath "$1")
shift
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
documents=("$@")
((${#documents[@]} > 0)) || documents=(README.md docs/*.md)
snippets=$work/snippets
expected=(first_host.cpp CMakeLists.txt first-host.sh first-host.out tap-first-host.sh tap-trace.sh plain-install.sh
  c-session.inc
  c-pkg-config.sh dlopen.inc queued-c.inc queued-cpp.inc brokered-c.inc mixed-install.sh mixed-host.out
  python-session.txt)

fail() {
  echo "readme-snippets: $*" >&2
  exit 1
}

# Writes each marked block of the documents into $snippets; fails on a marker
# without a fence after it, on an unfinished block and on a name given twice.
extract() {
  mkdir -p "$snippets"
  awk -v out="$snippets" '
    function fail(message) { print FILENAME ":" FNR ": " message > "/dev/stderr"; failed = 1; exit 1 }
    function unfinished(file) {
      if (inside) print file ": the block of snippet " name " has no closing fence" > "/dev/stderr"
      if (pending != "") print file ": <!-- snippet: " pending " --> ends the file" > "/dev/stderr"
      if (inside || pending != "") { failed = 1; exit 1 }
    }
    FNR == 1 && NR > 1 { unfinished(previous) }
    { previous = FILENAME }
    inside && $0 == indent "```" { close(file); inside = 0; next }
    inside {
      if ($0 != "" && substr($0, 1, length(indent)) != indent) fail("a line of snippet " name " leaves its block")
      print substr($0, length(indent) + 1) > file
      next
    }
    pending != "" {
      if (!match($0, /^ *```/)) fail("<!-- snippet: " pending " --> is not followed by a fenced block")
      indent = substr($0, 1, RLENGTH - 3); name = pending; pending = ""
      file = out "/" name; inside = 1; printf "" > file
      next
    }
    /^ *<!-- snippet: [^ ]+ -->$/ {
      pending = $3
      if (pending in seen) fail("snippet " pending " is marked twice")
      seen[pending] = 1
    }
    END {
      if (failed) exit 1
      unfinished(FILENAME)
    }
  ' "${documents[@]}"
  local name found
  for name in "${expected[@]}"; do
    [[ -f "$snippets/$name" ]] || fail "${documents[*]} mark no snippet $name"
  done
  for found in "$snippets"/*; do
    name=$(basename "$found")
    [[ " ${expected[*]} " == *" $name "* ]] || fail "${documents[*]} mark a snippet $name that nothing checks"
  done
  echo "readme-snippets: extracted ${expected[*]} from ${documents[*]}"
}

# Every link to a heading names a heading of its page (as GitHub spells their
# anchors), and every link to a file names one of the clone's.
check_links() {
  tests/docs/check-links.py "${documents[@]}" || fail "a link of ${documents[*]} names no heading or file"
}

# Runs snippet $1's commands from the clone with HOME=$2; the run's last lines
# must be snippet $3. $4 names the commands in messages.
run_as_written() {
  local script=$snippets/$1 home=$2 shown=$snippets/$3 what=$4 log=$work/$1.log
  echo "readme-snippets: running $what with HOME=$home:" && cat "$script"
  if ! (HOME=$home bash -euo pipefail "$script") 2>&1 | tee "$log"; then
    fail "$what failed"
  fi
  if ! diff <(tail -n "$(wc -l <"$shown")" "$log") "$shown"; then
    fail "the output of $what (<) is not what its page shows (>)"
  fi
}

# The first host, with the README's commands run as written.
check_first_host() {
  local home=$work/home
  mkdir -p "$home/first-host"
  cp "$snippets/first_host.cpp" "$snippets/CMakeLists.txt" "$home/first-host/"
  run_as_written first-host.sh "$home" first-host.out "the first host's commands"
  cmake -S "$home/first-host" -B "$work/first-host-strict" -G Ninja -DCMAKE_PREFIX_PATH="$home/lumo" \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  cmake --build "$work/first-host-strict"
  echo "readme-snippets: the first host builds as written, warning-free, and prints what the README shows"
}

# The installed tap in front of the first host, and its session replayed, as written.
check_tap_first_host() {
  local home=$work/home log=$work/tap-first-host.log
  echo "readme-snippets: running the tap's commands with HOME=$home:" && cat "$snippets/tap-first-host.sh"
  if ! (HOME=$home bash -euo pipefail "$snippets/tap-first-host.sh") >"$log" 2>&1; then
    cat "$log" >&2
    fail "the tap's commands failed"
  fi
  [[ $(tail -n 1 "$log") == "replay: 0 differences" ]] || fail "the tapped session did not replay: $(tail -n 5 "$log")"
  grep -q 'OrvoEngine::Create(.*) -> engine1$' "$home/first-host.transcript" || fail "no engine in the tap's transcript"
  echo "readme-snippets: the installed tap records the first host as written, and its session replays"
}

# The tapped session's transcript converted by the installed lumo-trace, as written.
check_tap_trace() {
  local home=$work/home
  echo "readme-snippets: running lumo-trace's command with HOME=$home:" && cat "$snippets/tap-trace.sh"
  (HOME=$home bash -euo pipefail "$snippets/tap-trace.sh") || fail "lumo-trace's command failed"
  tests/tap/check-trace.py "$home/first-host.transcript" "$home/first-host.trace.json" ||
    fail "the first host's trace is not well-formed"
  echo "readme-snippets: the installed lumo-trace converts the tapped session as written"
}

# The ordinary CMake build and install, as written.
check_plain_install() {
  local home=$work/plain file
  mkdir -p "$home"
  (HOME=$home bash -euo pipefail "$snippets/plain-install.sh") || fail "the ordinary CMake build and install failed"
  for file in lib/cmake/LumoMedia/LumoMediaConfig.cmake lib/cmake/LumoMedia/LumoMediaTestkitTargets.cmake \
    lib/liblumo_media.so.1 lib/lumo_media/testkit/libOrvoRTCSdk.so lib/liblumo_media_remote.so.1 lib/lumo_media_broker \
    lib/lumo_media/testkit/liblumo_sim_control_remote.so.1 lib/pkgconfig/lumo_media_remote_testkit.pc; do
    [[ -e "$home/lumo/$file" ]] || fail "the ordinary CMake install left no $file"
  done
  echo "readme-snippets: the ordinary CMake build installs the package and its test kit"
}

# The C fragment inside a complete host, built by the README's cc and pkg-config lines.
check_c_session() {
  local prefix=$1 folder=$work/c
  mkdir -p "$folder"
  cp tests/package/readme/ReadmeCSession.c "$folder/host.c"
  cp "$snippets/c-session.inc" "$folder/readme_session.inc"
  (cd "$folder" && P=$prefix bash -euo pipefail -x "$snippets/c-pkg-config.sh") || fail "the C hosts' cc line failed"
  "$folder/host" || fail "the C fragment's session failed"
  # The same fragment under the strictest warnings.
  # shellcheck disable=SC2046 # pkg-config prints one word per flag
  cc -std=c99 -Wall -Wextra -Wpedantic -Werror $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
    pkg-config --cflags lumo_media_c lumo_media_testkit) -fsyntax-only "$folder/host.c"
  echo "readme-snippets: the C fragment builds as written, warning-free, and runs a session on the stand-in"
}

# The run-time look-up, compiled and linked.
check_dlopen() {
  local prefix=$1 folder=$work/dlopen
  mkdir -p "$folder"
  cp tests/package/readme/ReadmeDlopen.cpp "$folder/host.cpp"
  cp "$snippets/dlopen.inc" "$folder/readme_dlopen.inc"
  # shellcheck disable=SC2046
  g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
    pkg-config --cflags lumo_media) "$folder/host.cpp" -o "$folder/host" -ldl
  echo "readme-snippets: the run-time look-up compiles and links as written"
}

# The queued-delivery fragments inside complete hosts, built and run on the stand-in.
check_queued() {
  local prefix=$1 folder=$work/queued
  mkdir -p "$folder/c" "$folder/cpp"
  cp tests/package/readme/ReadmeQueuedC.c "$folder/c/host.c"
  cp "$snippets/queued-c.inc" "$folder/c/readme_queued.inc"
  (cd "$folder/c" && P=$prefix bash -euo pipefail "$snippets/c-pkg-config.sh") || fail "the queued C host did not build"
  "$folder/c/host" || fail "the queued C fragment's session failed"
  cp tests/package/readme/ReadmeQueued.cpp "$folder/cpp/host.cpp"
  cp "$snippets/queued-cpp.inc" "$folder/cpp/readme_queued.inc"
  # shellcheck disable=SC2046 # pkg-config prints one word per flag
  g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
    pkg-config --cflags lumo_media lumo_media_testkit) "$folder/cpp/host.cpp" -o "$folder/cpp/host" \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --libs lumo_media lumo_media_testkit) \
    -Wl,-rpath,"$prefix/lib"
  "$folder/cpp/host" || fail "the queued C++ fragment's session failed"
  echo "readme-snippets: the queued-delivery fragments build as written and deliver on the host's thread"
}

# The brokered fragment inside a complete host, put into folder $1.
brokered_host() {
  mkdir -p "$1"
  cp tests/package/readme/ReadmeBrokered.c "$1/host.c"
  cp "$snippets/brokered-c.inc" "$1/readme_brokered.inc"
}

# The brokered host linked against the installed client and the test kit's
# control of the stand-in inside the broker, and run.
check_brokered() {
  local prefix=$1 folder=$work/brokered
  brokered_host "$folder"
  # shellcheck disable=SC2046 # pkg-config prints one word per flag
  cc -std=c99 -Wall -Wextra -Wpedantic -Werror $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" \
    pkg-config --cflags lumo_media_remote_testkit) "$folder/host.c" -o "$folder/host" \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --libs lumo_media_remote_testkit) \
    -Wl,-rpath,"$prefix/lib" -pthread
  "$folder/host" || fail "the brokered C fragment's session failed"
  echo "readme-snippets: the brokered fragment builds as written and survives the broker's loss"
}

# The install of the 64-bit client with the 32-bit broker, and the brokered host
# built and run against it, as written; the run's last lines must be the README's.
check_mixed_install() {
  local home=$work/mixed found
  brokered_host "$home/brokered-host"
  run_as_written mixed-install.sh "$home" mixed-host.out "the mixed install's commands"
  [[ ! -e "$home/lumo64/lib/lumo_media_broker" ]] || fail "the mixed install holds a broker beside the 64-bit client"
  # A 32-bit build's find_package takes lib32/'s package, the one in lib/ refusing it.
  found=$(cmake -S tests/package/find-package -B "$work/mixed-find-32" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
    -DCMAKE_PREFIX_PATH="$home/lumo64" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/linux-i686.cmake" \
    -DLUMO_COMPONENTS=testkit | grep -F 'LumoMedia 1.0.0 found in') || fail "a 32-bit build found no LumoMedia"
  [[ "$found" == *"found in $home/lumo64/lib32/cmake/LumoMedia" ]] || fail "a 32-bit build took another package: $found"
  echo "readme-snippets: the mixed install runs the brokered host as a 64-bit process with the 32-bit broker"
}

# The Python session's command, run as written; its output must be its page's.
check_python() {
  local prefix=$1 command output
  command=$(head -n 1 "$snippets/python-session.txt")
  [[ "$command" == '$ '* ]] || fail "python-session.txt does not start with \"\$ COMMAND\""
  command=${command#'$ '}
  echo "readme-snippets: \$ $command (P=$prefix)"
  output=$(P=$prefix bash -euo pipefail -c "$command") || fail "the Python session failed: $output"
  output=${output//"$prefix"/\$P}
  if ! diff <(echo "$output") <(tail -n +2 "$snippets/python-session.txt"); then
    fail "the Python session's output (<) is not what its page shows (>)"
  fi
  echo "readme-snippets: the Python session prints what its page shows"
}

extract
check_links
check_first_host
check_tap_first_host
check_tap_trace
check_plain_install
check_c_session "$work/home/lumo"
check_dlopen "$work/home/lumo"
check_queued "$work/home/lumo"
check_brokered "$work/home/lumo"
check_mixed_install
check_python "$work/home/lumo"
echo "readme-snippets: every snippet of ${documents[*]} builds and runs as written"
