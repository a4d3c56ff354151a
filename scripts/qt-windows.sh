#!/usr/bin/env bash
# Qt 5.15 for 32-bit Windows (i686-w64-mingw32, posix threads, shared DLLs), built from
# Debian's own qtbase-opensource-src with Debian's patches applied, and kept in a versioned
# cache folder outside the work tree that every later run reuses:
#   scripts/qt-windows.sh          prints the install folder, building it first if needed
# Qt 5.15 is the Qt that still runs on Windows 7 SP1, and a 32-bit program runs on 32- and
# 64-bit Windows alike.
# The cache is ${FAMENU_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/famenu}. A folder counts only
# when its manifest (written last, after the install) matches every file in it; anything
# else (a build cut off, a file changed or missing) is thrown away and built anew.
# Progress goes to stderr; stdout is only the folder's path.
set -euo pipefail
cd "$(dirname "$0")/.."

qt_version=5.15.8
# Bump when the configure line below changes, so an older build is never taken for this one.
recipe=1
cache_root=${FAMENU_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/famenu}
prefix=$cache_root/qt-$qt_version-mingw32-i686-posix-shared-r$recipe
manifest=$prefix/famenu-manifest.sha256

say() { echo "qt-windows: $*" >&2; }

cache_is_whole() {
  [[ -f $manifest ]] || return 1
  # Every file listed must be there unchanged, and nothing may be there that is not listed.
  (cd "$prefix" && sha256sum --quiet --check famenu-manifest.sha256 >/dev/null 2>&1) || return 1
  local listed present
  listed=$(wc -l <"$manifest")
  present=$(cd "$prefix" && find . \( -type f -o -type l \) ! -name famenu-manifest.sha256 | wc -l)
  [[ $listed == "$present" ]]
}

if cache_is_whole; then
  say "using $prefix"
  echo "$prefix"
  exit 0
fi
[[ -e $prefix ]] && say "the cache in $prefix is incomplete or damaged: building it anew"

bash scripts/setup.sh --wine >&2

# A build cut off part way (a CI time-out) goes on where it stopped, if it follows this
# recipe: make redoes every step that did not finish. The install folder is always made
# anew, and the folders of other recipes and versions go.
work=$cache_root/work-qt-$qt_version
mkdir -p "$cache_root"
find "$cache_root" -maxdepth 1 \( -name "qt-*" -o -name "work-qt-*" \) ! -path "$prefix" ! -path "$work" \
  -exec rm -rf {} +
rm -rf "$prefix"
if [[ -f $work/build/Makefile && $(cat "$work/recipe" 2>/dev/null) == "$recipe" ]]; then
  say "going on with the build in $work"
else
  rm -rf "$work"
fi
mkdir -p "$work"
echo "$recipe" >"$work/recipe"
started=$SECONDS

# Debian serves the sources of the same archive once there is a deb-src entry for it
# (scripts/setup.sh --wine adds one). dpkg-source applies Debian's patches: its security
# fixes and the long-term 5.15 patch collection, which the upstream tarball lacks.
src=$work/src
if [[ ! -f $src/.famenu-unpacked ]]; then
  if ! ls "$work"/qtbase-opensource-src_"$qt_version"*.dsc >/dev/null 2>&1; then
    say "fetching Debian's qtbase-opensource-src $qt_version"
    (cd "$work" && apt-get source --download-only "qtbase-opensource-src" >&2)
  fi
  dsc=$(ls "$work"/qtbase-opensource-src_"$qt_version"*.dsc)
  say "unpacking $(basename "$dsc") with Debian's patches"
  rm -rf "$src"
  dpkg-source -x "$dsc" "$src" >"$work/unpack.log" 2>&1 || { tail -20 "$work/unpack.log" >&2; exit 1; }
  touch "$src/.famenu-unpacked"
fi

# Qt 5's win32-g++ mkspec calls ${CROSS_COMPILE}g++ and friends: a folder of links names the
# posix-thread compilers (the win32 thread model has no std::thread or std::mutex).
tools=$work/toolchain
mkdir -p "$tools"
for tool in gcc g++; do
  ln -sf "/usr/bin/i686-w64-mingw32-$tool-posix" "$tools/i686-w64-mingw32-$tool"
done
for tool in ar as ld nm objcopy objdump ranlib strip windres; do
  ln -sf "/usr/bin/i686-w64-mingw32-$tool" "$tools/i686-w64-mingw32-$tool"
done

# Only what the program uses: Core, Gui, Widgets, Test, the windows and offscreen platforms,
# the windowsvista style, compiled for size (-Os: the package a user downloads is mostly Qt).
# Tablet events off: Debian's source drops the Wintab header. No OpenGL: the windows are
# plain widgets, and without it nothing of OpenGL loads.
mkdir -p "$work/build"
if [[ ! -f $work/build/Makefile ]]; then
  say "configuring"
  (cd "$work/build" && "$src/configure" -xplatform win32-g++ \
    -device-option CROSS_COMPILE="$tools/i686-w64-mingw32-" -prefix "$prefix" \
    -opensource -confirm-license -release -shared -optimize-size -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-icu -no-openssl -no-direct2d -no-vulkan -no-feature-tabletevent \
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz \
    -no-sql-sqlite -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent \
    -no-feature-printer) >"$work/configure.log" 2>&1 ||
    { tail -40 "$work/configure.log" >&2; rm -f "$work/build/Makefile"; exit 1; }
fi

# make prints no step count: the progress is the number of objects compiled so far.
say "building (about 1,000 objects; 20 to 30 minutes on two cores)"
(while sleep 60; do
  say "$(find "$work/build" -name '*.o' | wc -l) objects compiled"
done) &
progress=$!
set +e
make -C "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1
status=$?
kill "$progress" 2>/dev/null
wait "$progress" 2>/dev/null
set -e
if ((status != 0)); then
  grep -E -B2 -A8 'error|Error [0-9]' "$work/build.log" | tail -60 >&2
  say "the build failed (log: $work/build.log)"
  exit 1
fi
say "installing"
make -C "$work/build" install >"$work/install.log" 2>&1

# Qt's licence texts travel with the DLLs in every package.
mkdir -p "$prefix/licenses"
cp "$src"/LICENSE.LGPL3 "$src"/LICENSE.GPL3 "$prefix/licenses/"

(cd "$prefix" && find . \( -type f -o -type l \) ! -name famenu-manifest.sha256 -print0 | sort -z |
  xargs -0 sha256sum >"$work/manifest" && mv "$work/manifest" famenu-manifest.sha256)
rm -rf "$work"
say "built in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s: $prefix"
echo "$prefix"
