#!/usr/bin/env python3
"""Prints the window benchmark's table (bench/window.sh): medians and spreads of
pelkin-find and of the window, their ratio, and the window's memory, each against
its target."""
import os
import statistics
import sys

TARGET_RATIO = 1.3
TARGET_KEPT_MIB = 4.0
# What window_bench appends to a value when the run went wrong.
FLAGS = {
    "rows counted by the search alone": ("(DIFFERENT)", "the rows counted by the search alone differ from the window's"),
    "to the last row shown": ("(LAST ROW NOT SHOWN)", "the last row was not shown"),
}


def read_window(path):
    values = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition(": ")
            values[key.strip()] = value.strip()
    return values


def number(value):
    """The figure a value starts with, without its unit or flag."""
    return float(value.split()[0])


def spread(values, unit):
    return f"{statistics.median(values):.3f} {unit} ({min(values):.3f}-{max(values):.3f})"


def main():
    out, sizes = sys.argv[1], sys.argv[2:]
    runs = sorted({int(name.rsplit("-", 1)[1]) for name in os.listdir(out)})
    print()
    print("pelkin-find -j 1 to /dev/null;"
          f" window: OnFind until the last row is shown; {len(runs)} alternating runs, median (range)")
    print()
    print("| rows | pelkin-find | window | window / pelkin-find | processor time, window / pelkin-find |"
          " search alone in the window's process | peak RSS | target | kept after emptying |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    failed = []
    for size in sizes:
        find_times, find_cpu, find_rss, window = [], [], [], []
        for run in runs:
            with open(os.path.join(out, f"find-{size}-{run}")) as f:
                seconds, kib, user, system = f.read().split()
            find_times.append(float(seconds))
            find_cpu.append(float(user) + float(system))
            find_rss.append(int(kib) / 1024)
            window.append(read_window(os.path.join(out, f"window-{size}-{run}")))
        shown = [number(w["to the last row shown"]) for w in window]
        alone = [number(w["search alone, rows counted"]) for w in window]
        peak = [number(w["peak resident"]) for w in window]
        target = number(window[0]["peak target"])
        kept = [number(w["after emptying"]) for w in window]
        ratios = [s / f for s, f in zip(shown, find_times)]
        ratio = statistics.median(ratios)
        cpu = [number(w["to the last row shown, processor time"]) for w in window]
        cpu_ratios = [c / f for c, f in zip(cpu, find_cpu)]
        print(f"| {int(window[0]['rows']):,} | {spread(find_times, 's')} | {spread(shown, 's')} |"
              f" {ratio:.2f} ({min(ratios):.2f}-{max(ratios):.2f}) |"
              f" {statistics.median(cpu_ratios):.2f} ({min(cpu_ratios):.2f}-{max(cpu_ratios):.2f}) | {spread(alone, 's')} |"
              f" {max(peak):.0f} MiB | {target:.0f} MiB | {max(kept):.1f} MiB |")
        for key, (flag, meaning) in FLAGS.items():
            flagged = [run for run, w in zip(runs, window) if flag in w.get(key, "")]
            if flagged:
                failed.append(f"{size}: {meaning} (run {', '.join(map(str, flagged))})")
        if ratio > TARGET_RATIO:
            failed.append(f"{size}: window / pelkin-find {ratio:.2f} > {TARGET_RATIO}")
        if max(peak) > target:
            failed.append(f"{size}: peak RSS {max(peak):.0f} MiB > {target:.0f} MiB")
        if max(kept) > TARGET_KEPT_MIB:
            failed.append(f"{size}: {max(kept):.1f} MiB kept after emptying > {TARGET_KEPT_MIB} MiB")
        print(f"|   | pelkin-find peak RSS {max(find_rss):.0f} MiB | row text {number(window[0]['row text']):.0f} MiB |"
              " | | | | | |")
    print()
    print("Targets: window at most 1.3 x pelkin-find; peak RSS at most the row text + 64 bytes a row + 64 MiB;"
          f" at most {TARGET_KEPT_MIB:.0f} MiB kept once the list is emptied.")
    print("Not met: " + "; ".join(failed) if failed else "All targets met.")


if __name__ == "__main__":
    main()
