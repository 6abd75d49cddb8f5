#!/usr/bin/env bash
# The window's benchmark: a search of about 1,000,000 and one of about 3,000,000
# rows through the main window (offscreen, bench/window_bench: OnFind until the
# last row is shown), against pelkin-find on one thread on the same tree to
# /dev/null, in alternating runs, warm cache. Prints medians and spreads, the
# ratios, peak memory and what the window keeps after the list is emptied, each
# against its target.
#
#   bench/window.sh [RUNS]   (default 5)
#
# The trees are generated once by bench/make_corpus into build/bench-corpus/
# (205 MB and 615 MB); the find text "lock", case ignored, gives 1,002,960 and
# 3,012,130 rows there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-window
corpora=$root/build/bench-corpus
runs=${1:-5}
find_text=lock

"$root/scripts/deps.sh" --bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPELKIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target pelkin-find window_bench make_corpus >/dev/null
find_bin=$build/cli/pelkin-find
window_bin=$build/bench/window_bench

# The window runs the search on one thread, as its dialog must: so does pelkin-find here.
threads=(-j 1)

out=$build/window-results
rm -rf "$out"
mkdir -p "$out"
sizes=(205 615)
for size in "${sizes[@]}"; do
    corpus=$corpora/window-$size
    if [[ ! -d "$corpus" ]]; then
        mkdir -p "$corpora"
        "$build/bench/make_corpus" "$corpus" "$size" >/dev/null
    fi
    "$find_bin" "${threads[@]}" "$find_text" "$corpus" >/dev/null  # into the cache
done

export QT_QPA_PLATFORM=offscreen
for ((run = 1; run <= runs; ++run)); do
    for size in "${sizes[@]}"; do
        corpus=$corpora/window-$size
        /usr/bin/time -f '%e %M %U %S' -o "$out/find-$size-$run" "$find_bin" "${threads[@]}" "$find_text" "$corpus" >/dev/null
        "$window_bin" "$find_text" "$corpus" >"$out/window-$size-$run" 2>/dev/null
    done
    echo "run $run of $runs done"
done

python3 "$root/bench/window_report.py" "$out" "${sizes[@]}"
