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

# Packages, wine, the shared build steps; the longer verbs are scripts in tools/.
# shellcheck source=tools/lib.sh
source tools/lib.sh

ABI_BASELINE=abi/liblumo_media.abi
ABI_SUPPRESSIONS=abi/liblumo_media.abignore # RtcManager's data members and size: never the host's
RELEASE_BUILD_DIR=build/release # binaryDir of the release preset

usage() {
  sed -n '2,/^set -e/ s/^# \{0,1\}//p' "$0"
}

# The ABI of the host-facing types as the dev build's liblumo_media.so has it.
write_abi() {
  ensure_groups abi
  configure_dev
  cmake --build --preset dev --target lumo_media
  abidw --no-corpus-path --no-show-locs --out-file "$1" "$DEV_BUILD_DIR/liblumo_media.so"
}

PLAIN_BUILD_DIR=build/plain # the ordinary build of ./dev.sh package, without presets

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
    tools/test-broker.sh linux
    ;;
  test-broker-wine)
    ensure_i386_architecture
    ensure_groups win32 win64 msabi
    tools/test-broker.sh wine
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
    tools/test-small.sh "${@:2}"
    ;;
  install)
    tools/install.sh "${@:2}"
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
    cmake --build --preset win32-msabi --target lumo_c_host_msabi
    ctest --preset win32-msabi --verbose -R '^capi\.MsabiHostSession$'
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
    # tests/leaks/Memcheck.cmake: each test executable under valgrind, side by side.
    ctest --preset leaks --parallel "$JOBS"
    ;;
  tidy)
    ensure_groups library tests tidy
    configure_dev
    # The headers that the build generates (flatc's frame header) must exist.
    cmake --build --preset dev --target lumo_remote_protocol
    # Every unit of ours in the dev build's compile commands; headers by .clang-tidy.
    run-clang-tidy -p "$DEV_BUILD_DIR" -quiet -j "$JOBS" \
      "^$PWD/(manager|commands|events|entry|simengine|tests|demo|fuzz|examples|capi|tap|remote|transcript)/"
    # bench/ in the release build, which alone builds the benchmarks; then the
    # units that only the Windows benchmark builds, on its harness (bench/harness).
    ensure_groups bench
    cmake --preset release
    cmake --build --preset release --target lumo_remote_protocol
    run-clang-tidy -p "$RELEASE_BUILD_DIR" -quiet -j "$JOBS" "^$PWD/bench/"
    clang-tidy -quiet bench/harness/Harness.cpp bench/RelayMain.cpp -- -std=c++20 -I"$PWD" -I"$PWD/bench/harness"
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
