#!/usr/bin/env bash
# no_change.sh [FILES] [KIB-PER-FILE] [ROUNDS]: what a cycle in which nothing
# changed costs, against reading the same files, in one run; prints the
# README's performance table.
#   1. `zolk /GO` from a folder over FILES installed bases (default 3000) of
#      KIB-PER-FILE KiB (default 100, so about 300 MB) that all match the list,
#      with the file-state cache "Zolk.cache" recorded by an earlier cycle,
#      against plain_read reading every base once: on a warm page cache, and on
#      a cold one (the page cache dropped through /proc/sys/vm/drop_caches
#      before each timed run; needs root): once with the program's own files
#      (zolk and its libraries) read back in first by `zolk --help`, as on a
#      machine where it runs every interval, and once with them cold as well.
#      Also the same cycle with the cache off ("StateCache=0").
#   2. The archive method's no-change rerun against reading its archive cache
#      once (bench/archive_update.sh, over nginx), unless NO_ARCHIVE=1.
# Best of ROUNDS (default 5) for every figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-3000}
kib=${2:-100}
rounds=${3:-5}
"$root/scripts/build.sh" native >/dev/null
# ZOLK_PROGRAM measures another build's console program (with its libraries
# beside it), e.g. an earlier one against this in the same conditions.
zolk="${ZOLK_PROGRAM:-$root/build/native/console/zolk}"
plain="$root/build/native/bench/plain_read"
work="$root/build/bench-no-change"
rm -rf "$work"
mkdir -p "$work/mirror" "$work/bases"
/usr/bin/python3 - "$work" "$files" "$kib" <<'PY'
import os, random, sys, zlib
work, count, kib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(1)
lines = ['[DrWebUpdateList]', '[444]']
names = []
for i in range(count):
    name = 'drw444%02d.vdb' % (i % 100) if i < 100 else 'base%05d.vdb' % i
    data = rnd.randbytes(kib * 1024)
    with open(os.path.join(work, 'mirror', name), 'wb') as f:
        f.write(data)
    lines.append('+%s,%s%08X' % (name, ' ' * max(1, 13 - len(name)), zlib.crc32(data)))
    names.append(os.path.join(work, 'bases', name))
lines.append('[DrWebUpdateListEnd]')
open(os.path.join(work, 'mirror', 'drweb32.lst'), 'wb').write(('\r\n'.join(lines) + '\r\n').encode())
open(os.path.join(work, 'files.txt'), 'w').write('\n'.join(names) + '\n')
PY
settings() {
    printf '[Zolk]\r\nSource=%s/mirror/\r\nDestination=%s/bases\r\nDrWebVer=444\r\nAutoDrWebVer=0\r\nSkipMainBase=0\r\n%b' \
        "$work" "$work" "$1" >"$work/Zolk.ini"
}
settings ''
"$zolk" /GO "/dir:$work" >/dev/null 2>&1 # installs every base
# Records are trusted only for files written safely before they were taken:
# the next cycle records them as an idle workstation's would.
sleep 4
"$zolk" /GO "/dir:$work" >/dev/null 2>&1
[ -s "$work/Zolk.cache" ] || { echo "no Zolk.cache was written" >&2; exit 1; }
log_lines=$(wc -l <"$work/Zolk.log")

# Every figure is the wall time of a whole process, program and reference
# alike, taken by the shell itself ($EPOCHREALTIME: no clock program runs
# inside the measured span).
seconds() { # runs "$@", prints the seconds it took
    local t0 t1
    t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.5f", b - a }'
}
fastest() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a ? b : a) }'; }
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }
can_drop=1
{ sync && echo 1 >/proc/sys/vm/drop_caches; } 2>/dev/null || can_drop=0

warm_zolk='' warm_plain='' warm_off='' cold_zolk='' cold_all='' cold_plain=''
for ((i = 1; i <= rounds; i++)); do
    settings ''
    find "$work/bases" -maxdepth 1 -type f -exec cat {} + >/dev/null
    warm_zolk=$(fastest "$warm_zolk" "$(seconds "$zolk" /GO "/dir:$work")")
    warm_plain=$(fastest "$warm_plain" "$(seconds "$plain" "$work/files.txt")")
    if [ "$can_drop" = 1 ]; then
        drop_caches
        "$zolk" --help >/dev/null 2>&1 || true
        cold_zolk=$(fastest "$cold_zolk" "$(seconds "$zolk" /GO "/dir:$work")")
        drop_caches
        cold_all=$(fastest "$cold_all" "$(seconds "$zolk" /GO "/dir:$work")")
        drop_caches
        "$plain" /dev/null >/dev/null 2>&1 || true # its own files, as zolk's above
        cold_plain=$(fastest "$cold_plain" "$(seconds "$plain" "$work/files.txt")")
    fi
    settings 'StateCache=0\r\n'
    find "$work/bases" -maxdepth 1 -type f -exec cat {} + >/dev/null
    warm_off=$(fastest "$warm_off" "$(seconds "$zolk" /GO "/dir:$work")")
done
settings ''
[ "$(wc -l <"$work/Zolk.log")" = "$log_lines" ] ||
    { echo "a no-change cycle wrote to the log" >&2; exit 1; }

if [ "${NO_ARCHIVE:-0}" != 1 ]; then
    archive=$("$root/bench/archive_update.sh" "$root/build/native" "${ARCHIVE_ROUNDS:-3}" | tail -n 4)
    echo "$archive" >&2
    read -r again read_once < <(echo "$archive" |
        sed -n 's/^no change: zolk \([0-9.]*\)s, reading the cache \([0-9.]*\)s.*/\1 \2/p')
    settle=$(echo "$archive" | sed -n 's/^first rerun: zolk \([0-9.]*\)s.*/\1/p')
fi

mb=$(du -sm "$work/bases" | cut -f1)
# A ratio below 0.1 gets a third decimal: against a goal of 0.05, 0.052 must not
# print as 0.05. A time below 10 ms gets a fourth.
row() { # case, zolk seconds, reference name, reference seconds, goal
    awk -v c="$1" -v z="$2" -v n="$3" -v r="$4" -v g="$5" \
        'BEGIN { q = z / r; f = q < 0.1 ? "%.3f" : "%.2f"; t = z < 0.01 ? "%.4f" : "%.3f"
                 printf "| %s | " t " s | %s %.3f s | " f " | %s |\n", c, z, n, r, q, g }'
}
echo "| no-change cycle | Zolk | reference | ratio | goal |"
echo "|---|---|---|---|---|"
row "folder method, $files bases / $mb MB, warm page cache" "$warm_zolk" "plain read" "$warm_plain" "≤ 0.3"
if [ "$can_drop" = 1 ]; then
    row "the same, cold page cache" "$cold_zolk" "plain read, cold" "$cold_plain" "≤ 0.05"
    row "the same, cold, the program's own files cold too" "$cold_all" "plain read, cold" "$cold_plain" "–"
else
    echo "| the same, cold page cache | – | cannot drop the page cache here (not root) | – | ≤ 0.05 |"
fi
row "the same with \`StateCache=0\`, warm" "$warm_off" "plain read" "$warm_plain" "≤ 2"
if [ -n "${again:-}" ]; then
    row "archive method rerun, 30 archives / 300 MB, warm" "$again" "reading the archive cache" "$read_once" "≤ 0.3"
    row "the same, the first rerun after the recording one" "$settle" "reading the archive cache" "$read_once" "–"
fi
