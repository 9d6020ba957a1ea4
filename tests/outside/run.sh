#!/usr/bin/env bash
# Runs check_outside.py on a session bus of its own with the accessibility bus, in Xvfb.
# Usage: run.sh <quorvel> <strevia-switcher-sim>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    /usr/bin/python3 "$1" "$2" "$3"
' _ "$here/check_outside.py" "$1" "$2"
