#!/usr/bin/env bash
# One table of edits run by the Linux quorvel-tool and by quorvel-tool.exe under Wine: every
# template file they write must be the same, byte for byte.
# Usage: same-templates.sh <linux quorvel-tool> <quorvel-tool.exe>
set -euo pipefail
linux_tool=${1:?usage: same-templates.sh <linux quorvel-tool> <quorvel-tool.exe>}
windows_tool=${2:?usage: same-templates.sh <linux quorvel-tool> <quorvel-tool.exe>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows"

# run SIDE ARGS...: the tool of that side, in that side's folder, reading RUN_INPUT (a file; none by
# default) as standard input. A Wine process that fails is run once more (on a loaded machine a
# Wine start now and then fails before the program runs); a tool that fails twice, or a Linux tool
# that fails, ends the run with the command named.
run() {
    local side=$1
    local input=${RUN_INPUT:-/dev/null}
    shift
    if [ "$side" = linux ]; then
        (cd "$work/linux" && "$linux_tool" "$@" <"$input") || { echo "failed: linux $*" >&2; exit 1; }
    else
        local attempt
        for attempt in 1 2; do
            if (cd "$work/windows" && wine "$windows_tool" "$@" <"$input" | tr -d '\r'); then
                return 0
            fi
            echo "wine run $attempt failed: $*" >&2
        done
        exit 1
    fi
}

presets=("Único" "Horizontal 2" "Horizontal 3" "Horizontal 4" "Distribuída 4" "Distribuída 1-2" "Distribuída 2-1")
sizes=(1920x1080 1280x720)
# Each row: PIP, mode, step, operation, repeat.
edits=(
    "1 externo 10 zoom-in 3" "2 externo 7 left 4" "3 interno 10 zoom-in 2" "1 interno 5 crop-right 1"
    "4 externo 1 down 9" "2 interno 25 zoom-out 2" "3 externo 10 crop-top 1" "1 externo 10 border-to-all 1"
    "4 interno 3 up 5" "2 externo 10 ensure-crop 1" "3 externo 10 zoom-out 6"
)
files=0
for side in linux windows; do
    for p in "${!presets[@]}"; do
        for size in "${sizes[@]}"; do
            file="t${p}_${size}.DAT"
            run "$side" preset "${presets[$p]}" --size "$size" --inputs 4,3,2,1 >"$work/$side/$file.json"
            RUN_INPUT="$work/$side/$file.json" run "$side" template write "$file"
            for row in "${edits[@]}"; do
                read -r pip mode step op repeat <<<"$row"
                run "$side" adjust "$file" --pip "$pip" --size "$size" --op "$op" --mode "$mode" \
                    --step "$step" --repeat "$repeat" >/dev/null
            done
            [ "$side" = linux ] && files=$((files + 1))
        done
    done
done
status=0
for f in "$work"/linux/*.DAT; do
    name=$(basename "$f")
    if ! cmp -s "$f" "$work/windows/$name"; then
        echo "differs: $name"
        cmp "$f" "$work/windows/$name" | head -n 1 || true
        status=1
    fi
done
[ $status -eq 0 ] && echo "same templates: $files files written by both builds are identical"
exit $status
