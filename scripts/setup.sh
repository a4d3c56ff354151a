#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
#   scripts/setup.sh          the Linux build, its tests and the demo
#   scripts/setup.sh --wine   also the Windows cross build and Wine to run its tests
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache clang-format clang-tidy librsvg2-bin
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-qpa-plugins
  unixodbc unixodbc-dev tdsodbc freetds-bin
  libsqlite3-dev libssl-dev libgtest-dev libgmock-dev googletest
  fonts-arphic-uming fonts-wqy-zenhei
  xvfb xauth locales
  xdotool python3 python3-gi gir1.2-atspi-2.0 at-spi2-core dbus-daemon imagemagick
  libbenchmark-dev
)
if [[ "${1:-}" == "--wine" ]]; then
  packages+=(wine64 g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev ninja-build zip unzip)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_opts=(-o DPkg::Lock::Timeout=600 -y --no-install-recommends)
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get "${apt_opts[@]}" install "${missing[@]}" >/dev/null
fi

# The Chinese locale: the Wine tests read registry texts under code page 936.
if [[ "${1:-}" == "--wine" ]] && ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  locale-gen >/dev/null
fi
echo "setup: all packages present"
