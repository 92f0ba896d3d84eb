#!/usr/bin/env bash
# The one entry point for working on lumo_media. Each verb first installs the
# Debian packages it needs that are missing, then drives the CMake presets.
#
#   ./dev.sh demo          build (preset dev) and run the demo host lumo-demo
#   ./dev.sh test          configure, build and run every test (preset dev)
#   ./dev.sh test-linux32  the whole suite built with g++ -m32 (preset linux32)
#   ./dev.sh test-win32    the whole suite as 32-bit Windows binaries under wine, then the demo
#   ./dev.sh package       install into a temporary prefix, then build and run examples/ against it only
#   ./dev.sh abi-check     fail if the host-facing ABI differs from abi/liblumo_media.abi
#   ./dev.sh abi-baseline  rewrite abi/liblumo_media.abi after a deliberate ABI change
#   ./dev.sh bench         build the benchmarks (preset release), run them and print the table of
#                          name, library_ns, baseline_ns, ratio (medians of repeated runs) and
#                          ratio_noise (marked "noisy" above 20%) on stdout
#   ./dev.sh bench-smoke   build the benchmarks and run each once briefly, judging no figure
#   ./dev.sh test-sanitizers  the whole suite under ASan+UBSan (preset asan), then under TSan (preset tsan)
#   ./dev.sh fuzz          build the libFuzzer targets (preset fuzz, clang) and run each for
#                          LUMO_FUZZ_SECONDS (default 60) from its corpus; prints executions and coverage
#   ./dev.sh leaks         valgrind memcheck over every test executable and 1,000 Init/Uninit cycles
#                          followed by unloading the library (preset dev)
#   ./dev.sh tidy          clang-tidy (.clang-tidy) over our sources, with the dev build's compile commands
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
BENCH_PACKAGES=(libbenchmark-dev)
FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm-14)
LEAK_PACKAGES=(valgrind)
TIDY_PACKAGES=(clang-tidy)
ABI_BASELINE=abi/liblumo_media.abi
DEV_BUILD_DIR=build/dev # binaryDir of the dev preset
RELEASE_BUILD_DIR=build/release # binaryDir of the release preset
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

# Installs the dev build into a temporary prefix, then configures, builds and runs
# the example host from a copy of examples/ outside the source tree, finding the
# library through CMAKE_PREFIX_PATH only. Fails if the source tree shows up in the
# installed package files or on the example's compile lines.
check_package() {
  configure_dev
  cmake --build --preset dev --target lumo_media OrvoRTCSdk
  local work
  work=$(mktemp -d)
  # shellcheck disable=SC2064 # expand now: $work is local
  trap "rm -rf '$work'" EXIT
  cmake --install "$DEV_BUILD_DIR" --prefix "$work/prefix"
  cp -r examples "$work/examples"
  cmake -S "$work/examples" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  cmake --build "$work/build"
  if grep -rlF -- "$PWD" "$work/prefix/include" "$work/prefix/lib/cmake" "$work/build/compile_commands.json"; then
    echo "dev.sh: the files above refer to the source tree $PWD" >&2
    exit 1
  fi
  "$work/build/example-host"
  ctest --test-dir "$work/build" --output-on-failure
  echo "dev.sh: the example host built and ran against the installed package only"
}

# Configures the release preset and builds the benchmarks, reporting on the error
# stream so that standard output carries only the benchmark's table.
build_bench() {
  {
    ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    cmake --preset release
    cmake --build --preset release --target lumo-bench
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
    # Make wine's prefix once, before the tests start wine in parallel.
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init
    wineserver --wait
    test_preset win32
    # The demo host on the production target, under wine.
    WINEPATH="/usr/lib/gcc/i686-w64-mingw32/12-posix;/usr/i686-w64-mingw32/lib" WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml=" wine build/win32/bin/lumo-demo.exe
    ;;
  package)
    check_package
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
  bench)
    build_bench
    # Repetitions interleaved at random across the benchmarks, so that a change in
    # the machine's load falls on library and baseline alike.
    "$RELEASE_BUILD_DIR/bench/lumo-bench" --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true \
      --benchmark_min_time=0.1
    ;;
  bench-smoke)
    # Benchmarks are not tests: this shows that each still builds and runs.
    build_bench
    "$RELEASE_BUILD_DIR/bench/lumo-bench" --benchmark_min_time=0.001
    ;;
  test-sanitizers)
    ensure_packages "${BUILD_PACKAGES[@]}"
    test_preset asan
    test_preset tsan
    ;;
  fuzz)
    ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    cmake --preset fuzz
    cmake --build --preset fuzz
    for target in "${FUZZ_TARGETS[@]}"; do
      run_fuzz_target "$target"
    done
    ;;
  leaks)
    ensure_packages "${BUILD_PACKAGES[@]}" "${LEAK_PACKAGES[@]}"
    configure_dev
    cmake --build --preset dev
    for suite in "$DEV_BUILD_DIR"/tests/lumo_*_tests; do
      run_memcheck "$suite"
    done
    run_memcheck "$DEV_BUILD_DIR/tests/lumo_init_cycles"
    ;;
  tidy)
    ensure_packages "${BUILD_PACKAGES[@]}" "${TIDY_PACKAGES[@]}"
    configure_dev
    # Every unit of ours in the dev build's compile commands; headers by .clang-tidy.
    run-clang-tidy -p "$DEV_BUILD_DIR" -quiet -j "$(nproc)" \
      "^$PWD/(manager|commands|events|entry|simengine|tests|demo|fuzz|bench|examples)/"
    echo "dev.sh: clang-tidy found nothing in our sources"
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
