#!/usr/bin/env bash
# The search benchmark: pelkin-find against its floor (walk and read only) and
# against ripgrep on one thread and GNU grep, warm cache, medians of several runs.
#
#   bench/run.sh [CORPUS_FOLDER]
#
# Without a folder it uses the Linux kernel source of Debian's linux-source-6.1
# package (unpacked once into build/bench-corpus/), or, when that package is not
# installed, a generated tree of about 300 MB (bench/make_corpus).
# Environment: RUNS (default 10), WARMUP (default 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench-release
corpora=$root/build/bench-corpus
runs=${RUNS:-10}
warmup=${WARMUP:-2}

"$root/scripts/deps.sh" --bench

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELKIN_BUILD_UI=OFF -DPELKIN_BUILD_TESTS=OFF >/dev/null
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
mkdir -p "$out"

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

# run_case NAME PATTERN, with the arguments in the arrays P (pelkin-find), R (rg) and G (grep).
run_case() {
    local name=$1 pattern=$2
    local pelkin=("$find_bin" "${P[@]}" -p "$pattern" -- "$corpus")
    echo
    echo "== $name"
    hyperfine --shell=none --ignore-failure --warmup "$warmup" --runs "$runs" --style basic \
        --export-json "$out/$name.json" \
        -n floor "$(q "$floor_bin" "$pattern" "$corpus")" \
        -n pelkin "$(q "${pelkin[@]}")" \
        -n rg "$(q rg -j1 -nFa -uuu "${R[@]}" "$corpus")" \
        -n grep "$(q grep -rnaF "${G[@]}" "$corpus")"
    /usr/bin/time -f '%M' -o "$out/$name.pelkin.rss" "${pelkin[@]}" >/dev/null || true
    /usr/bin/time -f '%M' -o "$out/$name.floor.rss" "$floor_bin" "$pattern" "$corpus" 2>"$out/$name.floor.txt" || true
    { "${pelkin[@]}" || true; } | wc -l >"$out/$name.rows"
}

P=(-c "$rare"); R=(-g '*.h' -- "$rare"); G=(--include='*.h' -- "$rare")
run_case 1-rare-case '*.h'
P=("$rare"); R=(-i -g '*.h' -- "$rare"); G=(-i --include='*.h' -- "$rare")
run_case 2-rare-nocase '*.h'
P=(-c "$common"); R=(-g '*.h' -- "$common"); G=(--include='*.h' -- "$common")
run_case 3-common '*.h'
P=(-c -w "$rare"); R=(-w -g '*.h' -- "$rare"); G=(-w --include='*.h' -- "$rare")
run_case 4-rare-word '*.h'
P=(-c "$rare"); R=("${whole_glob[@]}" -- "$rare"); G=("${whole_include[@]}" -- "$rare")
run_case 5-whole-tree '*.*'

python3 "$root/bench/report.py" "$out" "$corpus"
