#!/usr/bin/env bash
# Every C++ source in the repository is named by the build: the lists are explicit, so a file
# added without its line would otherwise be left out without a word (a test that never runs).
# Prints each source that no CMake file of its folder or above names; exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r file; do
    name=$(basename "$file")
    dir=$(dirname "$file")
    lists=()
    while :; do
        for f in "$dir"/CMakeLists.txt "$dir"/*.cmake; do
            [ -f "$f" ] && lists+=("$f")
        done
        [ "$dir" = . ] && break
        dir=$(dirname "$dir")
    done
    case "$file" in
    fuzz/fuzz_*.cpp) name=${name#fuzz_} name=${name%.cpp} ;; # fuzz_<name> from a list of names
    esac
    # ... or any CMake file names it by its path from the top (a library made of sources
    # from several folders).
    if ! grep -qsw -F "$name" "${lists[@]}" &&
        ! git ls-files -z 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' | xargs -0 grep -qs -F "$file"; then
        echo "not in any CMake source list: $file"
        missing=1
    fi
done < <(git ls-files '*.cpp')
exit $missing
