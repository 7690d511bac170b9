#!/usr/bin/env bash
# A command-line program links no Qt: neither among the libraries the build links it with
# (the arguments after the program) nor among those the binary loads. Each check alone can
# miss one: the linker drops a library that no object needs (Debian's toolchain links with
# --as-needed outside sanitizer builds), so the binary would not show a Qt library left in the
# build's lists, and the lists would not show one that came in by another way.
# Usage: check-no-qt.sh PROGRAM [LIBRARY...]. Exits 77 (skipped) when the lists are clean but
# there is no ldd to ask about the binary.
set -euo pipefail
program=$1
shift
name=${program##*/}
found=0
for library in "$@"; do
    case $library in
    *Qt6* | Qt::*)
        echo "$name is linked with $library"
        found=1
        ;;
    esac
done
if ! command -v ldd >/dev/null; then
    [ $found = 0 ] || exit 1
    echo "no ldd here: the libraries $name loads are not checked"
    exit 77
fi
loaded=$(ldd "$program") || {
    echo "ldd cannot read $program"
    exit 1
}
if grep -i 'libQt' <<<"$loaded"; then
    echo "$name loads Qt (above)"
    found=1
fi
exit $found
