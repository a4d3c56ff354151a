#!/usr/bin/env bash
# Qt for Windows (x86_64-w64-mingw32, posix threads, shared DLLs), built from Debian's own
# qt6-base source at the host Qt's version, and kept in a versioned cache folder outside
# the work tree that every later run reuses:
#   scripts/qt-windows.sh          prints the install folder, building it first if needed
# The cache is ${FAMENU_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/famenu}. A folder counts only
# when its manifest (written last, after the install) matches every file in it; anything
# else (a build cut off, a file changed or missing) is thrown away and built anew.
# Progress goes to stderr; stdout is only the folder's path.
set -euo pipefail
cd "$(dirname "$0")/.."

qt_version=6.4.2
# Bump when the configure line below changes, so an older build is never taken for this one.
recipe=3
cache_root=${FAMENU_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/famenu}
prefix=$cache_root/qt-$qt_version-mingw64-posix-shared-r$recipe
manifest=$prefix/famenu-manifest.sha256

say() { echo "qt-windows: $*" >&2; }

cache_is_whole() {
  [[ -f $manifest ]] || return 1
  # Every file listed must be there unchanged, and nothing may be there that is not listed.
  (cd "$prefix" && sha256sum --quiet --check famenu-manifest.sha256 >/dev/null 2>&1) || return 1
  local listed present
  listed=$(wc -l <"$manifest")
  present=$(cd "$prefix" && find . -type f ! -name famenu-manifest.sha256 | wc -l)
  [[ $listed == "$present" ]]
}

if cache_is_whole; then
  say "using $prefix"
  echo "$prefix"
  exit 0
fi
[[ -e $prefix ]] && say "the cache in $prefix is incomplete or damaged: building it anew"

bash scripts/setup.sh --wine >&2

host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
[[ $host_qt == "$qt_version"+* ]] || { say "the host Qt is $host_qt, this recipe is for $qt_version"; exit 1; }

# A build cut off part way (a CI time-out) goes on where it stopped, if it follows this
# recipe: ninja redoes every step that did not finish. The install folder is always made
# anew, and the folders of other recipes go.
work=$cache_root/work-qt-$qt_version
mkdir -p "$cache_root"
find "$cache_root" -maxdepth 1 -name "qt-*" ! -path "$prefix" -exec rm -rf {} +
rm -rf "$prefix"
if [[ -f $work/build/build.ninja && $(cat "$work/recipe" 2>/dev/null) == "$recipe" ]]; then
  say "going on with the build in $work"
else
  rm -rf "$work"
fi
mkdir -p "$work"
echo "$recipe" >"$work/recipe"
started=$SECONDS

# Debian serves the sources of the same archive once there is a deb-src entry for it.
if ! ls "$work"/qt6-base_"$qt_version"*.orig.tar.xz >/dev/null 2>&1; then
  if ! apt-get source --download-only --print-uris qt6-base >/dev/null 2>&1 ||
     ! apt-get source --download-only --print-uris qt6-base 2>/dev/null | grep -q orig.tar; then
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        >/etc/apt/sources.list.d/famenu-debian-src.sources
    else
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/famenu-debian-src.list
    fi
    say "fetching the package lists with sources"
    apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
  fi
  say "fetching the qt6-base source"
  (cd "$work" && apt-get source --download-only "qt6-base=$host_qt" >&2)
fi
src=$work/qtbase-everywhere-src-$qt_version
if [[ ! -f $src/.famenu-unpacked ]]; then
  say "unpacking"
  rm -rf "$src"
  tar -C "$work" -xf "$work"/qt6-base_"$qt_version"*.orig.tar.xz
  touch "$src/.famenu-unpacked"
fi

# Only what the program uses: Core, Gui, Widgets, Test, the windows and offscreen platforms,
# the windowsvista style, compiled for size (-Os: the package a user downloads is mostly Qt).
# Tablet events off: Debian's source drops the Wintab header.
# OpenGL stays on (dynamic): the windows platform plugin of 6.4.2 does not build without it.
# Direct2D stays on too: without it Qt Gui leaves out the DirectWrite font database that the
# windows platform plugin still links against (a shared build then fails to link).
# The toolchain file lives in the install folder: Qt's own qt.toolchain.cmake loads it from
# there when a project builds against this Qt, wherever that project's clone is.
mkdir -p "$prefix"
cat >"$prefix/mingw-w64-posix.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
say "configuring"
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-posix.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DFEATURE_optimize_size=ON -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON -DINPUT_openssl=no \
  -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_direct2d=ON \
  -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_libpng=OFF \
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_sql_odbc=OFF -DFEATURE_openssl=OFF >"$work/configure.log" 2>&1 ||
  { tail -40 "$work/configure.log" >&2; exit 1; }

# Ninja's own "[n/total]" lines are the progress; one line every 50 steps is enough.
say "building (about 1,100 steps; 15 to 20 minutes on two cores)"
set +e
cmake --build "$work/build" --parallel "$(nproc)" 2>&1 | tee "$work/build.log" |
  awk '/^\[[0-9]+\/[0-9]+\]/ { split(substr($1, 2, length($1) - 2), a, "/")
         if (a[1] % 50 == 0 || a[1] == a[2]) { print "qt-windows: step " a[1] " of " a[2]; fflush() } }' >&2
status=${PIPESTATUS[0]}
set -e
if ((status != 0)); then
  grep -E -B2 -A8 'error|FAILED' "$work/build.log" | tail -60 >&2
  say "the build failed (log: $work/build.log)"
  exit 1
fi
say "installing"
cmake --install "$work/build" >"$work/install.log" 2>&1

# Qt's licence texts travel with the DLLs in every package.
mkdir -p "$prefix/licenses"
cp "$src"/LICENSES/*.txt "$prefix/licenses/"

(cd "$prefix" && find . -type f -print0 | sort -z | xargs -0 sha256sum >"$work/manifest" &&
  mv "$work/manifest" famenu-manifest.sha256)
rm -rf "$work"
say "built in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s: $prefix"
echo "$prefix"
