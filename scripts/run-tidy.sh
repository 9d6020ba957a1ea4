#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over the project's own sources (src, app, tools), as
# the configured build in <build> compiles them (its compile_commands.json): the files of the other
# platform and the generated moc files are not in it. Prints each finding once (a header's finding
# comes from every file that includes it) and one summary line; fails on any finding, warnings
# included.
#
#   scripts/run-tidy.sh <build> [jobs]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: run-tidy.sh <build> [jobs]}
jobs=${2:-2}
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
    echo "tidy: no $database (configure the build first)" >&2
    exit 1
fi
tidy=$(command -v clang-tidy) || {
    echo "tidy: clang-tidy is not installed" >&2
    exit 1
}

mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
                     grep -E "^$root/(src|app|tools)/" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
    echo "tidy: $database names none of the project's sources" >&2
    exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$SECONDS
# One log per file, so that parallel runs do not interleave; a failed run leaves a .failed mark.
printf '%s\n' "${files[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c '
    log="$3/$(printf %s "$1" | tr / _).log"
    "$2" -p "$4" --quiet --use-color=false "$1" >"$log" 2>&1 || touch "$log.failed"
' _ {} "$tidy" "$logs" "$build"
elapsed=$((SECONDS - start))

# Findings, each once, with paths relative to the project; "N warnings generated." and the like
# are clang-tidy's own counts of what the header filter hid.
findings=$(cat "$logs"/*.log | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' |
           sed "s|^$root/||" | sort -u)
count=0
[ -n "$findings" ] && count=$(printf '%s\n' "$findings" | wc -l)
[ -n "$findings" ] && printf '%s\n' "$findings"
# A run that failed without a finding (a crash, an unreadable file): its whole log.
failed=0
for mark in "$logs"/*.failed; do
    [ -e "$mark" ] || continue
    log=${mark%.failed}
    if ! grep -qE ': (warning|error): ' "$log"; then
        cat "$log"
        failed=$((failed + 1))
    fi
done

summary="tidy: ${#files[@]} files in ${elapsed} s"
if [ "$count" -gt 0 ] || [ "$failed" -gt 0 ]; then
    [ "$failed" -gt 0 ] && summary+=", $failed runs failed"
    echo "$summary: $count findings" >&2
    exit 1
fi
echo "$summary: no findings"
