#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the tests and the demo need.
# Idempotent: when everything is present it only checks and returns.
#   scripts/setup.sh          the Linux build, its tests and the demo
#   scripts/setup.sh --wine   also the Windows cross build and Wine to run its tests
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache clang-format clang-tidy clang libclang-rt-14-dev librsvg2-bin
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-qpa-plugins
  unixodbc unixodbc-dev tdsodbc freetds-bin
  libsqlite3-dev libssl-dev libgtest-dev libgmock-dev googletest
  fonts-arphic-uming fonts-wqy-zenhei
  xvfb xauth locales x11vnc
  xdotool xclip python3 python3-gi gir1.2-atspi-2.0 at-spi2-core dbus-daemon imagemagick
  libbenchmark-dev
)
if [[ "${1:-}" == "--wine" ]]; then
  # The Windows programs are 32-bit: the i686 compiler, 32-bit Wine beside the 64-bit one,
  # and the 32-bit ODBC libraries behind Wine's 32-bit odbc32.dll. dpkg-source unpacks Qt's
  # source with Debian's patches; Qt 5's Chinese translations ship in the packages.
  # The packages are signed with osslsigncode (a key on a PKCS#11 token: the OpenSSL engine;
  # softhsm2 holds the tests' throw-away key) and made into MSIs with wixl (msiinfo reads them back).
  # g++-multilib builds the tests' scripted ODBC driver for that 32-bit unixODBC.
  packages+=(wine64 wine32:i386 libodbc2:i386 tdsodbc:i386 g++-mingw-w64-i686-posix g++-multilib
    mingw-w64-i686-dev dpkg-dev qttranslations5-l10n zip unzip
    osslsigncode libengine-pkcs11-openssl softhsm2 msitools wixl)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The Windows build needs the i386 packages and Qt's source from Debian's archive: the
# architecture and a deb-src entry naming the same archive (so no host is typed here).
needs_update=
if [[ "${1:-}" == "--wine" ]]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    needs_update=1
  fi
  sources=/etc/apt/sources.list.d/famenu-debian-src.sources
  if [[ ! -f $sources && ! -f /etc/apt/sources.list.d/famenu-debian-src.list ]]; then
    # Written beside its place and moved there whole: a run that stops half-way leaves no
    # list, which the next run writes, rather than an empty one that it would keep.
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
      list=$sources
      written=$(mktemp "$sources.XXXXXX")
      sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$written"
    else
      list=/etc/apt/sources.list.d/famenu-debian-src.list
      written=$(mktemp "$list.XXXXXX")
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$written"
    fi
    if [[ ! -s $written ]]; then
      rm -f "$written"
      echo "setup: no Debian archive found to take Qt's source from" >&2
      exit 1
    fi
    chmod 644 "$written"
    mv "$written" "$list"
    needs_update=1
  fi
fi

if ((${#missing[@]})) || [[ -n $needs_update ]]; then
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
