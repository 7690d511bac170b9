#!/usr/bin/env bash
# Builds Fixora and runs the whole test suite: the normal build; the Debian package, its
# contents, desktop entry and manual pages; a clang-format and clang-tidy check of the sources; the tests again under AddressSanitizer with UndefinedBehaviorSanitizer
# and under ThreadSanitizer; then builds the benchmarks and fuzz targets and gives each a short
# run. Widget tests use Qt's offscreen platform, so no X server is needed.
#   FIXORA_QUICK=1   runs only the normal build's tests and the package check.
#   FIXORA_JOBS=N    builds and runs tests N at a time (default: every core).
# The whole run takes about 6 minutes on 15 cores and about 15 on 6.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh clang libclang-rt-14-dev clang-format clang-tidy
jobs=${FIXORA_JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

run_suite() { # name cmake-args...
    local name=$1
    shift
    local dir=build/$name
    echo "=== $name ==="
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest -j "$jobs" --timeout 300)
}

# The package as a user installs it: every program with its manual page, the desktop entry
# and the icons, each page rendering without a warning.
check_package() {
    echo "=== Debian package ==="
    local deb contents tmp
    deb=$(FIXORA_JOBS=$jobs scripts/package.sh | tail -1)
    contents=$(dpkg-deb -c "$deb")
    echo "$contents"
    for f in bin/fixora bin/fixora-receiver bin/fixora-decode share/applications/fixora.desktop \
             share/icons/hicolor/48x48/apps/fixora.png share/icons/hicolor/scalable/apps/fixora.svg \
             share/man/man1/fixora.1.gz share/man/man1/fixora-receiver.1.gz \
             share/man/man1/fixora-decode.1.gz share/man/man1/fixora-ttff.1.gz bin/fixora-ttff \
             share/doc/fixora/README.md share/doc/fixora/copyright share/doc/fixora/LICENSE; do
        grep -q " \./usr/$f\$" <<<"$contents" || { echo "the package lacks /usr/$f" >&2; return 1; }
    done
    for program in $(sed -n 's|.* \./usr/bin/\(.*\)$|\1|p' <<<"$contents"); do
        grep -q " \./usr/share/man/man1/$program\.1\.gz\$" <<<"$contents" ||
            { echo "the package has no manual page for $program" >&2; return 1; }
    done
    dpkg-deb -f "$deb" Depends | grep -q 'fonts-wine' || { echo "no fonts-wine in Depends" >&2; return 1; }
    tmp=$(mktemp -d)
    dpkg-deb -x "$deb" "$tmp"
    desktop-file-validate "$tmp/usr/share/applications/fixora.desktop"
    # Every relative link of the shipped documents leads to a shipped file.
    python3 - "$tmp/usr/share/doc/fixora" <<'PY' || { rm -rf "$tmp"; return 1; }
import os, re, sys
root, broken = sys.argv[1], []
for folder, _, names in os.walk(root):
    for name in names:
        if not name.endswith(".md"):
            continue
        path = os.path.join(folder, name)
        for target in re.findall(r"\]\(([^)#\s]+)", open(path, encoding="utf-8").read()):
            if "://" not in target and not os.path.exists(os.path.join(folder, target)):
                broken.append(f"{os.path.relpath(path, root)}: {target}")
for b in broken:
    print("the package's documents link to a file it lacks:", b, file=sys.stderr)
sys.exit(1 if broken else 0)
PY
    for page in "$tmp"/usr/share/man/man1/*.1.gz; do
        MANWIDTH=80 man --warnings -l "$page" 2>"$tmp/warnings" >/dev/null
        [ ! -s "$tmp/warnings" ] || { cat "$tmp/warnings" >&2; rm -rf "$tmp"; return 1; }
    done
    rm -rf "$tmp"
    echo "package: $deb"
}

run_suite test -DCMAKE_BUILD_TYPE=RelWithDebInfo
check_package
[ "${FIXORA_QUICK:-0}" = 1 ] && exit 0

echo "=== format and static checks ==="
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
run-clang-tidy -p build/test -j "$jobs" -quiet "$PWD/(app|gps|nmea|pages|control|platform|sim|tools)/" \
    >build/clang-tidy.log 2>&1 || { grep -E "warning:|error:" build/clang-tidy.log; exit 1; }
echo "clang-format and clang-tidy: clean"

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite asan -DCMAKE_BUILD_TYPE=Debug -DFIXORA_SANITIZE=address
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" \
    run_suite tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIXORA_SANITIZE=thread

if [ -f bench/CMakeLists.txt ]; then
    echo "=== benchmarks (smoke run) ==="
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIXORA_TESTS=OFF -DFIXORA_BENCH=ON >/dev/null
    cmake --build build/bench -j "$jobs"
    for b in build/bench/bench/*bench*; do
        [ -x "$b" ] && [ -f "$b" ] || continue
        # A benchmark that checks a budget fails the run when it is over it.
        "$b" --benchmark_min_time=0.01 >/dev/null || { echo "$(basename "$b") failed" >&2; exit 1; }
        echo "ran $(basename "$b")"
    done
fi
if [ -f fuzz/CMakeLists.txt ]; then
    echo "=== fuzz targets (short run) ==="
    CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DFIXORA_TESTS=OFF -DFIXORA_FUZZ=ON >/dev/null
    cmake --build build/fuzz -j "$jobs"
    # The targets run side by side, about a minute each; new inputs go to the build's own
    # corpus, so the seeds in the tree stay as committed.
    pids=() names=()
    for f in build/fuzz/fuzz/fuzz_*; do
        [ -x "$f" ] && [ -f "$f" ] || continue
        name=$(basename "$f")
        mkdir -p "build/fuzz/corpus/$name"
        "$f" -max_total_time="${FIXORA_FUZZ_SECONDS:-60}" -print_final_stats=0 \
            "build/fuzz/corpus/$name" "fuzz/corpus/${name#fuzz_}" >"build/fuzz/$name.log" 2>&1 &
        pids+=($!) names+=("$name")
    done
    failed=0
    for i in "${!pids[@]}"; do
        if wait "${pids[$i]}"; then
            echo "fuzzed ${names[$i]}"
        else
            tail -40 "build/fuzz/${names[$i]}.log"
            failed=1
        fi
    done
    [ $failed = 0 ]
fi
echo "All suites passed."
