"""Looks at the result list's focused row on the screen under each style. Run by
focus_marker.sh, which provides the X server and the session bus.
Usage: focus_marker.py PELKIN WORK_FOLDER"""

import os
import subprocess
import sys

import pyatspi

from atspi_steps import (close_pelkin, end_pelkin, fail, find, has_state, keys, make_sample,
                         pelkin_app, settle, start_pelkin, type_text, wait_for)

PELKIN, WORK = sys.argv[1], sys.argv[2]
STYLES = ["Fusion", "Adwaita", "Adwaita-Dark"]
MARKER_WIDTH = 2  # pixels, as the list draws it
MIN_CONTRAST = 3.0


def luminance(rgb):
    def linear(channel):
        c = channel / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


class Screen:
    """A picture of the whole screen, as the X server shows it now."""

    def __init__(self, name):
        png = os.path.join(WORK, name + ".png")
        subprocess.run(["import", "-window", "root", png], check=True)
        ppm = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        fields = ppm.split(maxsplit=4)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = fields[4]
        self.path = png

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])


def cell_box(table, row, column):
    """A cell on the screen: x, y, width, height."""
    extents = table.getChildAtIndex(3 + 3 * row + column).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x, extents.y, extents.width, extents.height


def row_box(table, row):
    return cell_box(table, row, 0)


def look_at(table, row, name):
    """The focused row's frame colour along its top and its left edge, the colour
    inside the frame, and the colours along the top of the other rows' cells, from a
    picture of the screen."""
    x, y, width, height = row_box(table, row)
    screen = Screen(name)
    top = [screen.at(x + width // 2, y + i) for i in range(MARKER_WIDTH)]
    left = [screen.at(x + i, y + height // 2) for i in range(MARKER_WIDTH)]
    inside = screen.at(x + MARKER_WIDTH + 1, y + MARKER_WIDTH + 1)
    others = []
    for other in range(3):
        for column in range(3):
            cx, cy, cw, _ = cell_box(table, other, column)
            if other != row and cw > 4 and 0 <= cx + 2 < screen.width:
                others.append(screen.at(cx + 2, cy))
    return top + left, inside, others, screen.path


def check_style(style):
    focused = []
    listener = lambda event: event.detail1 and focused.append(event.source)
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:focused")
    pelkin = start_pelkin(PELKIN, QT_STYLE_OVERRIDE=style)
    try:
        app = wait_for("Pelkin on the accessibility bus", pelkin_app)
        wait_for("Pelkin's window to have the focus",
                 lambda: has_state(find(app, "text", "Find What"), pyatspi.STATE_FOCUSED))
        type_text("needle")
        keys("Tab", "Tab", "Tab")
        type_text(SAMPLE)
        keys("Return")
        table = wait_for("the rows", lambda: (lambda t: t if t and t.childCount == 12 else None)(
            find(app, "table", "Results")))
        # Into the list: the focus on the first row, which is not selected.
        keys("Tab", "Tab")
        wait_for("the focus on the first row", lambda: focused and focused[-1].getIndexInParent() == 3)
        settle(1)
        frame, unselected, _, picture = look_at(table, 0, style + "-unselected")
        # Down: the focus and the selection on the second row.
        keys("Down")
        wait_for("the focus on the second row", lambda: focused[-1].getIndexInParent() == 6)
        settle(1)
        frame_selected, selection, others, picture_selected = look_at(table, 1, style + "-selected")
        close_pelkin(pelkin)
    finally:
        end_pelkin(pelkin)
        pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:focused")

    if selection == unselected:
        fail(f"{style}: the selected row looks like the others ({picture_selected})")
    if frame_selected[0] in others:
        fail(f"{style}: a row the focus left still shows part of its frame ({picture_selected})")
    for colours, where in [(frame, picture), (frame_selected, picture_selected)]:
        if len(set(colours)) != 1:
            fail(f"{style}: no frame of one colour along the focused row: {colours} ({where})")
        marker = colours[0]
        for background, what in [(unselected, "the row"), (selection, "the selection")]:
            ratio = contrast(marker, background)
            if ratio < MIN_CONTRAST:
                fail(f"{style}: the frame {marker} stands out {ratio:.2f}:1 against {what} {background} ({where})")
    print(f"{style}: frame {frame[0]} / {frame_selected[0]}, row {unselected}, selection {selection}: "
          f"{min(contrast(frame[0], unselected), contrast(frame[0], selection)):.1f}:1 at least")


SAMPLE = make_sample(WORK)
pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-description")
for style in STYLES:
    check_style(style)
print("PASSED: the focused row's frame stands out under " + ", ".join(STYLES))
