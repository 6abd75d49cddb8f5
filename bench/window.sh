#!/usr/bin/env bash
# The window's benchmark: searches through the main window (offscreen,
# bench/window_bench: OnFind until the last row is shown) against pelkin-find with
# its default threads, output to a file, with the one-thread forms of both beside
# them (pelkin-find -j 1, and the window searching on one thread as it used to), in
# alternating runs; medians. Three searches: a few rows of the Linux source tree, and
# about 1,000,000 and 3,000,000 rows of generated trees. Each warm (the tree in the
# cache), cold (the page cache dropped before each run; needs root) and on one CPU
# (taskset -c 0). Prints every figure against its target, with peak memory and what
# the window keeps after a later small search and after emptying the list.
#
#   bench/window.sh [LINUX_TREE]
#
# Environment: RUNS (warm and one-CPU rounds, default 5), COLD_RUNS (default 3).
# Without LINUX_TREE it uses build/bench-corpus/linux-source-6.1 (bench/run.sh unpacks
# it there), and leaves that search out when it is missing. The generated trees are
# made once by bench/make_corpus into build/bench-corpus/ (205 MB and 615 MB); the
# find text "lock", case ignored, gives 1,002,960 and 3,012,130 rows there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-window
corpora=$root/build/bench-corpus
runs=${RUNS:-5}
cold_runs=${COLD_RUNS:-3}

"$root/scripts/deps.sh" bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPELKIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target pelkin-find window_bench make_corpus >/dev/null
find_bin=$build/cli/pelkin-find
window_bin=$build/bench/window_bench

# Each search: its name, its find text, its tree.
names=() texts=() trees=()
linux=${1:-$corpora/linux-source-6.1}
if [[ -d "$linux" ]]; then
    names+=(linux) texts+=(hrtimer_forward_now) trees+=("$(cd "$linux" && pwd)")
else
    echo "No Linux source tree at $linux: its search is left out."
fi
for size in 205 615; do
    tree=$corpora/window-$size
    if [[ ! -d "$tree" ]]; then
        mkdir -p "$corpora"
        "$build/bench/make_corpus" "$tree" "$size" >/dev/null
    fi
    names+=("rows-$size") texts+=(lock) trees+=("$tree")
done

out=$build/window-results
rm -rf "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen

q() { printf '%q ' "$@"; }

# find_run FILE COMMAND...: runs pelkin-find once, its output into a file, its time
# (hyperfine, to the microsecond) into FILE as JSON.
find_run() {
    local file=$1
    shift
    hyperfine --shell=none --ignore-failure --runs 1 --warmup 0 --style none \
        --output="$out/find-output" --export-json "$file" "$(q "$@")" >/dev/null
}
# window_run FILE COMMAND...: runs window_bench once, its figures into FILE.
window_run() {
    local file=$1
    shift
    "$@" 2>/dev/null >"$file"
}

# round KIND NUMBER [PREFIX...]: every command on every search once, the order of
# the commands turning with the round; PREFIX goes before each (taskset).
drop='sync; echo 3 > /proc/sys/vm/drop_caches'
round() {
    local kind=$1 number=$2
    shift 2
    local prefix=("$@")
    local commands=(find find1 window window1)
    local turn=$((number % 4))
    commands=("${commands[@]:turn}" "${commands[@]:0:turn}")
    # Every other round backwards, so that no command mostly follows the same one: a
    # process that runs after one that freed much memory finds its pages faster.
    if ((number % 2 == 1)); then
        commands=("${commands[3]}" "${commands[2]}" "${commands[1]}" "${commands[0]}")
    fi
    for i in "${!names[@]}"; do
        local name=${names[$i]} text=${texts[$i]} tree=${trees[$i]}
        for command in "${commands[@]}"; do
            [[ "$kind" == cold ]] && sh -c "$drop"
            local file=$out/$kind-$name-$command-$number
            case $command in
            find) find_run "$file" "${prefix[@]}" "$find_bin" "$text" "$tree" ;;
            find1) find_run "$file" "${prefix[@]}" "$find_bin" -j 1 "$text" "$tree" ;;
            window) window_run "$file" "${prefix[@]}" "$window_bin" "$text" "$tree" ;;
            window1) window_run "$file" "${prefix[@]}" "$window_bin" -j 1 "$text" "$tree" ;;
            esac
        done
    done
}

for tree in "${trees[@]}"; do
    "$find_bin" -p '*' "$tree" "$tree" >/dev/null || true  # into the cache
done
for ((run = 1; run <= runs; ++run)); do
    round warm "$run"
    round cpu0 "$run" taskset -c 0
    echo "warm and one-CPU round $run of $runs done"
done
if [[ -w /proc/sys/vm/drop_caches ]] && sh -c "$drop" 2>/dev/null; then
    for ((run = 1; run <= cold_runs; ++run)); do
        round cold "$run"
        echo "cold round $run of $cold_runs done"
    done
else
    echo "The page cache cannot be dropped here (needs root): the cold runs are left out."
fi

echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$root/bench/window_report.py" "$out" "${names[@]}"
