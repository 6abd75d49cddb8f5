"""Drives Pelkin with real keys (xdotool) and reads it as a screen reader does,
through AT-SPI. Run by accessibility.sh, which provides the X server and the
session bus. Usage: accessibility.py PELKIN WORK_FOLDER"""

import os
import sys
from urllib.parse import unquote, urlparse

import pyatspi

from atspi_steps import (actions_of, children, close_pelkin, do_action, end_pelkin, fail, find, has_state, keys,
                         make_sample, nodes, opened, pelkin_app, recording_opener, settle,
                         start_pelkin, type_text, wait_for)

PELKIN, WORK = sys.argv[1], sys.argv[2]


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def roles(nodes_):
    return [node.getRoleName() for node in nodes_]


def opened_paths():
    return [unquote(urlparse(url).path) if url.startswith("file:") else url for url in opened(WORK)]


# The listeners are in place before Pelkin starts, so Pelkin knows of them from the start.
descriptions = []
focused = []
pyatspi.Registry.registerEventListener(
    lambda event: descriptions.append(event.source.description),
    "object:property-change:accessible-description")
pyatspi.Registry.registerEventListener(
    lambda event: event.detail1 and focused.append(event.source), "object:state-changed:focused")

sample = make_sample(WORK)
pelkin = start_pelkin(PELKIN, PATH=recording_opener(WORK) + ":" + os.environ["PATH"])
try:
    app = wait_for("Pelkin on the accessibility bus", pelkin_app)
    main = find(app, "dialog", "Pelkin")
    wait_for("Pelkin's window to have the focus",
             lambda: has_state(find(main, "text", "Find What"), pyatspi.STATE_FOCUSED))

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
    wait_for("the row count after the first search", lambda: descriptions == ["3 rows"],
             lambda: f"descriptions seen: {descriptions}")
    keys("Return")
    wait_for("the row count after the second search", lambda: descriptions == ["3 rows", "3 rows"],
             lambda: f"descriptions seen: {descriptions}")

    # The list: "Results", its three headings and then its cells, no hidden row
    # header or corner button; every cell can open its row.
    table = find(main, "table")
    if table.name != "Results" or table.description != "3 rows":
        fail(f"the result list is {table.name!r}, described {table.description!r}")
    parts = children(table)
    expected = ["table column header"] * 3 + ["table cell"] * 9
    if roles(parts) != expected:
        fail(f"the result list's children are {roles(parts)}")
    if [part.name for part in parts[:3]] != ["File Name", "Line Number", "Line"]:
        fail(f"the headings are {[part.name for part in parts[:3]]}")
    if any(actions_of(cell)[:1] != ["Open"] for cell in parts[3:]):
        fail("a row's cell has no Open action")
    paths = [parts[3 + 3 * row].name for row in range(3)]

    # Tab into the list: the screen reader follows the focus from cell to cell.
    keys("Tab", "Tab")
    wait_for("the focus on the list's first row", lambda: focused and focused[-1].name == paths[0] and
             focused[-1].getIndexInParent() == 3, lambda: f"focused: {[f.name for f in focused[-3:]]}")
    if not has_state(focused[-1], pyatspi.STATE_FOCUSED):
        fail("the focused cell does not say it is focused")
    keys("Down")
    wait_for("the focus on the second row", lambda: focused[-1].getIndexInParent() == 6,
             lambda: f"focused: {[(f.name, f.getIndexInParent()) for f in focused[-3:]]}")
    # Ctrl+Enter opens the focused row as a double-click does; Open does the same for any row.
    keys("ctrl+Return")
    wait_for("Ctrl+Enter to open the second row", lambda: opened_paths() == [paths[1]],
             lambda: f"opened: {opened(WORK)}")
    do_action(parts[3 + 3 * 2 + 1], "Open")
    wait_for("Open to open the third row", lambda: opened_paths() == [paths[1], paths[2]],
             lambda: f"opened: {opened(WORK)}")
    if len(children(table)) != 12:
        fail("opening a row ran a search")

    # The folder browser's tree: "Folders", its folders and no heading.
    keys("shift+Tab", "space")
    browser = wait_for("the folder browser", lambda: find(app, "dialog", "Browse for Folder"))
    tree = wait_for("the folder tree", lambda: find(browser, "tree"))
    if tree.name != "Folders":
        fail(f"the folder tree is named {tree.name!r}")
    # Qt shows a tree's items to AT-SPI as cells of the tree, as GTK does.
    items = children(tree)
    if not items or set(roles(items)) != {"table cell"} or items[0].name != "/":
        fail(f"the folder tree's children are {[(item.getRoleName(), item.name) for item in items]}")
    keys("Escape")
    wait_for("the folder browser to close", lambda: find(app, "dialog", "Browse for Folder") is None)

    # The About box's links are links that can be pressed, and Tab reaches them.
    keys("Menu")
    keys("a")
    about = wait_for("the About box", lambda: find(app, "dialog", "About"))
    links = [node for node in nodes(about) if node.getRoleName() == "link"]
    if len(links) != 2 or any("Press" not in actions_of(link) for link in links):
        fail("the About box has no two links with a press action")
    keys("Tab")
    wait_for("Tab to reach the first link", lambda: focused[-1].getRoleName() == "link",
             lambda: f"focused: {[f.getRoleName() for f in focused[-3:]]}")
    first_link = focused[-1].name
    keys("Return")
    keys("Tab")
    wait_for("Tab to reach the second link", lambda: focused[-1].getRoleName() == "link" and
             focused[-1].name != first_link)
    keys("space")
    wait_for("Enter and Space to open both links", lambda: len(opened(WORK)) == 4,
             lambda: f"opened: {opened(WORK)}")
    keys("Tab")
    wait_for("Tab to come back to OK", lambda: focused[-1].getRoleName() == "push button")
    keys("Escape")
    wait_for("the About box to close", lambda: find(app, "dialog", "About") is None)
    settle()
    close_pelkin(pelkin)
    print("PASSED: labels, names, cells, links and the row count reach the accessibility bus")
finally:
    end_pelkin(pelkin)
