#!/usr/bin/env python3
"""Prints the window benchmark's tables (bench/window.sh): for each search and each
kind of run (warm, cold, one CPU), the medians of pelkin-find with its default threads
and with one, and of the window with its default threads and with one (the
one-thread search it used to run); the ratios that the targets name, taken round by
round; the window's memory. Then every target missed."""
import json
import os
import statistics
import sys

KINDS = {"warm": "warm cache", "cold": "cold cache (page cache dropped before each run)",
         "cpu0": "one CPU (taskset -c 0), warm cache"}
COMMANDS = ("find", "find1", "window", "window1")
TARGET_KEPT_MIB = 4.0
# The few-row search: window / pelkin-find, warm and cold.
TARGET_FEW_ROWS = 1.2
# The many-row searches, warm: window / pelkin-find, and window / the one-thread window.
TARGET_MANY_ROWS = 1.5
TARGET_AGAINST_ONE_THREAD = 0.8
# One CPU: the window no slower than the one-thread window; the same code runs there,
# so only noise separates them, and up to 5 % counts as the same.
TARGET_ONE_CPU = 1.05
# What window_bench appends to a value when the run went wrong.
FLAGS = {
    "rows counted by the search alone": ("(DIFFERENT)", "the rows counted by the search alone differ from the window's"),
    "to the rows painted": ("(ROWS NOT PAINTED)", "the rows were not painted after the search"),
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


def seconds(out, kind, name, command, run):
    path = os.path.join(out, f"{kind}-{name}-{command}-{run}")
    if command.startswith("find"):
        with open(path) as f:
            return json.load(f)["results"][0]["mean"]
    return number(read_window(path)["to the last row shown"])


def spread(values, unit=" s"):
    return f"{statistics.median(values):.3f}{unit} ({min(values):.3f}-{max(values):.3f})"


def ratio(out, kind, name, runs, top, bottom):
    ratios = [seconds(out, kind, name, top, r) / seconds(out, kind, name, bottom, r) for r in runs]
    return statistics.median(ratios), f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})"


def runs_of(out, kind):
    return sorted({int(f.rsplit("-", 1)[1]) for f in os.listdir(out) if f.startswith(kind + "-")})


def main():
    out, names = sys.argv[1], sys.argv[2:]
    failed = []
    for kind, title in KINDS.items():
        runs = runs_of(out, kind)
        if not runs:
            continue
        print()
        print(f"{title}; {len(runs)} alternating runs, median (range); pelkin-find to a file;"
              " window: OnFind until the last row is shown")
        print()
        print("| search | rows | pelkin-find | -j 1 | window | window, one thread | window / pelkin-find |"
              " window / one-thread window | window's thread busy | peak RSS (target) | kept after emptying |")
        print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for name in names:
            times = {c: [seconds(out, kind, name, c, r) for r in runs] for c in COMMANDS}
            window = [read_window(os.path.join(out, f"{kind}-{name}-window-{r}")) for r in runs]
            against_find, against_find_text = ratio(out, kind, name, runs, "window", "find")
            against_one, against_one_text = ratio(out, kind, name, runs, "window", "window1")
            busy = [number(w["OnFind, the window's thread busy"]) for w in window]
            peak = max(number(w["peak resident"]) for w in window)
            target = number(window[0]["peak target"])
            kept = max(number(w["after emptying"]) for w in window)
            print(f"| {name} | {int(window[0]['rows']):,} | {spread(times['find'])} | {spread(times['find1'])} |"
                  f" {spread(times['window'])} | {spread(times['window1'])} | {against_find_text} |"
                  f" {against_one_text} | {spread(busy)} | {peak:.0f} MiB ({target:.0f}) | {kept:.1f} MiB |")
            for key, (flag, meaning) in FLAGS.items():
                flagged = [r for r, w in zip(runs, window) if flag in w.get(key, "")]
                if flagged:
                    failed.append(f"{kind} {name}: {meaning} (run {', '.join(map(str, flagged))})")
            if peak > target:
                failed.append(f"{kind} {name}: peak RSS {peak:.0f} MiB > {target:.0f} MiB")
            if kept > TARGET_KEPT_MIB:
                failed.append(f"{kind} {name}: {kept:.1f} MiB kept after emptying > {TARGET_KEPT_MIB} MiB")
            if kind == "cpu0":
                if against_one > TARGET_ONE_CPU:
                    failed.append(f"{kind} {name}: window / one-thread window {against_one:.2f} > {TARGET_ONE_CPU}")
            elif name == "linux":
                if against_find > TARGET_FEW_ROWS:
                    failed.append(f"{kind} {name}: window / pelkin-find {against_find:.2f} > {TARGET_FEW_ROWS}")
            elif kind == "warm":
                if against_find > TARGET_MANY_ROWS:
                    failed.append(f"{kind} {name}: window / pelkin-find {against_find:.2f} > {TARGET_MANY_ROWS}")
                if against_one > TARGET_AGAINST_ONE_THREAD:
                    failed.append(f"{kind} {name}: window / one-thread window {against_one:.2f}"
                                  f" > {TARGET_AGAINST_ONE_THREAD}")
    print()
    print(f"Targets: the few-row search, warm and cold, window at most {TARGET_FEW_ROWS} x pelkin-find;"
          f" the many-row searches, warm, at most {TARGET_MANY_ROWS} x pelkin-find and"
          f" {TARGET_AGAINST_ONE_THREAD} x the one-thread window; on one CPU no slower than the one-thread window"
          f" (within {TARGET_ONE_CPU - 1:.0%}); peak RSS at most the row text + 64 bytes a row + 64 MiB;"
          f" at most {TARGET_KEPT_MIB:.0f} MiB kept once the list is emptied.")
    print("Not met: " + "; ".join(failed) if failed else "All targets met.")


if __name__ == "__main__":
    main()
