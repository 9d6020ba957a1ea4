#!/usr/bin/env bash
# The designer's load on the machine, measured from outside (bench/designer_load.py).
# Usage: bench/designer_load.sh [build] [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/release}
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    /usr/bin/python3 "$1" "$2" "$3" "$4"
' _ "$here/designer_load.py" "$build/app/quorvel" "$build/tools/quorvel-tool" "${2:-20}"
