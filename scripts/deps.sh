#!/usr/bin/env bash
# Installs the Debian packages Fixora needs to build, run and test, when any is missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

# pandoc makes the manual pages; man-db, desktop-file-utils and lintian check them, the
# desktop entry and the package; dpkg-dev and file let cpack find the package's Depends.
# python3-scipy and python3-numpy check fixora-ttff compare's statistics independently, and
# gpsd-clients' gpsdecode checks fixora-decode --values, and libxml2-utils' xmllint its GPX
# tracks. chromium loads fixora-ttff's HTML reports as a reader's browser does, and
# poppler-utils' pdftotext reads back their print. gpsd and ser2net are the real servers the
# network sources are tested against (each test runs its own on a loopback port; a system
# service they may install is neither used nor needed).
packages=(cmake ninja-build g++ pkg-config qt6-base-dev fonts-wine fonts-dejavu-core
          libgtest-dev libgmock-dev libbenchmark-dev python3 xvfb xdotool
          pandoc man-db desktop-file-utils dpkg-dev file lintian python3-scipy python3-numpy
          gpsd-clients libxml2-utils chromium poppler-utils gpsd ser2net "$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
