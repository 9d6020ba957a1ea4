#!/usr/bin/env bash
# Tries the Windows packages as an operator would, each in a new Wine prefix, in Xvfb:
# - the zip, unpacked, runs the designer end to end (test_designer_e2e.exe placed beside
#   quorvel.exe): the window found by class and title, "Salvar" writing the 2272-byte template
#   under AppData\Roaming\Strevia, the simulator printing the saved code;
# - the installer, silent: the program under %LOCALAPPDATA%\Programs\Quorvel with its Start-menu
#   entry, and its uninstaller removing the program while the templates stay.
# Usage: check-packages.sh <folder with the zip and setup.exe> <build bin folder>
set -euo pipefail
dist=$(cd "${1:?usage: check-packages.sh <dist> <bin>}" && pwd)
bin=$(cd "${2:?usage: check-packages.sh <dist> <bin>}" && pwd)
zip=$(ls "$dist"/Quorvel-*-win64.zip | tail -n 1)
setup=$(ls "$dist"/Quorvel-*-win64-setup.exe | tail -n 1)
work=$(mktemp -d)
trap 'WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
DISPLAY= wineboot -i >/dev/null 2>&1 || true
wineserver -w

unzip -q "$zip" -d "$work/unpacked"
folder=$(ls -d "$work"/unpacked/Quorvel-*)
cp "$bin/test_designer_e2e.exe" "$folder/"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1
    cd "$1" && wine ./test_designer_e2e.exe; s=$?; wineserver -k; exit $s' _ "$folder"
echo "packages: the zip runs the designer end to end in a new Wine prefix"

user=$WINEPREFIX/drive_c/users/$(whoami)
wine "$setup" /S
wineserver -w
installed=$user/AppData/Local/Programs/Quorvel
for file in quorvel.exe quorvel-tool.exe strevia-switcher-sim.exe Qt6Core.dll platforms/qwindows.dll \
    Uninstall.exe; do
    [ -f "$installed/$file" ] || { echo "error: the installer did not install $file" >&2; exit 1; }
done
menu="$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorvel/Quorvel.lnk"
[ -f "$menu" ] || { echo "error: no Start-menu entry ($menu)" >&2; exit 1; }
# The designer's files of the operator, which the uninstaller must leave.
mkdir -p "$user/AppData/Roaming/Strevia"
echo keep >"$user/AppData/Roaming/Strevia/PIPTemplate_1920x1080 _1.DAT"
wine "$installed/Uninstall.exe" /S
wineserver -w
sleep 2 # the uninstaller runs from a copy of itself, which goes on for a moment
[ ! -e "$installed/quorvel.exe" ] || { echo "error: the uninstaller left quorvel.exe" >&2; exit 1; }
[ -f "$user/AppData/Roaming/Strevia/PIPTemplate_1920x1080 _1.DAT" ] ||
    { echo "error: the uninstaller removed a template" >&2; exit 1; }
echo "packages: the installer installs per user with a Start-menu entry; its uninstaller keeps the templates"
