#!/usr/bin/env bash
# Installs what building and testing need on Debian 12; quick when all is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  fonts-liberation fonts-dejavu-core
  xvfb xauth desktop-file-utils
  libical-dev
  # ICU's transliteration: letters of every script in their nearest Latin form
  libicu-dev
  # the real desktop check: an X server, a window manager, real input
  openbox xdotool x11-utils imagemagick
  # programs that read and write natport's files, checked against them
  khard abook calcurse khal python3-vobject python3-icalendar birthday remind
  # a real CalDAV/CardDAV server and a second client for it
  radicale xandikos vdirsyncer apache2-utils python3-bcrypt python3-passlib
  # a third server, started by the tests with its own configuration and its
  # users in a SASL database of its own (saslpasswd2)
  cyrus-imapd cyrus-caldav sasl2-bin
  # the Windows sources compiled as a syntax check, and the parsers fuzzed
  # (libFuzzer is in clang's runtime package, only recommended by clang)
  g++-mingw-w64-x86-64-posix clang libclang-rt-14-dev
  # a certificate for the test server that natport must refuse, or trust
  openssl
  # a real keyring (Secret Service) on a session bus, and another client of it
  dbus gnome-keyring libsecret-tools
  # the server's floor in bench_publish: the same uploads over one connection
  curl
  # the Debian package, built and checked from outside: its dependencies
  # found, lintian, the AppStream and desktop-entry checks, the manual pages
  # rendered, the completion run in bash, zsh and fish
  dpkg-dev lintian appstream groff-base man-db bash-completion zsh fish
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: these packages are missing: ${missing[*]}" >&2
      echo "setup: install them as root (apt-get install ...), or install sudo, and run again" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
