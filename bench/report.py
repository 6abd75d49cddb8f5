#!/usr/bin/env python3
"""Prints the benchmark's tables: medians and ratios per case, the scaling of the
whole-tree case, one and two CPUs, many rows, the time to the first row, the cold
cache against the cold floor, peak memory, and the targets."""
import glob
import json
import os
import platform
import statistics
import sys

TARGET_FLOOR = 1.15      # pelkin -j1 / floor, cases 1, 2, 4, 5
TARGET_RG = 1.0          # pelkin / rg, both with default threads; pelkin -j1 / rg -j1
TARGET_MEMORY_MB = 64    # pelkin (default threads) peak memory above the floor's (which holds the paths)
TARGET_MEMORY_J1_MB = 16
TARGET_FEW_CPUS = 1.05   # default threads / -j1 on 1 and 2 CPUs: no slower, within the noise
FLOOR_CASES = ("1-", "2-", "4-", "5-")
TARGET_COLD_FLOOR = 1.25  # pelkin (default threads) / the cold floor, cold cache
TARGET_COLD_RG = 0.7      # pelkin / rg, both with default threads, cold cache
ROW_CASES = (("rows-file", "into a file (tmpfs), case matched"),
             ("rows-pipe", "into a pipe read by cat, case matched"),
             ("rows-nocase", "into a file (tmpfs), case ignored (rg -i)"))


def medians(out, name):
    """Median time of each command over the rounds of one measurement."""
    times = {}
    for path in sorted(glob.glob(os.path.join(out, name + ".round*.json"))):
        with open(path) as f:
            for result in json.load(f)["results"]:
                times.setdefault(result["command"], []).extend(result["times"])
    return {command: statistics.median(values) for command, values in times.items() if values}


def read(path):
    with open(path) as f:
        return f.read().strip()


def kilobytes(path):
    """The peak memory in kB measured into path, or None when there is no measurement."""
    try:
        return int(read(path).splitlines()[-1])
    except (OSError, ValueError, IndexError):
        return None


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def cases(out):
    names = {os.path.basename(p).split(".round")[0] for p in glob.glob(os.path.join(out, "*.round*.json"))}
    return sorted(n for n in names if n[0].isdigit())


def main():
    out, corpus = sys.argv[1], sys.argv[2]
    failed = []
    print()
    print(f"Machine: {cpu_name()}, {os.cpu_count()} CPUs; corpus: {corpus}")
    print()
    print("| case | rows | floor | pelkin | rg | pelkin / rg | pelkin -j1 | rg -j1 | grep |"
          " -j1 / floor | -j1 / rg -j1 | -j1 / grep | memory above floor: pelkin, -j1 |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for case in cases(out):
        m = medians(out, case)
        rows = read(os.path.join(out, case + ".rows"))
        measured = {name: kilobytes(os.path.join(out, f"{case}.{name}.rss")) for name in ("floor", "pelkin", "pelkin-j1")}
        missing = [name for name, kb in measured.items() if kb is None]
        if missing:
            memory = "no measurement"
        else:
            extra = measured["pelkin"] - measured["floor"]
            extra1 = measured["pelkin-j1"] - measured["floor"]
            memory = f"{extra / 1024:.1f} MB, {extra1 / 1024:.1f} MB"
        p, p1, rg, rg1, grep, floor = (m[k] for k in ("pelkin", "pelkin-j1", "rg", "rg-j1", "grep", "floor"))
        print(f"| {case} | {rows} | {floor:.3f} s | {p:.3f} s | {rg:.3f} s | **{p / rg:.2f}** | {p1:.3f} s |"
              f" {rg1:.3f} s | {grep:.3f} s | {p1 / floor:.2f} | {p1 / rg1:.2f} | {p1 / grep:.2f} |"
              f" {memory} |")
        if os.path.exists(os.path.join(out, case + ".differs")):
            failed.append(f"{case}: the rows of the default threads differ from -j1's")
        if p / rg > TARGET_RG:
            failed.append(f"{case}: pelkin / rg {p / rg:.2f} > {TARGET_RG}")
        if p1 / rg1 > TARGET_RG:
            failed.append(f"{case}: pelkin -j1 / rg -j1 {p1 / rg1:.2f} > {TARGET_RG}")
        if case.startswith(FLOOR_CASES) and p1 / floor > TARGET_FLOOR:
            failed.append(f"{case}: pelkin -j1 / floor {p1 / floor:.2f} > {TARGET_FLOOR}")
        if missing:
            failed.append(f"{case}: no measurement of the peak memory of {', '.join(missing)}")
        else:
            if extra / 1024 > TARGET_MEMORY_MB:
                failed.append(f"{case}: {extra / 1024:.1f} MB above the floor's memory")
            if extra1 / 1024 > TARGET_MEMORY_J1_MB:
                failed.append(f"{case}: -j1 {extra1 / 1024:.1f} MB above the floor's memory")
        floor_text = os.path.join(out, case + ".floor.txt")
        if os.path.exists(floor_text):
            print(f"|   | floor: {read(floor_text)} | | | | | | | | | | | |")

    scaling = medians(out, "scaling")
    if scaling:
        one = scaling["j1"]
        print()
        print("Whole tree (case 5) by threads:")
        print()
        print("| threads | time | speed-up |")
        print("|---:|---:|---:|")
        for label in sorted(scaling, key=lambda k: int(k[1:])):
            print(f"| {label[1:]} | {scaling[label]:.3f} s | {one / scaling[label]:.2f} |")

    small = [(cpus, medians(out, "cpus-" + cpus)) for cpus in ("0", "0,1")]
    if all(m for _, m in small):
        print()
        print("Whole tree on few CPUs (taskset):")
        print()
        print("(On one CPU the default is one thread: the same search as -j1.)")
        print()
        print("| CPUs | default threads | -j1 | default / -j1 |")
        print("|---|---:|---:|---:|")
        for cpus, m in small:
            ratio = m["default"] / m["j1"]
            print(f"| {cpus} | {m['default']:.3f} s | {m['j1']:.3f} s | {ratio:.2f} |")
            if ratio > TARGET_FEW_CPUS:
                failed.append(f"CPUs {cpus}: default threads {ratio:.2f} x -j1")

    rows = [(name, text, medians(out, name)) for name, text in ROW_CASES]
    if any(m for _, _, m in rows):
        print()
        print("Many rows: every line with an 'e', whole tree:")
        print()
        print("| output | pelkin | rg | pelkin / rg | pelkin -j1 | rg -j1 | -j1 / rg -j1 |")
        print("|---|---:|---:|---:|---:|---:|---:|")
        for name, text, m in rows:
            if not m:
                continue
            p, rg, p1, rg1 = (m[k] for k in ("pelkin", "rg", "pelkin-j1", "rg-j1"))
            print(f"| {text} | {p:.3f} s | {rg:.3f} s | **{p / rg:.2f}** | {p1:.3f} s | {rg1:.3f} s | {p1 / rg1:.2f} |")
            if p / rg > TARGET_RG:
                failed.append(f"{name}: pelkin / rg {p / rg:.2f} > {TARGET_RG}")
            if p1 / rg1 > TARGET_RG:
                failed.append(f"{name}: pelkin -j1 / rg -j1 {p1 / rg1:.2f} > {TARGET_RG}")
        counted = os.path.join(out, "rows.rows")
        if os.path.exists(counted):
            lines, size = read(counted).split()
            print()
            print(f"pelkin's rows into the file: {int(lines):,} lines, {int(size) / 1e9:.2f} GB.")
        measured = {name: kilobytes(os.path.join(out, f"rows.{name}.rss")) for name in ("floor", "pelkin", "pelkin-j1")}
        if None not in measured.values():
            extra = (measured["pelkin"] - measured["floor"]) / 1024
            extra1 = (measured["pelkin-j1"] - measured["floor"]) / 1024
            # The bound with many rows is checked against its own formula by run.sh.
            print(f"Peak memory above the floor's (which holds the paths): {extra:.1f} MB, -j1 {extra1:.1f} MB.")
        if os.path.exists(os.path.join(out, "rows.differs")):
            failed.append("many rows: the output of the default threads differs from -j1's")

    first = medians(out, "first-row")
    if first:
        print()
        print("Time to the first row (first byte of output into a pipe), many rows, whole tree:")
        print()
        print("| pelkin | pelkin -j1 | rg | rg -j1 |")
        print("|---:|---:|---:|---:|")
        print("| " + " | ".join(f"{first[k] * 1000:.1f} ms" if k in first else "none" for k in ("pelkin", "pelkin-j1", "rg", "rg-j1")) + " |")

    cold = medians(out, "cold")
    if cold:
        print()
        print("Whole tree, cold cache (page cache dropped before each run); the cold floor reads the walk's files"
              " with 256 readers at once:")
        print()
        print("| cold floor | pelkin | pelkin / floor | rg | pelkin / rg | pelkin -j1 | rg -j1 | -j1 / rg -j1 |")
        print("|---:|---:|---:|---:|---:|---:|---:|---:|")
        p, rg, p1, rg1, floor = (cold[k] for k in ("pelkin", "rg", "pelkin-j1", "rg-j1", "floor"))
        print(f"| {floor:.3f} s | {p:.3f} s | **{p / floor:.2f}** | {rg:.3f} s | **{p / rg:.2f}** | {p1:.3f} s |"
              f" {rg1:.3f} s | {p1 / rg1:.2f} |")
        if p / floor > TARGET_COLD_FLOOR:
            failed.append(f"cold: pelkin / cold floor {p / floor:.2f} > {TARGET_COLD_FLOOR}")
        if p / rg > TARGET_COLD_RG:
            failed.append(f"cold: pelkin / rg {p / rg:.2f} > {TARGET_COLD_RG}")
    elif os.path.exists(os.path.join(out, "cold.skipped")):
        print()
        print(read(os.path.join(out, "cold.skipped")))

    print()
    print(f"Targets: pelkin / rg <= {TARGET_RG} (default threads, warm and many rows), pelkin -j1 / rg -j1 <= {TARGET_RG},"
          f" pelkin -j1 / floor <= {TARGET_FLOOR} (cases 1, 2, 4, 5), default threads no slower than -j1 on 1 and"
          f" 2 CPUs (<= {TARGET_FEW_CPUS}), cold: pelkin <= {TARGET_COLD_FLOOR} x the cold floor and <= {TARGET_COLD_RG} x rg,"
          f" memory <= paths + {TARGET_MEMORY_MB} MB (-j1: + {TARGET_MEMORY_J1_MB} MB), the same rows.")
    print("All targets met." if not failed else "Missed: " + "; ".join(failed))


if __name__ == "__main__":
    main()
