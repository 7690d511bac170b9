#!/usr/bin/env bash
# Remakes the README's pictures with the test programs of a build and fails when a committed
# picture in docs/ is no longer what the program draws, or when the remake writes a picture
# docs/ does not hold. The pictures of a live receiver (*-live-*, the repeated test) are left
# out: what their console and clock show depends on how far the receiver had got when the
# picture was taken.
# Usage: scripts/check-pictures.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
remade=$(mktemp -d)
trap 'rm -rf "$remade"' EXIT
export FIXORA_SCREENSHOT_DIR=$remade QT_QPA_PLATFORM=offscreen
"$build/tests/test_app" --gtest_filter='Screenshots.*' >"$remade/log" 2>&1 ||
    { cat "$remade/log"; exit 1; }
"$build/tests/test_pages" --gtest_filter='SatelliteScreenshot.*' >"$remade/log" 2>&1 ||
    { cat "$remade/log"; exit 1; }
"$build/tests/test_ttff" --gtest_filter='TtffSummarize.ReadsTheLogOfARepeatedTestOnTheSettingsPage' \
    >"$remade/log" 2>&1 || { cat "$remade/log"; exit 1; }
failed=0 checked=0
for picture in "$remade"/*.png; do
    name=$(basename "$picture")
    case $name in *-live-* | settings-repeated-test-*) continue ;; esac
    if [ ! -f "docs/$name" ]; then
        echo "the remake wrote $name, which docs/ does not hold" >&2
        failed=1
    elif ! cmp -s "$picture" "docs/$name"; then
        echo "docs/$name is not what the program draws now; remake it (README.md says how)" >&2
        failed=1
    fi
    checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || { echo "no picture was remade" >&2; exit 1; }
[ $failed = 0 ] && echo "$checked pictures match their remake"
exit $failed
