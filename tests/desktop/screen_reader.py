"""Runs Orca and Pelkin together, drives Pelkin with real keys and reads what Orca
says from its speech log. Run by screen_reader.sh, which provides the X server and
the session bus. Usage: screen_reader.py PELKIN WORK_FOLDER"""

import json
import os
import subprocess
import sys

from atspi_steps import (close_pelkin, end_pelkin, find, has_state, keys, make_sample, pelkin_app,
                         settle, start_pelkin, wait_for)
import pyatspi

PELKIN, WORK = sys.argv[1], sys.argv[2]
SPEECH = os.path.join(WORK, "speech.log")


def said():
    if not os.path.exists(SPEECH):
        return []
    with open(SPEECH, encoding="utf-8") as log:
        return log.read().splitlines()


def start_orca():
    """Orca with its speech going to the log and its settings in the work folder,
    beside any other Orca on the machine (run_orca.py)."""
    prefs = os.path.join(WORK, "orca-prefs")
    os.makedirs(prefs)
    # No echo of keys, letters or words: only what a user waits to hear, so that a
    # loaded machine does not leave Orca far behind.
    speech = {"speechServerFactory": "speech_log", "speechServerInfo": None, "enableKeyEcho": False,
              "enableEchoByCharacter": False, "enableEchoByWord": False, "enableEchoBySentence": False}
    settings = {"general": dict(speech, firstStart=False), "pronunciations": {}, "keybindings": {},
                "profiles": {"default": dict(speech, profile=["Default", "default"])}}
    with open(os.path.join(prefs, "user-settings.conf"), "w") as f:
        json.dump(settings, f)
    env = dict(os.environ, PELKIN_SPEECH_LOG=SPEECH,
               PYTHONPATH=os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(WORK, "orca.out"), "w") as out:
        here = os.path.dirname(os.path.abspath(__file__))
        return subprocess.Popen(["/usr/bin/python3", os.path.join(here, "run_orca.py"), "--user-prefs=" + prefs,
                                 "--debug-file=" + os.path.join(WORK, "orca-debug.log")],
                                env=env, stdout=out, stderr=subprocess.STDOUT)


def set_text(app, box, text):
    find(app, "text", box).queryEditableText().setTextContents(text)
    wait_for(f"{box!r} to hold {text!r}", lambda: find(app, "text", box).queryText().getText(0, -1) == text)


def spoken_after(mark, text):
    return any(text in line for line in said()[mark:])


# A listener of our own keeps the accessibility bus up for Pelkin from its start.
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
orca = start_orca()
pelkin = None
try:
    wait_for("Orca to start", lambda: "Screen reader on." in said(), lambda: f"said: {said()}")
    sample = make_sample(WORK)
    pelkin = start_pelkin(PELKIN)
    app = wait_for("Pelkin on the accessibility bus", pelkin_app)
    wait_for("Pelkin's window to have the focus",
             lambda: has_state(find(app, "text", "Find What"), pyatspi.STATE_FOCUSED))
    wait_for("Orca to say the window", lambda: any("Find What" in line for line in said()),
             lambda: f"said: {said()}")

    # The boxes filled as a screen reader user's tools can, the focus left in "Find
    # What"; each search (Enter there) gets its count said, the same count again too,
    # once, and nothing of the window or the list: the focus stayed where it was.
    set_text(app, "Find What", "needle")
    for folder, count in [(sample, "3 rows"), (sample, "3 rows"), (os.path.join(sample, "sub"), "1 row")]:
        set_text(app, "In Folder", folder)
        settle()
        mark = len(said())
        keys("Return")
        wait_for(f"Orca to say {count!r}", lambda: spoken_after(mark, count),
                 lambda: f"said since the search: {said()[mark:]}")
        settle()
        spoken = said()[mark:]
        if sum(line.count(count) for line in spoken) != 1 or any("dialog" in line or "table" in line for line in spoken):
            raise SystemExit(f"FAILED: after a search Orca said {spoken}, not the count once")
    close_pelkin(pelkin)
    print("PASSED: Orca says the row count once after every search")
finally:
    if pelkin is not None:
        end_pelkin(pelkin)
    orca.terminate()
    try:
        orca.wait(timeout=30)
    except subprocess.TimeoutExpired:
        orca.kill()
        orca.wait()
