#!/usr/bin/python3
"""The designer driven from outside, as an operator's screen reader or UI automation drives it.

Two runs of the real designer, each with a home of its own and the same hand-off file, on one
session bus with the real strevia-switcher-sim:
  - by accessible actions only, over AT-SPI: open slot "PIP C", apply "Horizontal 2", tick
    "Mostrar grade" in the "Editar" menu, exchange PIP 1 with PIP 2 through the menu's submenu
    "Trocar com outro PIP", "Salvar";
  - by real clicks (xdotool) on the same controls, found through AT-SPI for their places.
Both must write the same template bytes and send the switcher the same code. The window system's
title of the window must be exactly "Quorvel - <caption>".

Usage: check_outside.py <quorvel> <strevia-switcher-sim>  (run by run.sh)
"""

import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import time

import pyatspi

QUORVEL, SIM = sys.argv[1], sys.argv[2]
CAPTION = "Ensaio"
TITLE = "Quorvel - " + CAPTION
TEMPLATE = "PIPTemplate_1280x720 _3.DAT"
failures = []
MENU_ITEMS = ["Trazer para a frente", "Enviar para trás", "Trocar entradas com o PIP 3",
              "PIP 2", "Alinhar à esquerda", "Centralizar na vertical", "Distribuir na horizontal",
              "Mesma altura", "Converter modelos para outro formato...", "Exportar conjunto...",
              "Importar conjunto..."]


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(probe, timeout=40.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.25)
    return None


def make_home(root):
    strevia = root / "data" / "Strevia"
    strevia.mkdir(parents=True)
    # Programme input 1, slot 1, four inputs, format 20 (1280 x 720), the caption, set 1.
    lines = ["1", "1", "4", "20"] + ["0"] * 16 + [CAPTION, "1"]
    (strevia / "Quorvel.dat").write_bytes(("\r\n".join(lines) + "\r\n").encode())
    return strevia


def start_designer(home):
    env = dict(os.environ, XDG_DATA_HOME=str(home / "data"), XDG_CONFIG_HOME=str(home / "config"),
               HOME=str(home), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    env.pop("QT_QPA_PLATFORM", None)  # a real X11 window
    return subprocess.Popen([QUORVEL], env=env, stdout=subprocess.DEVNULL)


def x_title():
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorvel"],
                         capture_output=True, text=True).stdout.split()
    if not ids:
        return None
    line = subprocess.run(["xprop", "-id", ids[0], "_NET_WM_NAME"], capture_output=True,
                          text=True).stdout
    return line[line.find('"') + 1:line.rfind('"')] if '"' in line else None


def frame():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == TITLE:
                return window
    return None


def find(root, name):
    return pyatspi.findDescendant(root, lambda n: n is not None and n.name == name,
                                  breadth_first=True)


def act(node, *names):
    """Does the first of the named actions the node offers."""
    actions = node.queryAction()
    offered = [actions.getName(i).lower() for i in range(actions.nActions)]
    for name in names:
        if name.lower() in offered:
            actions.doAction(offered.index(name.lower()))
            return True
    print("  %r offers only %r" % (node.name, offered), flush=True)
    return False


def shown(root, name):
    """The named node once it is on screen (a menu item once its menu has opened)."""
    def probe():
        node = find(root, name)
        if node is None or not node.getState().contains(pyatspi.STATE_SHOWING):
            return None
        return node if node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2] > 0 else None
    return wait_for(probe, 10)


def click(node):
    check(node is not None, "a node to click is on screen")
    if node is None:
        return
    x, y, width, height = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click",
                    "1"], check=True)


def one_run(label, home, sim_log, by_actions):
    strevia = make_home(home)
    designer = start_designer(home)
    try:
        window = wait_for(frame)
        check(window is not None, "%s: the window is found over AT-SPI as %r" % (label, TITLE))
        if window is None:
            return None, None
        if by_actions:
            check(wait_for(x_title) == TITLE,
                  "the window system's title reads exactly %r (got %r)" % (TITLE, x_title()))
        time.sleep(4)  # the start slot is loaded and the preview knows the video size

        tile = find(window, "PIP C")
        preset = find(window, "Horizontal 2")
        edit = find(window, "Editar")
        save = find(window, "Salvar")
        grid = find(edit, "Mostrar grade") if edit is not None else None
        swap = find(edit, "Trocar com o PIP 2") if edit is not None else None
        check(None not in (tile, preset, edit, save, grid, swap),
              "%s: every control and the menu items are found by their captions" % label)
        if by_actions:
            # The editing commands, each with its press action, in the menu and its submenus.
            for caption in MENU_ITEMS:
                node = find(edit, caption) if edit is not None else None
                offered = [] if node is None else [node.queryAction().getName(i).lower()
                                                   for i in range(node.queryAction().nActions)]
                check("press" in offered, "%r is found and can be pressed" % caption)
            proportion = find(window, "Manter proporção")
            check(proportion is not None and proportion.getRoleName() == "check box",
                  "the check box \"Manter proporção\" is found by its caption")
        if None in (tile, preset, edit, save, grid, swap):
            return None, None
        if by_actions:
            check(act(tile, "Toggle", "Press"), "PIP C has an action")
            time.sleep(0.5)
            check(act(preset, "Toggle", "Press"), "Horizontal 2 has an action")
            time.sleep(0.5)
            check(act(grid, "Press"), "Mostrar grade has an action")
            time.sleep(0.5)
            check(act(swap, "Press"), "Trocar com o PIP 2 has an action")
            time.sleep(0.5)
            check(act(save, "Press"), "Salvar has an action")
        else:
            for node in (tile, preset):
                click(node)
                time.sleep(0.7)
            click(edit)  # opens the menu
            click(shown(edit, "Mostrar grade"))
            time.sleep(0.7)
            click(edit)
            click(shown(edit, "Trocar com outro PIP"))  # opens the submenu
            click(shown(edit, "Trocar com o PIP 2"))
            time.sleep(0.7)
            click(save)
        template = strevia / TEMPLATE
        written = wait_for(lambda: template.is_file() and template.stat().st_size == 2272, 20)
        check(bool(written), "%s: %s is written, 2272 bytes" % (label, TEMPLATE))
        if written:
            data = template.read_bytes()
            x1, x2 = struct.unpack_from("<i", data, 4)[0], struct.unpack_from("<i", data, 572)[0]
            check(x1 > x2, "%s: PIP 1 took PIP 2's place on the right (PosX %d, %d)"
                  % (label, x1, x2))
        code = wait_for(lambda: [l for l in sim_log.read_text().splitlines()
                                 if l.startswith("saved slot=3 ")], 10)
        check(bool(code), "%s: the switcher is told slot 3 was saved" % label)
        return (template.read_bytes() if written else None), (code[-1].split(" from=")[0]
                                                               if code else None)
    finally:
        designer.terminate()
        designer.wait(20)


def main():
    with tempfile.TemporaryDirectory() as temp:
        temp = pathlib.Path(temp)
        sim_log = temp / "switcher.log"
        # Appended to, so that the log can be emptied between the runs.
        with open(sim_log, "a") as out:
            switcher = subprocess.Popen([SIM], stdout=out, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            by_actions = one_run("accessible actions", temp / "a", sim_log, True)
            sim_log.write_text("")
            by_clicks = one_run("clicks", temp / "b", sim_log, False)
        finally:
            switcher.terminate()
            switcher.wait(10)
        check(by_actions[0] is not None and by_actions == by_clicks,
              "the accessible actions saved the bytes and sent the code of the same clicks "
              "(%r / %r)" % (by_actions[1], by_clicks[1]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
