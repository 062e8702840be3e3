#!/usr/bin/env bash
# folder_update.sh [FILES] [KIB-PER-FILE]: a no-change update from a folder
# against the physical limit.
# Generates an installation of FILES files (default 3000) of KIB-PER-FILE KiB
# (default 100, so about 300 MB) with a matching "drweb32.lst", installs it
# once, then times `zolk /GO` runs in which nothing changed (one CRC-32 pass over
# the installed bases plus the list work) against plain_read, which reads the
# same files once each with one reused 256 KiB buffer, in the same run, on a
# warm cache. Prints both times and their ratio (goal: at most 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-3000}
kib=${2:-100}
"$root/scripts/build.sh" native >/dev/null
work="$root/build/bench-folder"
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
    for folder in ('mirror', 'bases'):
        with open(os.path.join(work, folder, name), 'wb') as f:
            f.write(data)
    lines.append('+%s,%s%08X' % (name, ' ' * max(1, 13 - len(name)), zlib.crc32(data)))
    names.append(os.path.join(work, 'bases', name))
lines.append('[DrWebUpdateListEnd]')
open(os.path.join(work, 'mirror', 'drweb32.lst'), 'wb').write(('\r\n'.join(lines) + '\r\n').encode())
open(os.path.join(work, 'files.txt'), 'w').write('\n'.join(names) + '\n')
PY
printf '[Zolk]\r\nSource=%s/mirror/\r\nDestination=%s/bases\r\nDrWebVer=444\r\nAutoDrWebVer=0\r\nSkipMainBase=0\r\nIncludeList=*\r\n' \
    "$work" "$work" > "$work/Zolk.ini"
zolk="$root/build/native/console/zolk"
plain="$root/build/native/bench/plain_read"
"$zolk" /GO "/dir:$work" 2>/dev/null   # installs the list; every base already matches
cat "$work"/bases/* > /dev/null           # warm cache
best_zolk=999; best_plain=999
for i in 1 2 3 4 5; do
    t0=$(date +%s.%N); "$zolk" /GO "/dir:$work" 2>/dev/null; t1=$(date +%s.%N)
    z=$(echo "$t1 - $t0" | bc -l)
    p=$("$plain" "$work/files.txt" | cut -d' ' -f1)
    best_zolk=$(echo "if ($z < $best_zolk) $z else $best_zolk" | bc -l)
    best_plain=$(echo "if ($p < $best_plain) $p else $best_plain" | bc -l)
done
copied=$(grep -c ' - OK' "$work/Zolk.log" 2>/dev/null || true)
printf 'files: %d, %d KiB each\n' "$files" "$kib"
printf 'no-change zolk /GO: %.3f s (best of 5)\n' "$best_zolk"
printf 'plain read:         %.3f s (best of 5)\n' "$best_plain"
printf 'ratio: %.2f\n' "$(echo "$best_zolk / $best_plain" | bc -l)"
echo "log lines with OK (all from the first, installing run): $copied"
