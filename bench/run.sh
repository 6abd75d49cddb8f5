#!/usr/bin/env bash
# The search benchmark: pelkin-find with its default threads and with one thread,
# against its floor (walk and read only, one thread), ripgrep with its default threads
# and with one, and GNU grep; warm cache, medians of runs that alternate between the
# commands. Then the whole-tree case on 1, 2, 4, 8 and all CPUs, the default against
# one thread on one and on two CPUs, many rows (every line with an 'e', into a file
# and into a pipe), their peak memory on 1 to 1024 threads against the stated bound,
# the time to the first row (many rows; one match early, on one thread against the
# walk, into a pipe and on a terminal), and a cold-cache case against the cold
# floor (the walk's files read by many readers at once) when the page cache can be
# dropped.
#
#   bench/run.sh [CORPUS_FOLDER]
#
# Without a folder it uses the Linux kernel source of Debian's linux-source-6.1
# package (unpacked once into build/bench-corpus/), or, when that package is not
# installed, a generated tree of about 300 MB (bench/make_corpus).
# Environment: RUNS (rounds, default 10), WARMUP (default 2), COLD_RUNS (default 3),
# ROWS_RUNS (rounds of the many-row cases, default 5), ROWS_OUT (the file the many
# rows go to, default one in /dev/shm).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-release
corpora=$root/build/bench-corpus
runs=${RUNS:-10}
warmup=${WARMUP:-2}
cold_runs=${COLD_RUNS:-3}
rows_runs=${ROWS_RUNS:-5}

"$root/scripts/deps.sh" bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKIN_BUILD_UI=OFF -DBUILD_TESTING=OFF -DPELKIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target pelkin-find pelkin-floor pelkin-cold-floor pelkin-walk-time make_corpus >/dev/null
find_bin=$build/cli/pelkin-find
floor_bin=$build/bench/pelkin-floor
cold_floor_bin=$build/bench/pelkin-cold-floor
walk_bin=$build/bench/pelkin-walk-time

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

# The same with the output into the file $rows_out.
peak_kb_to_file() {
    /usr/bin/time -f '%M' -o "$out/rss.tmp" "$@" >"$rows_out" 2>/dev/null || true
    tail -n 1 "$out/rss.tmp"
}

# A command given as arguments with its output into $rows_out, or into a pipe read
# by cat, as one command line for alternate.
into_file() { q sh -c "$(q "$@") > $(q "$rows_out")"; }
into_pipe() { q sh -c "$(q "$@") | cat > /dev/null"; }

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

echo "== many rows (whole tree)"
# Every line holding an 'e': about 22 million rows, 2.5 GB of output. Into a file in
# memory (tmpfs) and into a pipe read by cat; case matched, as rg matches it by
# default, and then case ignored (pelkin-find's default) against rg -i.
rows_out=${ROWS_OUT:-$(mktemp /dev/shm/pelkin-bench-rows.XXXXXX)}
trap 'rm -f "$rows_out"' EXIT
many=e
pelkin_rows=("$find_bin" -s -p '*.*' -- "$many" "$corpus")
pelkin_rows1=("$find_bin" -j1 -s -p '*.*' -- "$many" "$corpus")
rg_rows=(rg -nFa -uuu "${whole_glob[@]}" -- "$many" "$corpus")
rg_rows1=(rg -j1 -nFa -uuu "${whole_glob[@]}" -- "$many" "$corpus")
alternate rows-file "$rows_runs" -- \
    pelkin "$(into_file "${pelkin_rows[@]}")" \
    pelkin-j1 "$(into_file "${pelkin_rows1[@]}")" \
    rg "$(into_file "${rg_rows[@]}")" \
    rg-j1 "$(into_file "${rg_rows1[@]}")"
alternate rows-pipe "$rows_runs" -- \
    pelkin "$(into_pipe "${pelkin_rows[@]}")" \
    pelkin-j1 "$(into_pipe "${pelkin_rows1[@]}")" \
    rg "$(into_pipe "${rg_rows[@]}")" \
    rg-j1 "$(into_pipe "${rg_rows1[@]}")"
alternate rows-nocase "$rows_runs" -- \
    pelkin "$(into_file "$find_bin" -p '*.*' -- "$many" "$corpus")" \
    pelkin-j1 "$(into_file "$find_bin" -j1 -p '*.*' -- "$many" "$corpus")" \
    rg "$(into_file rg -i -nFa -uuu "${whole_glob[@]}" -- "$many" "$corpus")" \
    rg-j1 "$(into_file rg -j1 -i -nFa -uuu "${whole_glob[@]}" -- "$many" "$corpus")"
peak_kb_to_file "${pelkin_rows[@]}" >"$out/rows.pelkin.rss"
peak_kb_to_file "${pelkin_rows1[@]}" >"$out/rows.pelkin-j1.rss"
/usr/bin/time -f '%M' -o "$out/rows.floor.rss" "$floor_bin" '*.*' "$corpus" 2>/dev/null || true
"${pelkin_rows[@]}" >"$rows_out" || true
wc -lc <"$rows_out" >"$out/rows.rows"
if ! cmp -s <("${pelkin_rows[@]}" 2>&1) <("${pelkin_rows1[@]}" 2>&1); then
    echo "different" >"$out/rows.differs"
fi
echo "== context (whole tree): -C 2 against ripgrep's"
alternate context "$rows_runs" -- \
    pelkin "$(into_file "$find_bin" -s -C 2 -p '*.*' -- "$common" "$corpus")" \
    rg "$(into_file rg -C 2 -nFa -uuu "${whole_glob[@]}" -- "$common" "$corpus")"
python3 - "$out" <<'PY' | tee "$out/context.txt"
import glob, json, statistics, sys
times = {}
for name in sorted(glob.glob(f"{sys.argv[1]}/context.round*.json")):
    for result in json.load(open(name))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
for command, t in times.items():
    print(f"{command:8} median {statistics.median(t):.3f} s [{min(t):.3f}-{max(t):.3f}]")
PY
rm -f "$rows_out"

echo "== memory with many rows (whole tree)"
# Peak resident memory of the many-row case on 1, 2, 15, 64 and 1024 threads, into a
# file and into a pipe, against the bound pelkin-find(1) states: the one-thread
# figure into a file, plus 144 MiB (rows held back, as the allocator keeps them, and
# folder listings read ahead), plus 2 MiB a thread.
rows_out=${ROWS_OUT:-$(mktemp /dev/shm/pelkin-bench-rows.XXXXXX)}
memory_threads=(1 2 15 64 1024)
for threads in "${memory_threads[@]}"; do
    rows_j=("$find_bin" -j"$threads" -s -p '*.*' -- "$many" "$corpus")
    peak_kb_to_file "${rows_j[@]}" >"$out/memory.j$threads.file.rss"
    /usr/bin/time -f '%M' -o "$out/rss.tmp" sh -c "$(q "${rows_j[@]}") | cat > /dev/null" 2>/dev/null || true
    tail -n 1 "$out/rss.tmp" >"$out/memory.j$threads.pipe.rss"
done
rm -f "$rows_out"
one=$(cat "$out/memory.j1.file.rss")
{
    printf '%-8s %12s %12s %12s  %s\n' threads 'file kB' 'pipe kB' 'bound kB' met
    for threads in "${memory_threads[@]}"; do
        file_kb=$(cat "$out/memory.j$threads.file.rss")
        pipe_kb=$(cat "$out/memory.j$threads.pipe.rss")
        bound=$((one + 144 * 1024 + threads * 2048))
        met=yes
        if ((file_kb > bound || pipe_kb > bound)); then met=NO; fi
        printf '%-8s %12s %12s %12s  %s\n' "$threads" "$file_kb" "$pipe_kb" "$bound" "$met"
    done
} | tee "$out/memory.txt"

echo "== time to the first row (whole tree, many rows)"
python3 "$root/bench/first_row.py" "$out/first-row.round0.json" "$runs" \
    pelkin "$(q "${pelkin_rows[@]}")" \
    pelkin-j1 "$(q "${pelkin_rows1[@]}")" \
    rg "$(q "${rg_rows[@]}")" \
    rg-j1 "$(q "${rg_rows1[@]}")"

echo "== time to the first row (whole tree, one match early), into a pipe and on a terminal, against the walk"
early="Linus Torvalds"
for output in pipe pty; do
    flag=()
    [[ $output == pty ]] && flag=(--pty)
    python3 "$root/bench/first_row.py" "${flag[@]}" "$out/first-row-early-$output.json" "$runs" \
        pelkin "$(q "$find_bin" -s -p '*.*' -- "$early" "$corpus")" \
        pelkin-j1 "$(q "$find_bin" -j1 -s -p '*.*' -- "$early" "$corpus")"
done
for ((round = 0; round < runs; ++round)); do
    "$walk_bin" '*.*' "$corpus"
done >"$out/walk.txt"
python3 - "$out" <<'PY' | tee "$out/first-row-early.txt"
import json, statistics, sys
out = sys.argv[1]
walk = [float(line.split()[0]) for line in open(f"{out}/walk.txt")]
print(f"walk alone (one thread): median {statistics.median(walk) * 1e3:.1f} ms [{min(walk) * 1e3:.1f}-{max(walk) * 1e3:.1f}]")
for output in ("pipe", "pty"):
    for result in json.load(open(f"{out}/first-row-early-{output}.json"))["results"]:
        t = result["times"]
        if not t:
            print(f"{output:4} {result['command']:10} printed no row")
            continue
        print(f"{output:4} {result['command']:10} first row: median {statistics.median(t) * 1e3:.1f} ms "
              f"[{min(t) * 1e3:.1f}-{max(t) * 1e3:.1f}]")
PY

drop='sync; echo 3 > /proc/sys/vm/drop_caches'
if [[ -w /proc/sys/vm/drop_caches ]] && sh -c "$drop" 2>/dev/null; then
    echo "== cold cache (whole tree)"
    alternate cold "$cold_runs" --prepare "$(q sh -c "$drop")" -- \
        floor "$(q "$cold_floor_bin" '*.*' "$corpus")" \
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
