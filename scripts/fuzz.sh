#!/usr/bin/env bash
# Fuzzes every target (or those named) for longer than the test command does.
#   ./scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# Targets: wildcard, search_run, row_split. Default: 600 seconds each.
# New inputs collect in build/fuzz/corpus-work/<target>; an input that made a
# target fail is written to build/fuzz/artifacts/<target>/ and should be
# committed as tests/fuzz/corpus/<target>/regression-<what> once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(wildcard search_run row_split)
fi

./scripts/deps.sh test
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELKIN_FUZZ=ON -DBUILD_TESTING=ON -DPELKIN_BUILD_BENCH=OFF
cmake --build build/fuzz --parallel "$(nproc)" --target pelkin_fuzz_targets

status=0
for target in "${targets[@]}"; do
    binary=build/fuzz/tests/fuzz/${target}_fuzz
    if [[ ! -x $binary ]]; then
        echo "fuzz.sh: no target $target (not built in this tree)" >&2
        continue
    fi
    work=build/fuzz/corpus-work/$target
    artifacts=build/fuzz/artifacts/$target
    mkdir -p "$work" "$artifacts"
    echo "== $target for $seconds s"
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$work" "tests/fuzz/corpus/$target" || status=1
done
exit $status
