#!/usr/bin/env bash
# Every quoted include points down the layers. The rules are the tables of docs/ARCHITECTURE.md
# (read from there, so the document and the check cannot disagree):
#   "Allowed arrows"     a folder and what it may include: folders, single files, or a library
#                        by its CMake name (the headers of that library's sources);
#   "The split class"    the files of the one class whose members span folders, and the
#                        headers they may include upwards by design;
#   "Known exceptions"   files and the headers they include today although they should not.
# An include is resolved as the compiler finds it: beside the including file, then from the top,
# then from platform/ (the bare platform headers, "CString.h"), then from sim/ or tests/ for the
# files whose targets add those folders. Fails with file, line and the rule broken; also when an
# exception is no longer needed, so that the list only shrinks.
# Usage: check-layers.sh [TREE] (default: this repository).
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
doc=docs/ARCHITECTURE.md
[ -f "$doc" ] || {
    echo "$doc: missing; the layer tables are read from it"
    exit 1
}
# Untracked files are checked too: a new file breaks the rules before it is added.
mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' | sort -u)
mapfile -t lists < <(git ls-files --cached --others --exclude-standard 'CMakeLists.txt' '*/CMakeLists.txt')
[ ${#sources[@]} -gt 0 ] || {
    echo "no sources found under $(pwd)"
    exit 1
}

# Each library's sources, "library path" a line, from its add_library() in any CMake file.
libraries() {
    local list dir
    for list in "${lists[@]}"; do
        dir=$(dirname "$list")
        awk -v dir="$dir" '
            /add_library\(/ { sub(/.*add_library\(/, ""); lib = $1; $1 = ""; inlib = 1 }
            inlib {
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^\)/) { inlib = 0; break }
                    s = $i; sub(/\).*/, "", s)
                    if (s ~ /\.cpp$/ && s !~ /BINARY_DIR/) {
                        sub(/^\$\{CMAKE_CURRENT_SOURCE_DIR\}\//, "", s)
                        if (s !~ /\// || dir != ".") s = (dir == "." ? "" : dir "/") s
                        print lib, s
                    }
                    if ($i ~ /\)/) { inlib = 0; break }
                }
            }' "$list"
    done
}

{
    sed 's/^/T /' "$doc"
    libraries | sed 's/^/L /'
    printf 'F %s\n' "${sources[@]}"
    grep -nH -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${sources[@]}" | sed 's/^/I /' || true
} | awk -v doc="$doc" '
function ticks(cell, out,    n, parts, i, t) {
    # The backquoted names of a table cell, into out[1..n].
    n = 0
    while (match(cell, /`[^`]+`/)) {
        t = substr(cell, RSTART + 1, RLENGTH - 2)
        cell = substr(cell, RSTART + RLENGTH)
        out[++n] = t
    }
    return n
}
function norm(p,    n, a, i, out, k) {
    n = split(p, a, "/"); k = 0
    for (i = 1; i <= n; i++) {
        if (a[i] == "" || a[i] == ".") continue
        if (a[i] == "..") { if (k > 0) k--; else return ""; continue }
        out[++k] = a[i]
    }
    p = ""
    for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
    return p
}
function dirof(p) { return p ~ /\// ? substr(p, 1, match(p, /\/[^\/]*$/)) : "" }
function folder(p,    best, f) {
    # The longest folder of the table that holds p.
    best = ""
    for (f in isfolder) if (index(p, f) == 1 && length(f) > length(best)) best = f
    return best
}
function resolve(src, inc,    c, d) {
    d = dirof(src)
    c = norm(d inc); if (c in isfile) return c
    c = norm(inc); if (c in isfile) return c
    c = norm("platform/" inc); if (c in isfile) return c
    if (src ~ /^(sim|tests)\//) { c = norm("sim/" inc); if (c in isfile) return c }
    if (src ~ /^tests\//) { c = norm("tests/" inc); if (c in isfile) return c }
    return ""
}
$1 == "T" {
    line = substr($0, 3)
    if (line ~ /^#+ /) {
        section = line; sub(/^#+ /, "", section)
        kind = section == "Allowed arrows" ? "allowed" : section == "The split class" ? "split" : \
               section == "Known exceptions" ? "exception" : ""
        next
    }
    if (kind == "" || line !~ /^\|/ || line ~ /^\|[ :-]*\|/) next
    n = split(line, cell, "|")
    nf = ticks(cell[2], from); nt = ticks(cell[3], to)
    if (nf == 0) next # the header row
    seen[kind] = 1
    if (kind != "allowed") {
        # Each file of a row must still need one of its headers, and each header one of its files.
        r = ++nrows; rowkind[r] = kind; rowfrom[r] = nf; rowto[r] = nt
        for (i = 1; i <= nf; i++) rowfile[r, i] = from[i]
        for (j = 1; j <= nt; j++) rowheader[r, j] = to[j]
    }
    for (i = 1; i <= nf; i++) {
        if (kind == "allowed") { isfolder[from[i]] = 1; allows[from[i]] = "" }
        for (j = 1; j <= nt; j++) {
            if (kind == "allowed") {
                ok[from[i], to[j]] = 1
                allows[from[i]] = allows[from[i]] (j > 1 ? " " : "") to[j]
            } else {
                pair[from[i], to[j]] = r
            }
        }
    }
    next
}
$1 == "L" { lib[$3] = $2; next }
$1 == "F" { isfile[$2] = 1; next }
$1 == "I" {
    # I file:line:#include "name" ...
    rest = substr($0, 3)
    src = rest; sub(/:.*/, "", src); rest = substr(rest, length(src) + 2)
    ln = rest; sub(/:.*/, "", ln)
    inc = rest; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
    includes[++ninc] = src SUBSEP ln SUBSEP inc
    next
}
END {
    if (!seen["allowed"]) { print doc ": no table under the heading \"Allowed arrows\""; exit 1 }
    bad = 0
    for (k = 1; k <= ninc; k++) {
        split(includes[k], x, SUBSEP); src = x[1]; ln = x[2]; inc = x[3]
        fromf = folder(src)
        if (fromf == "") {
            printf "%s:%s: %s is in no folder of the table in %s\n", src, ln, src, doc
            bad = 1; continue
        }
        target = resolve(src, inc)
        if (target == "") {
            printf "%s:%s: \"%s\" is no file of the tree (looked beside it, at the top and in platform/)\n", src, ln, inc
            bad = 1; continue
        }
        tof = folder(target)
        if (tof == fromf || ok[fromf, tof] || ok[fromf, target]) continue
        cpp = target; sub(/\.h$/, ".cpp", cpp)
        if (target ~ /\.h$/ && (cpp in lib) && ok[fromf, lib[cpp]]) continue
        if ((src, target) in pair) { r = pair[src, target]; usedfile[r, src] = 1; usedheader[r, target] = 1; continue }
        printf "%s:%s: includes %s, but %s may include only %s (%s, \"Allowed arrows\")\n", \
               src, ln, target, fromf, allows[fromf] == "" ? "its own files" : allows[fromf], doc
        bad = 1
    }
    for (r = 1; r <= nrows; r++) {
        table = rowkind[r] == "split" ? "The split class" : "Known exceptions"
        for (i = 1; i <= rowfrom[r]; i++)
            if (!usedfile[r, rowfile[r, i]]) {
                printf "%s: includes none of its headers in \"%s\" any more: strike it there (%s)\n", rowfile[r, i], table, doc
                bad = 1
            }
        for (j = 1; j <= rowto[r]; j++)
            if (!usedheader[r, rowheader[r, j]]) {
                printf "%s: no file of its row in \"%s\" includes it any more: strike it there (%s)\n", rowheader[r, j], table, doc
                bad = 1
            }
    }
    exit bad
}'
