#!/usr/bin/env bash
# The Windows build: cross-builds Quorvel with mingw-w64 against the libraries of windows-deps.sh,
# runs the Windows test tier under Wine, and packs the zip and the installer.
#
#   scripts/windows-build.sh           (make windows) libraries when missing, build, tests, packages
#   scripts/windows-build.sh --tests   (make test) build and tests, only when the libraries are built
#
# Build folder: build/windows; Wine prefix: build/windows/wineprefix; packages: dist/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mode=${1:-all}
started=$SECONDS

if [ "$mode" = --tests ]; then
    if ! deps=$(bash scripts/windows-deps.sh --path); then
        echo "windows tier: skipped: the Windows libraries are not built yet ('make windows' builds them once, about 30 minutes on 2 cores)"
        exit 0
    fi
else
    deps=$(bash scripts/windows-deps.sh | tail -n 1)
fi

for tool in wine wineserver xvfb-run cmake ninja convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "error: $tool is missing; 'make deps' installs it" >&2
        exit 1
    fi
done

build=$root/build/windows
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig
unset PKG_CONFIG_PATH
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$deps/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$deps/mingw-w64-x86_64.cmake" \
    -DQUORVEL_WINDOWS_DEPS="$deps" -DQUORVEL_BUILD_BENCH=OFF \
    -DQUORVEL_LINUX_TOOL="$([ -x "$root/build/release/tools/quorvel-tool" ] && echo "$root/build/release/tools/quorvel-tool")" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
# The border overlay's transparent base, which the designer looks for beside its executable.
mkdir -p "$build/pictures"
[ -f "$build/pictures/back_transp.png" ] ||
    convert -size 1920x1080 xc:none "PNG32:$build/pictures/back_transp.png"
echo "windows tier: built in $((SECONDS - started)) s"

# Wine: a prefix of its own, one server for the whole run, Xvfb for the windows that must show.
export WINEPREFIX=$build/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
prefix_started=$SECONDS
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    DISPLAY= wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
echo "windows tier: Wine prefix ready in $((SECONDS - prefix_started)) s"

tests_started=$SECONDS
status=0
xvfb-run -a -s "-screen 0 1600x1000x24" \
    bash -c '
        # The first Wine program of a session starts the services of Wine, which would hold the
        # output pipe of a test open and make CTest wait for them: they start here, on /dev/null.
        wineserver -p && wine cmd.exe /c exit </dev/null >/dev/null 2>&1
        ctest --test-dir "$1" --output-on-failure -j "$2" --timeout 600; s=$?
        wineserver -k; exit $s' \
    _ "$build" "${WINE_TEST_JOBS:-1}" || status=$?
echo "windows tier: tests ran in $((SECONDS - tests_started)) s"
[ $status -eq 0 ] || exit $status

if [ "$mode" != --tests ]; then
    mkdir -p "$root/dist"
    (cd "$build" && cpack -G ZIP && cpack -G NSIS)
    cp "$build"/dist/Quorvel-*-win64.zip "$build"/dist/Quorvel-*-win64-setup.exe "$root/dist/"
    ls -l "$root"/dist/Quorvel-*-win64*
    bash "$root/win32/check-packages.sh" "$build/dist" "$build/bin"
fi
echo "windows tier: done in $((SECONDS - started)) s"
