#!/usr/bin/env bash
# staging_cost.sh [FILES] [KIB-PER-FILE] [REFERENCE-COMMIT]: what staging and
# the journalled commit cost a folder update, against the program as it was
# before them (each file put in place as soon as it arrived), in the same run.
# Generates FILES files (default 300) of KIB-PER-FILE KiB (default 100) in an
# old and a new version with their lists, then times `zolk /GO`:
#   full update  the anti-virus folder holds the old set, the source the new
#                one: every file is copied, checked and installed (best of 5,
#                each from the old set again);
#   no change    everything already matches (best of 9, warm cache).
# The reference is built from REFERENCE-COMMIT (default 530eabe, the last
# commit before staging) into build/bench-staging-ref, with ccache where set up.
# Prints both programs' times and their ratios (goals: no measurable cost on a
# no-change cycle; under 10 % on a full update).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-300}
kib=${2:-100}
reference=${3:-530eabe}
"$root/scripts/build.sh" native >/dev/null
zolk="$root/build/native/console/zolk"

# The reference program.
ref="$root/build/bench-staging-ref"
if [ ! -x "$ref/build/console/zolk" ] || [ "$(cat "$ref/commit" 2>/dev/null)" != "$reference" ]; then
    rm -rf "$ref"
    mkdir -p "$ref/src"
    git -C "$root" archive "$reference" | tar -x -C "$ref/src"
    cmake -G Ninja -S "$ref/src" -B "$ref/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ref/build" --target zolk >/dev/null
    echo "$reference" >"$ref/commit"
fi
old_zolk="$ref/build/console/zolk"

work="$root/build/bench-staging"
rm -rf "$work"
mkdir -p "$work/new" "$work/old"
/usr/bin/python3 - "$work" "$files" "$kib" <<'PY'
import os, random, sys, zlib
work, count, kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(1)
for version in ('old', 'new'):
    lines = ['[DrWebUpdateList]', '[444]']
    for i in range(count):
        name = 'base%05d.vdb' % i
        data = rnd.randbytes(kib * 1024)
        open(os.path.join(work, version, name), 'wb').write(data)
        lines.append('+%s,%s%08X' % (name, ' ' * max(1, 13 - len(name)), zlib.crc32(data)))
    lines.append('[DrWebUpdateListEnd]')
    text = ('\r\n'.join(lines) + '\r\n').encode()
    open(os.path.join(work, version, 'drweb32.lst'), 'wb').write(text)
PY

# run PROGRAM NAME: one /GO of PROGRAM with its own configuration folder.
run() {
    local t0 t1
    t0=$(date +%s.%N)
    "$1" /GO "/dir:$work/$2" 2>/dev/null || { echo "$2: /GO failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
}
# reset NAME: NAME's anti-virus folder holds the old set, nothing else.
reset() {
    rm -rf "$work/$1/bases"
    cp -r "$work/old" "$work/$1/bases"
    sync
}
min() { echo "if ($1 < $2) $1 else $2" | bc -l; }
for name in staged reference; do
    mkdir -p "$work/$name"
    printf '[Zolk]\r\nSource=%s/new/\r\nDestination=%s/%s/bases\r\nDrWebVer=444\r\nAutoDrWebVer=0\r\nSkipMainBase=0\r\nIncludeList=*\r\n' \
        "$work" "$work" "$name" >"$work/$name/Zolk.ini"
done

full_new=999; full_old=999
for i in 1 2 3 4 5; do
    reset staged; full_new=$(min "$(run "$zolk" staged)" "$full_new")
    reset reference; full_old=$(min "$(run "$old_zolk" reference)" "$full_old")
done
cmp -s "$work/new/base00000.vdb" "$work/staged/bases/base00000.vdb" || { echo "not installed" >&2; exit 1; }
find "$work/staged/bases" "$work/reference/bases" "$work/new" -type f -exec cat {} + >/dev/null # warm cache
same_new=999; same_old=999
for i in 1 2 3 4 5 6 7 8 9; do
    same_new=$(min "$(run "$zolk" staged)" "$same_new")
    same_old=$(min "$(run "$old_zolk" reference)" "$same_old")
done

printf 'files: %d, %d KiB each; reference: %s\n' "$files" "$kib" "$reference"
printf 'full update:  staged %.3f s, reference %.3f s, ratio %.3f (best of 5)\n' \
    "$full_new" "$full_old" "$(echo "$full_new / $full_old" | bc -l)"
printf 'no change:    staged %.3f s, reference %.3f s, ratio %.3f (best of 9)\n' \
    "$same_new" "$same_old" "$(echo "$same_new / $same_old" | bc -l)"
