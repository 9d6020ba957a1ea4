#!/usr/bin/python3
"""Drives the designer through the editing features and saves the README's screenshots.

Controls and menu items are found over AT-SPI by their captions, so that a longer menu moves
nothing by hand; xdotool does the clicks and keys, as an operator would.
Usage: editing_screenshots.py <quorvel> <output folder>   (run by editing-screenshots.sh)
"""

import os
import subprocess
import sys
import time

import pyatspi

APP, OUT = sys.argv[1], sys.argv[2]


def wait_for(probe, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    raise SystemExit("not found in time: %r" % probe)


def find(root, name, role=None):
    return pyatspi.findDescendant(
        root, lambda n: n is not None and n.name == name and (role is None or
                                                              n.getRoleName() == role),
        breadth_first=True)


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def shown(root, name, role=None):
    def probe():
        node = find(root, name, role)
        if node is None or not node.getState().contains(pyatspi.STATE_SHOWING):
            return None
        return node if extents(node)[2] > 0 else None
    return wait_for(probe)


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def click(node, dx=None, dy=None, button=1):
    x, y, width, height = extents(node)
    xdo("mousemove", x + (width // 2 if dx is None else dx), y + (height // 2 if dy is None else dy))
    time.sleep(0.15)
    xdo("click", button)
    time.sleep(0.4)


def window():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for frame in app:
            if frame is not None and frame.name.startswith("Quorvel"):
                return frame
    return None


def shot(frame, name, crop=None):
    time.sleep(0.6)
    x, y, width, height = crop or extents(frame)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                    os.path.join(OUT, name)], check=True)


def video_point(frame, video_x, video_y):
    """A point of the video (1920 x 1080) on the preview, as desktop coordinates."""
    preview = find(frame, "Pré-visualização")
    x, y, width, height = extents(preview)
    scale = min(width / 1920, height / 1080)
    left = x + (width - 1920 * scale) / 2
    top = y + (height - 1080 * scale) / 2
    return int(left + video_x * scale), int(top + video_y * scale)


def escape():
    xdo("key", "Escape")
    time.sleep(0.3)


def main():
    designer = subprocess.Popen([APP])
    try:
        frame = wait_for(window, 40)
        time.sleep(5)  # the start slot is loaded and drawn
        edit = find(frame, "Editar", "push button")
        for step in STEPS:
            step(frame, edit)
    finally:
        designer.terminate()
        designer.wait(20)


def menu_item(frame, edit, *path):
    """Opens the "Editar" menu and follows the path of captions; returns the last item, shown."""
    click(edit)
    node = None
    for i, name in enumerate(path):
        node = shown(edit, name)
        if i + 1 < len(path):
            click(node)  # opens the submenu
    return node


def slot(frame, letter):
    click(find(frame, "PIP " + letter, "push button"))
    time.sleep(0.6)


def drag_snapping(frame, edit):
    """PIP 2 dragged towards PIP 1: its left edge snaps to PIP 1's right edge, its top to PIP 1's
    top, with two guides."""
    x, y = video_point(frame, 1532, 259)
    xdo("mousemove", x, y)
    xdo("mousedown", 1)
    for dx in (4, 8, 12, 16, 20, 21):
        xdo("mousemove", x - dx, y)
        time.sleep(0.1)
    shot(frame, "editing-1-drag.png")
    xdo("mouseup", 1)


def thumbnails(frame, edit):
    first = extents(find(frame, "PIP A", "push button"))
    last = extents(find(frame, "PIP F", "push button"))
    shot(frame, "editing-6-thumbnails.png",
         (first[0] - 4, first[1] - 4, last[0] + last[2] - first[0] + 8, first[3] + 8))


def editing_menu(frame, edit):
    click(edit)
    shot(frame, "editing-2-menu.png")
    click(shown(edit, "Mostrar grade"))
    shot(frame, "editing-3-overlays.png")
    click(menu_item(frame, edit, "Mostrar grade"))  # off again


def checks_before_saving(frame, edit):
    slot(frame, "E")
    click(find(frame, "Salvar", "push button"))
    shot(frame, "editing-4-check.png")
    escape()


def apply_to_all(frame, edit):
    slot(frame, "A")
    click(menu_item(frame, edit, "Aplicar a posição deste PIP aos seis modelos..."))
    shot(frame, "editing-5-apply-all.png")
    escape()


def order_and_swap(frame, edit):
    menu_item(frame, edit, "Trocar com outro PIP", "Trocar com o PIP 2")
    shot(frame, "editing-7-order.png")
    escape()
    escape()


def several_pips(frame, edit):
    """Slot F's three staggered PIPs: PIP 1 clicked, PIPs 2 and 3 added with Shift; the submenu
    with its keys, then all three lined up at the top of the first."""
    slot(frame, "F")
    for pip, (vx, vy) in enumerate([(340, 285), (940, 435), (1540, 355)], start=1):
        x, y = video_point(frame, vx, vy)
        xdo("mousemove", x, y)
        if pip > 1:
            xdo("keydown", "shift")
        xdo("click", 1)
        if pip > 1:
            xdo("keyup", "shift")
        time.sleep(0.3)
    top = menu_item(frame, edit, "Alinhar e distribuir", "Alinhar ao topo")
    screen = subprocess.run(["xdotool", "getdisplaygeometry"], check=True, capture_output=True,
                            text=True).stdout.split()
    shot(frame, "editing-8-arrange-menu.png", (0, 0, int(screen[0]), int(screen[1])))
    click(top)
    shot(frame, "editing-8-arrange.png")


def typing_values(frame, edit):
    """Slot A's PIP 1: "Manter proporção" ticked, "50%" typed as its width, then a division by
    zero as PosX: the value stays and the line under the grid says why."""
    slot(frame, "A")
    click(find(frame, "Manter proporção", "check box"))
    grid = find(frame, "Propriedades do PIP", "table")

    def type_into(caption, text):
        label = find(grid, caption, "table cell")
        x, y, width, height = extents(label)
        xdo("mousemove", x + width + 40, y + height // 2)
        xdo("click", "--repeat", 2, 1)
        time.sleep(0.3)
        xdo("key", "ctrl+a")
        xdo("type", text)
        xdo("key", "Return")
        time.sleep(0.3)

    type_into("Largura", "50%")
    click(find(frame, "Aplicar", "push button"))
    type_into("PosX", "960/0")
    xdo("key", "Home")  # the captions back in sight
    shot(frame, "editing-9-entry.png")
    type_into("PosX", "+0")  # a good entry: the line goes
    click(find(frame, "Manter proporção", "check box"))  # as it was


def convert_set(frame, edit):
    """The open set to 1280 x 720: the files it will write, which exist, before anything is."""
    slot(frame, "A")
    click(menu_item(frame, edit, "Converter modelos para outro formato..."))
    time.sleep(0.6)
    xdo("key", "ctrl+a")
    xdo("type", "1280x720")
    xdo("key", "Return")
    shot(frame, "editing-10-convert.png")
    escape()


def import_set(frame, edit):
    """A set file exported before (SET_FILE): the files it will write, all existing here."""
    click(menu_item(frame, edit, "Importar conjunto..."))
    time.sleep(1.0)
    xdo("key", "ctrl+a")
    xdo("type", os.environ["SET_FILE"])
    xdo("key", "Return")
    shot(frame, "editing-11-import.png")
    escape()


STEPS = [thumbnails, drag_snapping, editing_menu, checks_before_saving, apply_to_all,
         order_and_swap, several_pips, typing_values, convert_set, import_set]


if __name__ == "__main__":
    main()
