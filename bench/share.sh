#!/usr/bin/env bash
# The share benchmark: searches of a folder on a network share, played by the share
# stand-in (tests/sharefs, pelkin-sharefs: a read-only FUSE pass-through that waits a
# given time on every request a share would send across the network and serves up to
# 1,024 at once), mounted afresh for every run so that each run starts cold. The Linux
# 6.1 tree and a tree of 500,000 tiny files, at 0.2, 1 and 5 ms a request:
# pelkin-find with its default against -j 1, 15, 64, 256 and 1024, ripgrep and ugrep
# (their default threads), and the window's OnFind (bench/window_bench); rounds that
# alternate the commands, medians and ranges, and the ratios the search is held to.
#
#   bench/share.sh [LINUX_TREE]
#
# Needs root or access to /dev/fuse (it says so and skips otherwise).
# Environment: RUNS (rounds, default 3); DELAYS (microseconds a request, default
# "200 1000 5000"); TREES (default "linux tiny"); TOOLS (default "default j1 j15 j64
# j256 j1024 rg ugrep window"); CAP (seconds a run may take before it is cut off and
# counted as "> CAP", default 300); BASELINE (a pelkin-find to run the -jN commands
# with, e.g. one built from an earlier commit whose -j N was a fixed count; without
# it they run this build, whose -j N is the count of workers it starts with);
# SHARE_BUILD (the build folder to use, default build/bench-share).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SHARE_BUILD:-$root/build/bench-share}
corpora=$root/build/bench-corpus
runs=${RUNS:-3}
delays=${DELAYS:-200 1000 5000}
trees=${TREES:-linux tiny}
tools=${TOOLS:-default j1 j15 j64 j256 j1024 rg ugrep window}
cap=${CAP:-300}

if ! [[ -r /dev/fuse && -w /dev/fuse ]]; then
    echo "bench/share.sh: mounting the share stand-in needs /dev/fuse and root or fuse access: skipped"
    exit 0
fi

"$root/scripts/deps.sh" bench test

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DPELKIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target pelkin-find pelkin-sharefs window_bench >/dev/null
find_bin=$build/cli/pelkin-find
share_bin=$build/tests/sharefs/pelkin-sharefs
window_bin=$build/bench/window_bench
fixed_bin=${BASELINE:-$find_bin}

linux=${1:-$corpora/linux-source-6.1}
if [[ ! -d "$linux" && " $trees " == *" linux "* ]]; then
    tarball=/usr/src/linux-source-6.1.tar.xz
    mkdir -p "$corpora"
    echo "Unpacking $tarball ..."
    tar -xJf "$tarball" -C "$corpora"
    linux=$corpora/linux-source-6.1
fi
tiny=$corpora/tiny-500k
if [[ " $trees " == *" tiny "* && ! -f "$tiny/.complete" ]]; then
    echo "Making $tiny (500 folders of 1,000 files of one or two lines) ..."
    rm -rf "$tiny"
    python3 - "$tiny" <<'PY'
import os, sys
top = sys.argv[1]
for d in range(500):
    folder = os.path.join(top, "d%03d" % d)
    os.makedirs(folder)
    for f in range(1000):
        with open(os.path.join(folder, "f%04d.txt" % f), "w") as out:
            out.write("tiny file %d of folder %d\n" % (f, d))
            if (d * 1000 + f) % 5000 == 0:
                out.write("hrtimer_forward_now\n")
open(os.path.join(top, ".complete"), "w").close()
PY
fi

# The mount point holds a dot, so that the default pattern *.* takes every file.
mnt=$(mktemp -d /tmp/pelkin-share.XXXXXX)
out=$build/share-results
rm -rf "$out"
mkdir -p "$out"
rows_out=$(mktemp /dev/shm/pelkin-share-rows.XXXXXX)
share_pid=
unmount() {
    if [[ -n "$share_pid" ]]; then
        umount -l "$mnt" 2>/dev/null || fusermount3 -u -z "$mnt" 2>/dev/null || true
        kill "$share_pid" 2>/dev/null || true
        wait "$share_pid" 2>/dev/null || true
        share_pid=
    fi
}
trap 'unmount; rm -rf "$mnt" "$rows_out"' EXIT

# mount TREE DELAY_US: the stand-in over TREE at $mnt, back once it is mounted.
mount_share() {
    local ready
    ready=$(mktemp -u /tmp/pelkin-share-ready.XXXXXX)
    mkfifo "$ready"
    "$share_bin" --delay-us "$2" --ready-fd 3 "$1" "$mnt" 3>"$ready" 2>>"$out/sharefs.log" &
    share_pid=$!
    if [[ -z "$(head -c 1 "$ready")" ]]; then
        rm -f "$ready"
        echo "bench/share.sh: the share stand-in could not mount (root or fuse access needed): skipped"
        exit 0
    fi
    rm -f "$ready"
}

# The command line of TOOL searching $mnt.
command_of() {
    local text=hrtimer_forward_now
    case $1 in
    default) echo "$(printf '%q' "$find_bin") -s $text $mnt" ;;
    j*) echo "$(printf '%q' "$fixed_bin") -j ${1#j} -s $text $mnt" ;;
    rg) echo "rg -nFa -uuu -s $text $mnt" ;;
    ugrep) echo "ugrep -rnFa $text $mnt" ;;
    window) echo "$(printf '%q' "$window_bin") $text $mnt" ;;
    esac
}

# run_once TREE DELAY TOOL: one cold run on a fresh mount; prints its seconds.
run_once() {
    mount_share "$1" "$2"
    local start end status=0 seconds
    start=$(date +%s.%N)
    timeout "$cap" bash -c "$(command_of "$3")" >"$rows_out" 2>/dev/null || status=$?
    end=$(date +%s.%N)
    unmount
    if ((status == 124)); then
        echo "cap"
    elif [[ "$3" == window ]]; then
        sed -n 's/^OnFind: \([0-9.]*\) s$/\1/p' "$rows_out"
    else
        echo "$end - $start" | bc -l
    fi
}

for tree_name in $trees; do
    case $tree_name in
    linux) tree=$(cd "$linux" && pwd) ;;
    tiny) tree=$tiny ;;
    esac
    for delay in $delays; do
        echo "== $tree_name at $delay us a request ($runs rounds)"
        read -ra list <<<"$tools"
        count=${#list[@]}
        for ((round = 0; round < runs; ++round)); do
            for ((i = 0; i < count; ++i)); do
                tool=${list[(i + round) % count]}
                seconds=$(run_once "$tree" "$delay" "$tool")
                echo "$seconds" >>"$out/$tree_name.$delay.$tool"
            done
        done
    done
done

python3 - "$out" "$cap" "$runs" <<'PY'
import os, statistics, sys
out, cap, runs = sys.argv[1], float(sys.argv[2]), sys.argv[3]
figures = {}
for name in sorted(n for n in os.listdir(out) if n.count(".") >= 2 and not n.endswith(".log")):
    tree, delay, tool = name.split(".", 2)
    values = [float(v) if v.strip() not in ("cap", "") else float("inf") for v in open(os.path.join(out, name))]
    figures.setdefault((tree, int(delay)), {})[tool] = values

def show(v):
    return "> %g s" % cap if v == float("inf") else "%.2f s" % v

for (tree, delay), tools in sorted(figures.items()):
    print("\n%s tree, %.1f ms a request (medians of %s cold runs, range):" % (tree, delay / 1000, runs))
    medians = {t: statistics.median(v) for t, v in tools.items()}
    for tool, values in tools.items():
        print("  %-8s %10s  (%s - %s)" % (tool, show(medians[tool]), show(min(values)), show(max(values))))
    d = medians.get("default")
    if not d:
        continue
    fixed = [medians[t] for t in ("j15", "j64", "j256", "j1024") if t in medians]
    if fixed:
        print("  default / fastest of -j 15, 64, 256, 1024: %.2f (target <= 1.2)" % (d / min(fixed)))
    for other, target in (("rg", 0.15), ("ugrep", 0.25)):
        if other in medians and medians[other] != float("inf"):
            print("  default / %s: %.2f (target at 1 ms <= %.2f)" % (other, d / medians[other], target))
    if "window" in medians:
        print("  window / default: %.2f (target <= 1.2)" % (medians["window"] / d))
PY
