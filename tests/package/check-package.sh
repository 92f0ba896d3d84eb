#!/usr/bin/env bash
# The package as a packager and its hosts see it, run from the source tree's root
# by ./dev.sh package (which installs what it needs first): the ordinary CMake
# build and install without presets (its tests run too), a production host and the
# example host against that install, find_package's refusals, C, dlopen and Python
# hosts from the install with its test kit (hosts-from-install.sh), a host that
# takes the source tree in through add_subdirectory and, last, the README's
# snippets built and run as written (readme-snippets.sh).
# Usage: check-package.sh all PLAIN_BUILD_DIR
#        check-package.sh no-engine-file PREFIX   (fails when a file under PREFIX carries the engine's name)
# JOBS=<n> caps the parallel test runs of the plain build (default: every core).
set -euo pipefail

JOBS=${JOBS:-$(nproc)}

# The build a packager runs: plain cmake, Release, the default generator, no
# preset; tests are built and run, since this is the top-level project.
plain_build() {
  rm -rf "$PLAIN_BUILD_DIR"
  cmake -S . -B "$PLAIN_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$PLAIN_BUILD_DIR"
  ctest --test-dir "$PLAIN_BUILD_DIR" --output-on-failure --parallel "$JOBS"
}

# Fails when a file under $1 carries the engine's name.
check_no_engine_file() {
  local found
  found=$(find "$1" -name '*OrvoRTCSdk*')
  if [[ -n "$found" ]]; then
    printf 'check-package: the default install holds files under the engine'"'"'s name:\n%s\n' "$found" >&2
    exit 1
  fi
  echo "check-package: the default install holds no file under the engine's name"
}

# Builds tests/package/production-host against the product in prefix $1, the
# engine library's folder $2 given to the linker as a search path only, shows its
# link line and NEEDED entries, fails if either names the engine library, and runs
# it with the engine library taken from $2.
check_production_host() {
  local prefix=$1 engine_dir=$2 build=$3 link needed
  cmake -S tests/package/production-host -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DENGINE_DIR="$engine_dir"
  cmake --build "$build"
  link=$(ninja -C "$build" -t commands production-host | tail -n 1)
  needed=$(readelf -d "$build/production-host" | grep NEEDED)
  printf 'production host link line:\n  %s\nproduction host NEEDED entries:\n%s\n' "$link" "$needed"
  if grep -q 'OrvoRTCSdk' <<<"$link$needed"; then
    echo "check-package: the production host links the engine library" >&2
    exit 1
  fi
  LD_LIBRARY_PATH="$engine_dir" "$build/production-host"
}

# Runs the configure step of tests/package/find-package with "${@:3}" and fails
# unless it fails with a message matching $2; $1 names the case.
expect_lookup_refused() {
  local case=$1 pattern=$2 build output
  build=$(mktemp -d)
  if output=$(cmake -S tests/package/find-package -B "$build" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "${@:3}" 2>&1); then
    echo "check-package: find_package accepted $case" >&2
    exit 1
  fi
  rm -rf "$build"
  if ! grep -q -- "$pattern" <<<"$(tr -s ' \n' ' ' <<<"$output")"; then
    printf '%s\ncheck-package: find_package refused %s without saying "%s"\n' "$output" "$case" "$pattern" >&2
    exit 1
  fi
  echo "check-package: find_package refuses $case: $pattern"
}

# Each refused lookup: the test kit from a prefix that lacks it, an unknown
# component, and a 32-bit build against this 64-bit prefix $1.
check_refused_lookups() {
  expect_lookup_refused "a missing test kit" "component testkit is not installed" \
    -DCMAKE_PREFIX_PATH="$1" -DLUMO_COMPONENTS=testkit
  expect_lookup_refused "a misspelt component" "no component 'testkt'" \
    -DCMAKE_PREFIX_PATH="$1" -DLUMO_COMPONENTS=testkt
  expect_lookup_refused "a prefix of the wrong word size" "built for 64-bit, not for this 32-bit build" \
    -DCMAKE_PREFIX_PATH="$1" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/linux-i686.cmake"
}

# Builds and runs the example host from a copy of examples/ outside the source
# tree against prefix $1 (product and test kit), finding the package through
# CMAKE_PREFIX_PATH only; fails if the source tree shows up in the installed
# package files or on the example's compile lines.
check_example_host() {
  local prefix=$1 work=$2
  cp -r examples "$work/examples"
  cmake -S "$work/examples" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  cmake --build "$work/build"
  if grep -rlF -- "$PWD" "$prefix/include" "$prefix/lib/cmake" "$work/build/compile_commands.json"; then
    echo "check-package: the files above refer to the source tree $PWD" >&2
    exit 1
  fi
  "$work/build/example-host"
  ctest --test-dir "$work/build" --output-on-failure
}

# A host that takes the source tree in through add_subdirectory.
check_subdirectory_host() {
  cmake -S tests/package/subdirectory -B "$1" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DLUMO_MEDIA_SOURCE_DIR="$PWD"
  cmake --build "$1"
  ctest --test-dir "$1" --output-on-failure
}

check_package() {
  local work
  work=$(mktemp -d)
  # shellcheck disable=SC2064 # expand now: $work is local
  trap "rm -rf '$work'" EXIT
  plain_build
  cmake --install "$PLAIN_BUILD_DIR" --prefix "$work/product"
  echo "check-package: the default install:" && (cd "$work/product" && find . | sort)
  check_no_engine_file "$work/product"
  cmake --install "$PLAIN_BUILD_DIR" --prefix "$work/kit" --component testkit
  check_production_host "$work/product" "$work/kit/lib/lumo_media/testkit" "$work/production-host"
  echo "check-package: pkg-config lumo_media: $(PKG_CONFIG_PATH="$work/product/lib/pkgconfig" pkg-config --modversion lumo_media)," \
    "$(PKG_CONFIG_PATH="$work/product/lib/pkgconfig" pkg-config --cflags --libs lumo_media)"
  check_refused_lookups "$work/product"
  cmake --install "$PLAIN_BUILD_DIR" --prefix "$work/product" --component testkit
  check_example_host "$work/product" "$work"
  mkdir "$work/hosts" && tests/package/hosts-from-install.sh "$work/product" "$work/hosts"
  check_subdirectory_host "$work/subdirectory"
  mkdir "$work/readme" && tests/package/readme-snippets.sh "$work/readme"
  echo "check-package: plain build, install, production host, example host, hosts from the install and add_subdirectory host all passed"
}

case "${1:-}" in
  all)
    PLAIN_BUILD_DIR=${2:?check-package: all PLAIN_BUILD_DIR}
    check_package
    ;;
  no-engine-file)
    check_no_engine_file "${2:?check-package: no-engine-file PREFIX}"
    ;;
  *)
    echo "check-package: usage: check-package.sh all PLAIN_BUILD_DIR | no-engine-file PREFIX" >&2
    exit 2
    ;;
esac
