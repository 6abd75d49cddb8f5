#!/usr/bin/env python3
"""Prints the benchmark's table: medians and ratios per case, and peak memory."""
import json
import os
import platform
import sys

TARGET_FLOOR = 1.15
TARGET_RG = 1.0
TARGET_GREP = 0.67
FLOOR_CASES = ("1-", "2-", "4-", "5-")


def median(results, name):
    for result in results:
        if result["command"] == name:
            return result["median"]
    raise KeyError(name)


def read(path):
    with open(path) as f:
        return f.read().strip()


def cpu_name():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


def main():
    out, corpus = sys.argv[1], sys.argv[2]
    cases = sorted(name[:-5] for name in os.listdir(out) if name.endswith(".json"))
    print()
    print(f"Machine: {cpu_name()}, {os.cpu_count()} CPUs; corpus: {corpus}")
    print()
    print("| case | rows | floor s | pelkin s | rg -j1 s | grep s | pelkin/floor | pelkin/rg | pelkin/grep |"
          " peak RSS pelkin - floor |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    failed = []
    for case in cases:
        with open(os.path.join(out, case + ".json")) as f:
            results = json.load(f)["results"]
        floor, pelkin, rg, grep = (median(results, n) for n in ("floor", "pelkin", "rg", "grep"))
        rows = read(os.path.join(out, case + ".rows"))
        rss = int(read(os.path.join(out, case + ".pelkin.rss")).splitlines()[-1])
        floor_rss = int(read(os.path.join(out, case + ".floor.rss")).splitlines()[-1])
        extra_mb = (rss - floor_rss) / 1024
        print(f"| {case} | {rows} | {floor:.3f} | {pelkin:.3f} | {rg:.3f} | {grep:.3f} | "
              f"{pelkin / floor:.2f} | {pelkin / rg:.2f} | {pelkin / grep:.2f} | {extra_mb:.1f} MB |")
        if case.startswith(FLOOR_CASES) and pelkin / floor > TARGET_FLOOR:
            failed.append(f"{case}: pelkin/floor {pelkin / floor:.2f} > {TARGET_FLOOR}")
        if pelkin / rg > TARGET_RG:
            failed.append(f"{case}: pelkin/rg {pelkin / rg:.2f} > {TARGET_RG}")
        if pelkin / grep > TARGET_GREP:
            failed.append(f"{case}: pelkin/grep {pelkin / grep:.2f} > {TARGET_GREP}")
        if extra_mb > 16:
            failed.append(f"{case}: {extra_mb:.1f} MB above the floor's memory")
    print()
    print("Targets: pelkin/floor <= 1.15 (cases 1, 2, 4, 5), pelkin/rg <= 1.0, pelkin/grep <= 0.67,"
          " memory <= paths + 16 MB.")
    print("All targets met." if not failed else "Missed: " + "; ".join(failed))


if __name__ == "__main__":
    main()
