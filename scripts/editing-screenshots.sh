#!/usr/bin/env bash
# Sets up a home with five templates and drives the designer under Xvfb through the editing
# features (editing_screenshots.py finds the controls over AT-SPI and clicks with xdotool), saving
# the README's screenshots of them to docs/images/editing-*.png. A developer's tool: make test does
# not run it.
# Usage: scripts/editing-screenshots.sh [build folder]
#        (needs xvfb, xdotool, imagemagick, at-spi2-core and python3-pyatspi)
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs/images"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" HOME="$home" XDG_CONFIG_HOME="$home/config"
strevia="$XDG_DATA_HOME/Strevia"
mkdir -p "$strevia" "$XDG_DATA_HOME/quorvel"
tool="$build/tools/quorvel-tool"

# Six templates: slot A a hand-made layout, B to D presets, E one with faults, F three PIPs to
# line up.
pip() { # input x y w h visible border
    printf '{"InputIndex": %s, "PosX": %s, "PosY": %s, "Width": %s, "Height": %s, "RecTop": 0, "RecLeft": 0, "RecBottom": 1080, "RecRight": 1920, "Visible": %s, "ProfileIndex": 0, "Border": %s, "BorderColor": 16777215, "PIPType": 3, "BackFile": "", "FrontFile": ""}' "$@"
}
template() { # slot json
    "$tool" template write "$strevia/$("$tool" template name --size 1920x1080 --slot "$1" --set 1)" <<<"$2"
}
template 1 "{\"entries\": [$(pip 1 96 96 1100 619 true 4), $(pip 2 1240 96 584 328 true 4), $(pip 3 1240 520 584 328 true 4), $(pip 4 0 0 0 0 false 0)]}"
"$tool" preset "Distribuída 4" --size 1920x1080 >"$home/p4.json"
template 2 "$(cat "$home/p4.json")"
"$tool" preset "Distribuída 1-2" --size 1920x1080 >"$home/p12.json"
template 3 "$(cat "$home/p12.json")"
"$tool" preset "Horizontal 3" --size 1920x1080 >"$home/h3.json"
template 4 "$(cat "$home/h3.json")"
template 5 "{\"entries\": [$(pip 1 100 100 0 300 true 0), $(pip 2 2100 200 480 270 true 0), $(pip 3 600 500 480 270 true 0), $(pip 7 1200 500 480 270 true 0)]}"
# F: three PIPs at staggered heights, to be lined up.
template 6 "{\"entries\": [$(pip 1 100 150 480 270 true 4), $(pip 2 700 300 480 270 true 4), $(pip 3 1300 220 480 270 true 4), $(pip 4 0 0 0 0 false 0)]}"
# A set file of these, for the import.
"$tool" set export --folder "$strevia" --set 1 --out "$home/conjunto.json" >/dev/null
export SET_FILE="$home/conjunto.json"
printf '[Quorvel]\r\nShowSafeAreas=1\r\nShowGrid=0\r\nGridSize=120\r\n' >"$XDG_DATA_HOME/quorvel/quorvel.sav"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x760x24" bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
    trap "kill $launcher 2>/dev/null || true" EXIT
    /usr/bin/python3 "$1" "$2" "$3"
' _ "$root/scripts/editing_screenshots.py" "$build/app/quorvel" "$out"
