#!/usr/bin/env bash
# Builds the Debian package build/package/package/fixora_<version>_<arch>.deb, copied to
# build/package/: a release build with Debian's build flags (hardening included), installed
# under /usr by cpack, its Depends found by dpkg-shlibdeps (packaging/Package.cmake). Then
# lintian checks it: an error or a warning fails. Install it with
#   sudo apt install ./build/package/fixora_<version>_amd64.deb
# FIXORA_PACKAGE_LINTIAN=0 skips lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
build=build/package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
CFLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" CXXFLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
LDFLAGS="$(flags LDFLAGS)" \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DFIXORA_TESTS=OFF >/dev/null
cmake --build "$build" -j "${FIXORA_JOBS:-$(nproc)}"
rm -f "$build"/package/fixora_*.deb "$build"/fixora_*.deb
(cd "$build" && cpack -G DEB >/dev/null)

made=("$build"/package/fixora_*_"$(dpkg --print-architecture)".deb)
[ -f "${made[0]}" ] || { echo "package.sh: cpack made no package" >&2; exit 1; }
cp "${made[0]}" "$build/"
deb="$build/$(basename "${made[0]}")"
if [ "${FIXORA_PACKAGE_LINTIAN:-1}" = 1 ]; then
    lintian --fail-on error,warning "$deb"
fi
echo "$deb"
