"""Steps the desktop checks written in Python share: real keys through xdotool,
and Pelkin read as a screen reader reads it, through AT-SPI. The shell part of a
check (see session.sh) provides the X server and the session bus."""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

LIMIT = 60  # seconds for anything to happen: the machine may be loaded


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, seen=None):
    """Runs the event loop until the condition holds; fails after LIMIT seconds,
    naming what was seen (a callable giving a text) when given."""
    end = time.monotonic() + LIMIT
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    fail("timed out waiting for " + what + (f" ({seen()})" if seen else ""))


def settle(seconds=0.5):
    """Runs the event loop for a moment, so that events already sent arrive."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.05)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def nodes(node, limit=None):
    """The node and everything below it; `limit` children at most of each node."""
    yield node
    count = node.childCount if limit is None else min(node.childCount, limit)
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child, limit)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def find(root, role, name=None):
    for node in nodes(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def has_state(node, state):
    return node.getState().contains(state)


def actions_of(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    fail(f"{node.getRoleName()} {node.name!r} has no action {name!r}")


def pelkin_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Pelkin" and find(app, "text", "Find What") is not None:
            return app
    return None


def make_sample(work):
    """A folder of two files with three lines holding "needle"."""
    sample = os.path.join(work, "sample")
    os.makedirs(os.path.join(sample, "sub"))
    with open(os.path.join(sample, "a.txt"), "w") as f:
        f.write("a needle\nnothing\nneedle again\n")
    with open(os.path.join(sample, "sub", "b.txt"), "w") as f:
        f.write("one more needle\n")
    return sample


def recording_opener(work):
    """A folder holding an xdg-open that writes down what it is given, one line a
    call, in WORK/opened; put it first on the PATH Pelkin gets."""
    folder = os.path.join(work, "opener")
    os.makedirs(folder)
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >>'{work}/opened'\n")
    os.chmod(script, 0o755)
    open(os.path.join(work, "opened"), "w").close()
    return folder


def opened(work):
    with open(os.path.join(work, "opened")) as f:
        return f.read().splitlines()


def start_pelkin(pelkin, **env):
    """Pelkin with accessibility on, and the variables given."""
    return subprocess.Popen([pelkin], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **env))


def close_pelkin(process):
    """Escape in the main window ends Pelkin, with status 0."""
    keys("Escape")
    status = process.wait(timeout=LIMIT)
    if status != 0:
        fail(f"Pelkin ended with status {status}")


def end_pelkin(process):
    """Ends Pelkin if a failed step left it running."""
    if process.poll() is None:
        process.terminate()
        process.wait()
