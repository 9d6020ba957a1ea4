#!/usr/bin/env bash
# Checks the Debian package in the folder given: its desktop file, its AppStream metainfo and the
# package as a whole (lintian); any error fails.
set -euo pipefail
dist=${1:?usage: check-package.sh <folder with quorvel_*_amd64.deb>}
deb=$(ls "$dist"/quorvel_*_amd64.deb | tail -n 1)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
desktop-file-validate "$tmp/usr/share/applications/com.korvane.Quorvel.desktop"
appstreamcli validate --no-net --explain "$tmp/usr/share/metainfo/com.korvane.Quorvel.metainfo.xml"
# Errors fail (exit 1); warnings are printed.
lintian --tag-display-limit 0 --fail-on error "$deb"
echo "package: $(basename "$deb") passed desktop-file-validate, appstreamcli and lintian"
