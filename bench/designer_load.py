#!/usr/bin/env python3
"""The whole designer as an operator runs it beside the switcher: a 1080p60 hand-off (format 15),
slot 1 holding "Distribuída 4" with 6-pixel borders over four built-in test inputs, the window in a
1600 x 1000 screen. Prints the process's share of one core (from /proc over the measured seconds)
and the statistics line the designer shows, read from outside through AT-SPI; with QUORVEL_SHOT set,
a screenshot of the screen to that file.

Run through bench/designer_load.sh, which gives it a display and an accessibility bus."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import pyatspi

QUORVEL, TOOL = sys.argv[1], sys.argv[2]
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 20.0
WARM_UP = 5.0


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def stats_line():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None:
            continue
        found = pyatspi.findDescendant(
            app, lambda n: n is not None and (n.name or "").startswith("Prévia:"))
        if found is not None:
            return found.name
    return None


def main():
    with tempfile.TemporaryDirectory() as root:
        home = pathlib.Path(root)
        strevia = home / "data" / "Strevia"
        strevia.mkdir(parents=True)
        lines = ["1", "1", "4", "15"] + ["0"] * 16 + ["Carga", "1"]
        (strevia / "Quorvel.dat").write_bytes(("\r\n".join(lines) + "\r\n").encode())
        layout = json.loads(subprocess.run([TOOL, "preset", "Distribuída 4", "--size",
                                            "1920x1080"], capture_output=True, text=True,
                                           check=True).stdout)
        for entry in layout["entries"]:
            entry["Border"] = 6
            entry["BorderColor"] = 255
        name = subprocess.run([TOOL, "template", "name", "--size", "1920x1080", "--slot", "1",
                               "--set", "1"], capture_output=True, text=True,
                              check=True).stdout.strip()
        subprocess.run([TOOL, "template", "write", str(strevia / name)],
                       input=json.dumps(layout), text=True, check=True)
        config = home / "data"
        env = dict(os.environ, XDG_DATA_HOME=str(config), XDG_CONFIG_HOME=str(home / "config"),
                   HOME=str(home), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORM", None)
        # The statistics line on from the start ($XDG_DATA_HOME/<program>/<program>.sav).
        program = pathlib.Path(QUORVEL).name
        settings = config / program / f"{program}.sav"
        settings.parent.mkdir(parents=True, exist_ok=True)
        settings.write_text("[Quorvel]\r\nShowStatistics=1\r\n")
        designer = subprocess.Popen([QUORVEL], env=env, stdout=subprocess.DEVNULL)
        try:
            time.sleep(WARM_UP)
            start_cpu, start = cpu_seconds(designer.pid), time.monotonic()
            time.sleep(SECONDS)
            used = cpu_seconds(designer.pid) - start_cpu
            passed = time.monotonic() - start
            print(f"designer: {100.0 * used / passed:.1f} % of one core over {passed:.0f} s")
            print(f"statistics line: {stats_line()}")
            if os.environ.get("QUORVEL_SHOT"):
                subprocess.run(["import", "-window", "root", os.environ["QUORVEL_SHOT"]],
                               check=False)
        finally:
            designer.terminate()
            designer.wait(timeout=10)


if __name__ == "__main__":
    main()
