#!/usr/bin/env bash
# The search benchmark: pelkin-find with its default threads and with one thread,
# against its floor (walk and read only, one thread), ripgrep with its default threads
# and with one, and GNU grep; warm cache, medians of runs that alternate between the
# commands. Then the whole-tree case on 1, 2, 4, 8 and all CPUs, the default against
# one thread on one and on two CPUs, and a cold-cache case when the page cache can be
# dropped.
#
#   bench/run.sh [CORPUS_FOLDER]
#
# Without a folder it uses the Linux kernel source of Debian's linux-source-6.1
# package (unpacked once into build/bench-corpus/), or, when that package is not
# installed, a generated tree of about 300 MB (bench/make_corpus).
# Environment: RUNS (rounds, default 10), WARMUP (default 2), COLD_RUNS (default 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-release
corpora=$root/build/bench-corpus
runs=${RUNS:-10}
warmup=${WARMUP:-2}
cold_runs=${COLD_RUNS:-3}

"$root/scripts/deps.sh" --bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKIN_BUILD_UI=OFF -DBUILD_TESTING=OFF -DPELKIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target pelkin-find pelkin-floor make_corpus >/dev/null
find_bin=$build/cli/pelkin-find
floor_bin=$build/bench/pelkin-floor

corpus=${1:-}
if [[ -z "$corpus" ]]; then
    mkdir -p "$corpora"
    tarball=/usr/src/linux-source-6.1.tar.xz
    if [[ -f "$tarball" ]]; then
        corpus=$corpora/linux-source-6.1
        if [[ ! -d "$corpus" ]]; then
            echo "Unpacking $tarball ..."
            tar -xJf "$tarball" -C "$corpora"
        fi
    else
        corpus=$corpora/generated
        if [[ ! -d "$corpus" ]]; then
            "$build/bench/make_corpus" "$corpus" 300
        fi
    fi
fi
corpus=$(cd "$corpus" && pwd)

rare=hrtimer_forward_now
common="static inline"
out=$build/bench-results
rm -rf "$out"
mkdir -p "$out"
cpus=$(nproc)

# The pattern *.* matches the full path: with a dot in the corpus path it takes every file.
whole_glob=()
whole_include=()
if [[ "$corpus" != *.* ]]; then
    whole_glob=(-g '*.*')
    whole_include=(--include='*.*')
fi

echo "Warming the cache ..."
"$floor_bin" '*.*' "$corpus" 2>/dev/null
"$floor_bin" '*.*' "$corpus" 2>/dev/null

export LC_ALL=C
q() { printf '%q ' "$@"; }

# alternate NAME ROUNDS [HYPERFINE_OPTION...] -- LABEL COMMAND [LABEL COMMAND...]
# Runs every command once a round, the order turning each round, after WARMUP
# untimed runs of each; hyperfine writes one JSON file a round.
alternate() {
    local name=$1 rounds=$2
    shift 2
    local options=()
    while [[ "$1" != "--" ]]; do
        options+=("$1")
        shift
    done
    shift
    local labels=() commands=()
    while (($# > 0)); do
        labels+=("$1")
        commands+=("$2")
        shift 2
    done
    local count=${#labels[@]} round i
    for ((i = 0; i < count; ++i)); do
        for ((round = 0; round < warmup; ++round)); do
            eval "${commands[i]}" >/dev/null 2>&1 || true
        done
    done
    for ((round = 0; round < rounds; ++round)); do
        local order=()
        for ((i = 0; i < count; ++i)); do
            local k=$(((i + round) % count))
            order+=(-n "${labels[k]}" "${commands[k]}")
        done
        hyperfine --shell=none --ignore-failure --runs 1 --warmup 0 --style none "${options[@]}" \
            --export-json "$out/$name.round$round.json" "${order[@]}" >/dev/null
    done
}

# Peak resident memory in kB of one run of a command given as arguments.
peak_kb() {
    /usr/bin/time -f '%M' -o "$out/rss.tmp" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$out/rss.tmp"
}

# run_case NAME PATTERN, with the arguments in the arrays P (pelkin-find), R (rg) and G (grep).
run_case() {
    local name=$1 pattern=$2
    local pelkin=("$find_bin" "${P[@]}" -p "$pattern" -- "$corpus")
    local pelkin1=("$find_bin" -j1 "${P[@]}" -p "$pattern" -- "$corpus")
    echo "== $name"
    alternate "$name" "$runs" -- \
        floor "$(q "$floor_bin" "$pattern" "$corpus")" \
        pelkin "$(q "${pelkin[@]}")" \
        pelkin-j1 "$(q "${pelkin1[@]}")" \
        rg "$(q rg -nFa -uuu "${R[@]}" "$corpus")" \
        rg-j1 "$(q rg -j1 -nFa -uuu "${R[@]}" "$corpus")" \
        grep "$(q grep -rnaF "${G[@]}" "$corpus")"
    peak_kb "${pelkin[@]}" >"$out/$name.pelkin.rss"
    peak_kb "${pelkin1[@]}" >"$out/$name.pelkin-j1.rss"
    /usr/bin/time -f '%M' -o "$out/$name.floor.rss" "$floor_bin" "$pattern" "$corpus" 2>"$out/$name.floor.txt" || true
    { "${pelkin[@]}" || true; } | wc -l >"$out/$name.rows"
    if ! cmp -s <("${pelkin[@]}" --rows 2>&1) <("${pelkin1[@]}" --rows 2>&1); then
        echo "different" >"$out/$name.differs"
    fi
}

P=(-s "$rare"); R=(-g '*.h' -- "$rare"); G=(--include='*.h' -- "$rare")
run_case 1-rare-case '*.h'
P=("$rare"); R=(-i -g '*.h' -- "$rare"); G=(-i --include='*.h' -- "$rare")
run_case 2-rare-nocase '*.h'
P=(-s "$common"); R=(-g '*.h' -- "$common"); G=(--include='*.h' -- "$common")
run_case 3-common '*.h'
P=(-s -w "$rare"); R=(-w -g '*.h' -- "$rare"); G=(-w --include='*.h' -- "$rare")
run_case 4-rare-word '*.h'
P=(-s "$rare"); R=("${whole_glob[@]}" -- "$rare"); G=("${whole_include[@]}" -- "$rare")
run_case 5-whole-tree '*.*'

echo "== scaling (whole tree)"
scaling=()
counts=(1 2 4 8)
# All CPUs as well, unless that count is already there (its runs would merge under one label).
if [[ " ${counts[*]} " != *" $cpus "* ]]; then
    counts+=("$cpus")
fi
for threads in "${counts[@]}"; do
    scaling+=("j$threads" "$(q "$find_bin" -j"$threads" -s "$rare" -p '*.*' -- "$corpus")")
done
alternate scaling "$runs" -- "${scaling[@]}"

echo "== one and two CPUs (whole tree)"
for cpuset in 0 0,1; do
    alternate "cpus-$cpuset" "$runs" -- \
        default "$(q taskset -c "$cpuset" "$find_bin" -s "$rare" -p '*.*' -- "$corpus")" \
        j1 "$(q taskset -c "$cpuset" "$find_bin" -j1 -s "$rare" -p '*.*' -- "$corpus")"
done

drop='sync; echo 3 > /proc/sys/vm/drop_caches'
if [[ -w /proc/sys/vm/drop_caches ]] && sh -c "$drop" 2>/dev/null; then
    echo "== cold cache (whole tree)"
    alternate cold "$cold_runs" --prepare "$(q sh -c "$drop")" -- \
        pelkin "$(q "$find_bin" -s "$rare" -p '*.*' -- "$corpus")" \
        pelkin-j1 "$(q "$find_bin" -j1 -s "$rare" -p '*.*' -- "$corpus")" \
        rg "$(q rg -nFa -uuu "${whole_glob[@]}" -- "$rare" "$corpus")" \
        rg-j1 "$(q rg -j1 -nFa -uuu "${whole_glob[@]}" -- "$rare" "$corpus")"
    "$floor_bin" '*.*' "$corpus" 2>/dev/null  # warm again
else
    echo "The page cache cannot be dropped here (needs root and a writable /proc/sys/vm/drop_caches): cold-cache case skipped." \
        | tee "$out/cold.skipped"
fi

python3 "$root/bench/report.py" "$out" "$corpus"
