"""Drives Pelkin with real keys (xdotool) and reads it as a screen reader does,
through AT-SPI. Run by accessibility.sh, which provides the X server and the
session bus. Usage: accessibility.py PELKIN WORK_FOLDER"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

PELKIN, WORK = sys.argv[1], sys.argv[2]
LIMIT = 60  # seconds for anything to happen: the machine may be loaded


def fail(message):
    print("FAILED:", message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition):
    """Runs the event loop until the condition holds; fails after LIMIT seconds."""
    end = time.monotonic() + LIMIT
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    fail("timed out waiting for " + what + f" (descriptions seen: {descriptions})")


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def nodes(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def find(root, role, name=None):
    for node in nodes(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            return node
    return None


def pelkin_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Pelkin" and find(app, "text", "Find What") is not None:
            return app
    return None


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def actions_of(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


# The listener is in place before Pelkin starts, so Pelkin knows of it from the start.
descriptions = []
pyatspi.Registry.registerEventListener(
    lambda event: descriptions.append(event.source.description),
    "object:property-change:accessible-description")

sample = os.path.join(WORK, "sample")
os.makedirs(os.path.join(sample, "sub"))
with open(os.path.join(sample, "a.txt"), "w") as f:
    f.write("a needle\nnothing\nneedle again\n")
with open(os.path.join(sample, "sub", "b.txt"), "w") as f:
    f.write("one more needle\n")

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
pelkin = subprocess.Popen([PELKIN], env=env)
try:
    app = wait_for("Pelkin on the accessibility bus", pelkin_app)
    main = find(app, "dialog", "Pelkin")
    wait_for("Pelkin's window to have the focus",
             lambda: find(main, "text", "Find What").getState().contains(pyatspi.STATE_FOCUSED))

    for role, name in [("text", "Find What"), ("text", "In Folder"), ("push button", "Choose Folder")]:
        if find(main, role, name) is None:
            fail(f"no {role} named {name!r}")
    combo = find(main, "combo box")
    if labels_of(combo) != ["File Types :"]:
        fail(f"the file-type list is labelled by {labels_of(combo)}")

    # A search from the keyboard, then the same search again: each tells its rows.
    type_text("needle")
    keys("Tab", "Tab", "Tab")
    type_text(sample)
    keys("Return")
    wait_for("the row count after the first search", lambda: descriptions == ["3 rows"])
    keys("Return")
    wait_for("the row count after the second search", lambda: descriptions == ["3 rows", "3 rows"])
    table = find(main, "table")
    if table.description != "3 rows":
        fail(f"the result list's description is {table.description!r}")

    # The About box's links are links that can be pressed.
    keys("Menu")
    keys("a")
    about = wait_for("the About box", lambda: find(app, "dialog", "About"))
    links = [node for node in nodes(about) if node.getRoleName() == "link"]
    if len(links) != 2 or any("Press" not in actions_of(link) for link in links):
        fail("the About box has no two links with a press action")
    keys("Escape")
    wait_for("the About box to close", lambda: find(app, "dialog", "About") is None)
    keys("Escape")
    status = pelkin.wait(timeout=LIMIT)
    if status != 0:
        fail(f"Pelkin ended with status {status}")
    print("PASSED: labels, links and the row count reach the accessibility bus")
finally:
    if pelkin.poll() is None:
        pelkin.terminate()
        pelkin.wait()
