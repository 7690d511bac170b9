#!/usr/bin/env bash
# scripts/check-layers.sh on a copy of the tree with one include planted (or taken away) at a
# time: each wrong one must fail with its file, its line and the rule it breaks, and the right
# ones beside them must still pass, so that the check is seen to resolve includes as the build
# does rather than by their spelling.
# Usage: planted_includes.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
check=$source_dir/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy_tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard \
        '*.cpp' '*.h' 'CMakeLists.txt' '*/CMakeLists.txt' docs/ARCHITECTURE.md |
        (cd "$source_dir" && tar -c --null -T -) | tar -x -C "$work/tree"
    git -C "$work/tree" init -q
}

# Appends a line to a file of the copy; prints the new line's number.
plant() {
    printf '%s\n' "$2" >>"$work/tree/$1"
    wc -l <"$work/tree/$1" | tr -d ' '
}

failures=0
# name | file | line to append ("-" removes the file's include of the header in column 4) |
# header or expected exit | expected output, where @ is the planted line's number
while IFS='|' read -r name file text arg expect; do
    [ -n "$name" ] || continue
    copy_tree
    if [ "$text" = - ]; then
        sed -i "\|#include \"$arg\"|d" "$work/tree/$file"
        status=1 line=
    else
        mkdir -p "$work/tree/$(dirname "$file")"
        # A table row is planted with ¦ for its bars: | parts the cases' own columns.
        line=$(plant "$file" "${text//¦/|}")
        status=$arg
    fi
    want=${expect//@/$line}
    set +e
    out=$("$check" "$work/tree" 2>&1)
    got=$?
    set -e
    if [ "$got" != "$status" ] || ! grep -qF -- "$want" <<<"$out"; then
        echo "FAIL $name: exit $got (wanted $status), wanted a line with: $want"
        while IFS= read -r l; do printf "    %s\n" "$l"; done <<<"$out"
        failures=1
    fi
done <<'CASES'
the tree as it stands passes|nmea/NmeaNumber.cpp|// nothing|0|
a decoder reaching up for the sheet|nmea/NmeaNumber.cpp|#include "app/CMainSheet.h"|1|nmea/NmeaNumber.cpp:@: includes app/CMainSheet.h, but nmea/ may include only
a path that climbs out of its folder|pages/CInformation.cpp|#include "../app/CMainSheet.h"|1|pages/CInformation.cpp:@: includes app/CMainSheet.h, but pages/ may include only
a bare platform header is the platform's|nmea/NmeaNumber.cpp|#include "CString.h"|0|
a header beside the file is its own folder's|app/CAbout.cpp|#include "CMainSheet.h"|0|
the split class's own headers stay in bounds|gps/ReaderSink.cpp|#include "app/CAbout.h"|1|gps/ReaderSink.cpp:@: includes app/CAbout.h, but gps/ may include only
the simulator within the Qt-free base|sim/Vec3.h|#include "gps/LineAssembler.h"|0|
the simulator reaching the decoders|sim/Vec3.h|#include "nmea/SentenceDecoder.h"|1|sim/Vec3.h:@: includes nmea/SentenceDecoder.h, but sim/ may include only fixora_base
a tool reaching the Settings page|tools/EpochReader.cpp|#include "control/CSetting.h"|1|tools/EpochReader.cpp:@: includes control/CSetting.h, but tools/ may include only
a folder the table does not know|newdir/New.cpp|#include "CString.h"|1|newdir/New.cpp:@: newdir/New.cpp is in no folder of the table
an include that names no file|res/Strings.cpp|#include "Nowhere.h"|1|res/Strings.cpp:@: "Nowhere.h" is no file of the tree
an exception no longer needed|docs/ARCHITECTURE.md|¦ `nmea/NmeaNumber.cpp` ¦ `app/CMainSheet.h` ¦ planted ¦|1|nmea/NmeaNumber.cpp: includes none of its headers in "Known exceptions" any more
one header of a row gone|nmea/CFixoraAppParser.cpp|-|pages/CInformation.h|pages/CInformation.h: no file of its row in "The split class" includes it any more
CASES
exit $failures
