#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test:
# the Release build, then the Debian packages (dpkg-buildpackage) checked (lintian, their
# files, a search from them unpacked, a clean Debian root where mmdebstrap is there;
# installed and removed with apt-get where PELKIN_TEST_INSTALL=1, as in CI) and made
# again to see that they are reproducible, then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then every test again with the plain-byte loops
# (as on processors without x86 vectors), then the engine, pelkin-find and their tests
# with ThreadSanitizer (the parallel search above all), and the window's searches with it,
# then each fuzz target for a few seconds (clang, libFuzzer) with its committed
# regression inputs. The writers' churn (pelkin-find on a tree that two writers keep
# changing, about a minute) runs after the Release and the plain-byte tests, as a step
# of its own (label churn).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage says how long it took; at the end (also when one fails) every stage's
# time is listed again with the whole command's.
stage_times=()
stage() {
    local name=$1 start=$SECONDS
    shift
    echo "=== $name"
    "$@"
    stage_times+=("$(printf '%6d s  %s' $((SECONDS - start)) "$name")")
    echo "=== $name: $((SECONDS - start)) s"
}
print_stage_times() {
    echo "=== Time of each stage"
    if ((${#stage_times[@]} > 0)); then printf '%s\n' "${stage_times[@]}"; fi
    printf '%6d s  the whole test command\n' "$SECONDS"
}
trap print_stage_times EXIT

stage "what is missing installed" ./scripts/deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Sanitizer findings fail the test that caused them, with a stack trace.
# Leak reports are suppressed only for third-party libraries (tests/lsan.supp).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# run_tests DIR [CTEST_OPTION...]
# Every test fails the command on its first failure, except those labelled desktop:
# they drive real X and Wayland servers, a window manager and Orca, whose own
# deadlines a loaded machine can miss, so one that fails is run once more (its first
# failure stays in the log). Each such check says in its file what the second try is for.
run_tests() {
    local dir=$1
    shift
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 900 -LE '^desktop$' "$@"
    if ctest --test-dir "$dir" -N -L '^desktop$' "$@" | grep -q '^ *Test *#'; then
        ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 900 --repeat until-pass:2 \
            -L '^desktop$' "$@"
    fi
}

# build_and_test DIR [CMAKE_OPTION...] [-- CTEST_OPTION...]
build_and_test() {
    local dir=$1
    shift
    local configure=()
    while (($# > 0)) && [[ "$1" != "--" ]]; do
        configure+=("$1")
        shift
    done
    if (($# > 0)); then shift; fi
    cmake -S . -B "$dir" -G Ninja -DPELKIN_WERROR=ON -DBUILD_TESTING=ON "${configure[@]}"
    cmake --build "$dir" --parallel "$jobs"
    run_tests "$dir" "$@"
}

# The Debian packages are made twice, under another umask, time zone, locale and build
# folder each time, and must come out byte for byte the same, -dbgsym packages too.
first_settings() { (umask 022 && TZ=UTC LC_ALL=C "$@"); }
make_packages_again() {
    (umask 002 && TZ=CHAST-12:45 LC_ALL=C.UTF-8 ./scripts/package.sh --output build/package-again \
        --work build/deb-again/elsewhere)
    ./packaging/check_reproducible.sh build/package build/package-again
}

# scripts/package.sh makes the Release build with Debian's hardening flags, whose tests
# run next, and the Debian packages and the source package with dpkg-buildpackage,
# which are checked after the tests.
stage "Release build and packages" first_settings ./scripts/package.sh --source build/release -DPELKIN_WERROR=ON \
    -DBUILD_TESTING=ON -DPELKIN_BUILD_BENCH=ON
stage "Release tests" run_tests build/release
stage "writers' churn" run_tests build/release -C churn -L '^churn$'
stage "package checks" ./packaging/check_package.sh build/package/pelkin-find_*.deb build/package/pelkin_*.deb
stage "packages made again, compared" make_packages_again
stage "source package built on a clean root" ./packaging/check_build_root.sh build/package/pelkin_*.dsc
stage "packages of a tree inside another repository dated by debian/changelog" ./packaging/check_source_date.sh
stage "AddressSanitizer and UBSan" build_and_test build/sanitize -DCMAKE_BUILD_TYPE=Debug -DPELKIN_SANITIZE=ON -DPELKIN_BUILD_BENCH=OFF
stage "plain-byte loops" build_and_test build/scalar -DCMAKE_BUILD_TYPE=Release -DPELKIN_NO_VECTORS=ON -DPELKIN_BUILD_BENCH=OFF
stage "writers' churn, plain-byte loops" run_tests build/scalar -C churn -L '^churn$'
stage "ThreadSanitizer" build_and_test build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKIN_TSAN=ON -DPELKIN_BUILD_UI=OFF -DPELKIN_BUILD_BENCH=OFF \
    -- -L '^(engine|cli|hostile|parallel)$'
# The window's search path under ThreadSanitizer: the search's threads and the window's
# thread through OnFind. Qt is not built with it; tests/tsan_qt.supp leaves out the
# allocator calls of Qt's own libraries, and nothing else.
window_under_tsan() {
    cmake -S . -B build/tsan-ui -G Ninja -DPELKIN_WERROR=ON -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPELKIN_TSAN=ON -DPELKIN_BUILD_BENCH=OFF
    cmake --build build/tsan-ui --parallel "$jobs" --target tst_searchthreads tst_parallelfind cellwidthmeter_tests rowstore_tests
    TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$PWD/tests/tsan_qt.supp" run_tests build/tsan-ui -L '^window$'
}
stage "ThreadSanitizer over the window's searches" window_under_tsan

# Fuzz targets only: a short run of each, and every committed corpus input.
build_fuzz_targets() {
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPELKIN_FUZZ=ON -DBUILD_TESTING=ON -DPELKIN_BUILD_BENCH=OFF -DPELKIN_WERROR=ON
    cmake --build build/fuzz --parallel "$jobs" --target pelkin_fuzz_targets
}
stage "fuzz targets built" build_fuzz_targets
stage "fuzzing" run_tests build/fuzz -L '^fuzz$'
