#!/usr/bin/env bash
# Builds the libraries of Quorvel's Windows build with mingw-w64 (posix threads) from Debian's own
# source packages, Debian's patches applied: qtbase 6.4.2, FFmpeg 5.1 and libjpeg-turbo 2.1.5, the
# versions of the Linux build.
#
#   scripts/windows-deps.sh            build what the cache lacks, then print the install folder
#   scripts/windows-deps.sh --path     print the install folder if it is complete, else exit 1
#
# The install folder is ~/.cache/quorvel/windows-deps/<key> (QUORVEL_WINDOWS_DEPS overrides the
# parent folder), the key naming the versions and the recipe. Sources, builds and a staging install
# live in a work folder beside it (".work-<key>"); the staging install takes the install folder's
# place only when all three libraries built, and the stamp ".complete" is written last, so a
# cut-short build never counts. A failed step stops the script with one line naming the step and its
# log, and the install folder stays as it was; the next run takes up from the last finished library.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

# Bump when an option below changes: the key, and so the cache folder, changes with it.
recipe=1
qt_source=qt6-base
ffmpeg_source=ffmpeg
jpeg_source=libjpeg-turbo
# The host's packages name the source versions, so host tools (moc, rcc, uic) serve the cross build.
host_version() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }
qt_version=$(host_version qt6-base-dev)
ffmpeg_version=$(host_version libavcodec-dev)
jpeg_version=$(host_version libturbojpeg0-dev)
if [ -z "$qt_version" ] || [ -z "$ffmpeg_version" ] || [ -z "$jpeg_version" ]; then
    echo "error: the host's qt6-base-dev, libavcodec-dev and libturbojpeg0-dev must be installed first ('make deps')" >&2
    exit 1
fi
strip_epoch() { echo "${1#*:}"; }
key="qt$(strip_epoch "$qt_version")-ffmpeg$(strip_epoch "$ffmpeg_version")-jpeg$(strip_epoch "$jpeg_version")-r$recipe"
cache=${QUORVEL_WINDOWS_DEPS:-$HOME/.cache/quorvel/windows-deps}
prefix=$cache/$key

if [ "${1:-}" = "--path" ]; then
    [ -f "$prefix/.complete" ] || exit 1
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix nasm cmake ninja dpkg-source apt-get; do
    if ! command -v "$tool" >/dev/null; then
        echo "error: $tool is missing; 'make deps' installs it (scripts/packages/windows.txt)" >&2
        exit 1
    fi
done
if [ ! -f /usr/x86_64-w64-mingw32/include/zlib.h ]; then
    echo "error: zlib for mingw-w64 is missing; 'make deps' installs it (libz-mingw-w64-dev)" >&2
    exit 1
fi

jobs=${JOBS:-$(nproc)}
work=$cache/.work-$key
staging=$work/stage
logs=$cache/logs-$key
mkdir -p "$work" "$logs"
started_all=$SECONDS

# step NAME COMMAND...: runs COMMAND in a subshell that stops at its first failing command, with its
# output in $logs/NAME.log; on failure one line names the step and the log, and the script stops.
step() {
    local name=$1
    shift
    local started=$SECONDS status=0
    set +e
    (
        set -euo pipefail
        "$@"
    ) >"$logs/$name.log" 2>&1
    status=$?
    set -e
    if [ $status -ne 0 ]; then
        echo "error: Windows dependencies: step '$name' failed; see $logs/$name.log" >&2
        exit 1
    fi
    echo "windows-deps: $name done in $((SECONDS - started)) s" >&2
}

# Debian's source packages through an apt configuration of our own: the machine's own archives as
# deb-src entries, with lists and downloads kept in the work folder, so the machine's apt set-up is
# not touched.
apt_dir=$work/apt
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::Etc::Preferences=/dev/null" -o "Dir::Etc::PreferencesParts=/dev/null"
    -o "APT::Sandbox::User=root" -o "Debug::NoLocking=1")
write_source_list() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$apt_dir/sources.list.d/quorvel-src.sources"
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -e 's/^Types:.*$/Types: deb-src/' "$f" >>"$apt_dir/sources.list.d/quorvel-src.sources"
        echo >>"$apt_dir/sources.list.d/quorvel-src.sources"
    done
    : >"$apt_dir/sources.list.d/quorvel-src.list"
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n -e 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt_dir/sources.list.d/quorvel-src.list"
    done
}
apt_update() { apt-get "${apt_opts[@]}" update; }

# fetch SOURCE VERSION DIR: downloads the source package and unpacks it with Debian's patches.
fetch() {
    local source=$1 version=$2 dir=$3
    rm -rf "$dir" "$work/dl-$source"
    mkdir -p "$work/dl-$source"
    (cd "$work/dl-$source" && apt-get "${apt_opts[@]}" source --download-only "$source=$version")
    local dsc
    dsc=$(ls "$work/dl-$source"/*.dsc)
    dpkg-source --no-check -x "$dsc" "$dir"
}

if [ ! -f "$work/sources.stamp" ]; then
    step apt-source-list write_source_list
    step apt-update apt_update
    step fetch-qtbase fetch "$qt_source" "$qt_version" "$work/qtbase"
    step fetch-ffmpeg fetch "$ffmpeg_source" "$ffmpeg_version" "$work/ffmpeg"
    step fetch-libjpeg-turbo fetch "$jpeg_source" "$jpeg_version" "$work/libjpeg-turbo"
    touch "$work/sources.stamp"
fi

# The toolchain file lives with the libraries, so that Qt's installed CMake files never point into a
# checkout that may move.
toolchain=$staging$prefix/mingw-w64-x86_64.cmake
mkdir -p "$(dirname "$toolchain")"
cp "$root/win32/mingw-w64-x86_64.cmake" "$toolchain"

build_libjpeg_turbo() {
    rm -rf "$work/build-jpeg"
    cmake -S "$work/libjpeg-turbo" -B "$work/build-jpeg" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=ON -DENABLE_STATIC=OFF \
        -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF -DREQUIRE_SIMD=ON
    cmake --build "$work/build-jpeg" -j "$jobs"
    DESTDIR=$staging cmake --install "$work/build-jpeg"
}

build_ffmpeg() {
    rm -rf "$work/build-ffmpeg"
    mkdir -p "$work/build-ffmpeg"
    cd "$work/build-ffmpeg"
    # LGPL only (no --enable-gpl). Decoders and demuxers for files, pictures and streams; the dshow
    # and gdigrab inputs; no encoders, muxers or filters, which the preview does not use.
    "$work/ffmpeg/configure" --prefix="$prefix" --target-os=mingw32 --arch=x86_64 \
        --cross-prefix=x86_64-w64-mingw32- --cc=x86_64-w64-mingw32-gcc-posix \
        --cxx=x86_64-w64-mingw32-g++-posix --enable-cross-compile --pkg-config=false \
        --enable-shared --disable-static --disable-programs --disable-doc --disable-debug \
        --disable-encoders --disable-muxers --disable-avfilter --disable-postproc \
        --enable-encoder=png,mjpeg --enable-muxer=image2 \
        --enable-zlib --enable-indev=dshow --enable-indev=gdigrab
    make -j "$jobs"
    make install DESTDIR="$staging"
}

build_qtbase() {
    rm -rf "$work/build-qtbase"
    cmake -S "$work/qtbase" -B "$work/build-qtbase" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_sql_sqlite=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF
    cmake --build "$work/build-qtbase" -j "$jobs"
    DESTDIR=$staging cmake --install "$work/build-qtbase"
}

# Each library is built once per work folder: a cut-short run takes up after the last one finished.
for dep in libjpeg-turbo ffmpeg qtbase; do
    [ -f "$work/$dep.done" ] && continue
    step "build-$dep" "build_${dep//-/_}"
    touch "$work/$dep.done"
done

# The licences of what the Windows packages ship, and Debian's copyright files beside them.
copy_licences() {
    local to=$staging$prefix/licences
    mkdir -p "$to"
    cp "$work/qtbase/LICENSES/LGPL-3.0-only.txt" "$to/qtbase-LICENSE.LGPL3"
    cp "$work/qtbase/debian/copyright" "$to/qtbase-copyright"
    cp "$work/ffmpeg/COPYING.LGPLv2.1" "$to/ffmpeg-COPYING.LGPLv2.1"
    cp "$work/ffmpeg/debian/copyright" "$to/ffmpeg-copyright"
    cp "$work/libjpeg-turbo/LICENSE.md" "$to/libjpeg-turbo-LICENSE.md"
    cp "$work/libjpeg-turbo/debian/copyright" "$to/libjpeg-turbo-copyright"
}
step licences copy_licences

# The staging install takes the place of the install folder; the stamp comes last. The toolchain
# file was named by its staging path while Qt was configured: Qt's CMake files get its final one.
rm -rf "$prefix.old"
if [ -d "$prefix" ]; then mv "$prefix" "$prefix.old"; fi
mv "$staging$prefix" "$prefix"
{ grep -rlF "$staging" "$prefix/lib/cmake" "$prefix/lib/pkgconfig" 2>/dev/null || true; } |
    xargs -r sed -i -e "s|$staging||g"
rm -rf "$prefix.old" "$work"
{
    echo "qtbase $qt_version"
    echo "ffmpeg $ffmpeg_version"
    echo "libjpeg-turbo $jpeg_version"
    echo "built on $(date -u +%Y-%m-%d)"
} >"$prefix/.complete"
echo "windows-deps: built in $((SECONDS - started_all)) s" >&2
echo "$prefix"
