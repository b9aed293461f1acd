#!/usr/bin/env bash
# package.sh [DIR]: builds the Debian package of the three programs in
# Release, with Debian's build flags, into DIR (build-package/ by default):
# DIR/korvane-birthdays_VERSION_ARCH.deb. Install it with
#   sudo apt install ./build-package/korvane-birthdays_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build-package}
bash "$root/scripts/setup.sh"
# Debian's hardening and optimisation flags, as dpkg-buildpackage would set them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKB_BUILD_TESTS=OFF \
  -DKB_SYSTEM_INSTALL=ON -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
rm -f "$dir"/korvane-birthdays_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/korvane-birthdays_*.deb
