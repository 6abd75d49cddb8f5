#!/usr/bin/env python3
"""Time to the first row: starts each command with its output into a pipe, takes the
time from the start until the first byte of output arrives, then ends the command.
Runs the commands in turn, the order turning each round; writes one JSON file in
hyperfine's form (results, each with command and times) for bench/report.py.

    first_row.py [--pty] OUT_JSON ROUNDS LABEL COMMAND [LABEL COMMAND ...]

COMMAND is a shell-quoted command line, run without a shell. With --pty the output
goes to a pseudo-terminal instead of a pipe, as on an interactive terminal."""
import json
import os
import pty
import shlex
import signal
import subprocess
import sys
import time
import tty


def first_byte_seconds(argv):
    """Seconds from starting argv until its first byte of output; None when it printed nothing."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
    first = child.stdout.read(1)
    elapsed = time.perf_counter() - start
    try:
        os.killpg(child.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    child.stdout.close()
    child.wait()
    return elapsed if first else None


def first_byte_seconds_on_pty(argv):
    """The same with the output on a pseudo-terminal (raw, so nothing is changed)."""
    controller, terminal = pty.openpty()
    tty.setraw(terminal)
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=terminal, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(terminal)
    try:
        first = os.read(controller, 1)
    except OSError:
        first = b""
    elapsed = time.perf_counter() - start
    try:
        os.killpg(child.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    child.wait()
    os.close(controller)
    return elapsed if first else None


def main():
    args = sys.argv[1:]
    measure = first_byte_seconds
    if args and args[0] == "--pty":
        measure = first_byte_seconds_on_pty
        args = args[1:]
    out, rounds = args[0], int(args[1])
    pairs = args[2:]
    labels, commands = pairs[0::2], [shlex.split(c) for c in pairs[1::2]]
    times = {label: [] for label in labels}
    for round_ in range(rounds):
        for i in range(len(labels)):
            k = (i + round_) % len(labels)
            seconds = measure(commands[k])
            if seconds is not None:
                times[labels[k]].append(seconds)
    with open(out, "w") as f:
        json.dump({"results": [{"command": label, "times": times[label]} for label in labels]}, f)


if __name__ == "__main__":
    main()
