#!/bin/sh
# log-page.sh PREFIX PROGRAM DRIVER: with the log page open, the lines a cycle
# writes appear at the bottom, selected, never more than the limit of 3;
# "Очистить журнал" is grey while the cycle runs (its delay before the update
# too) and empties the list and deletes the log after it; stops pressed while
# the cycle logs do not hang the program; lines written while the page reads
# a long log are not lost.
set -eu
. "$(dirname "$0")/dialog-session.sh"
: "${ZOLK_PEER_SLOWHTTP:?run by ctest with the slowhttp fixture}" "${ZOLK_PEERS_DIR:?}"
[ -f "$ZOLK_PEERS_DIR/slowhttp/ready" ] || { echo "skipped: the slow mirror is not running"; exit 0; }
mkdir "$dir/bases"
bases=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/bases")
printf '[Zolk]\r\nSource=http://127.0.0.1:%s/slow/\r\nDestination=%s\r\nWaitInet=0\r\nShareTimeout=30\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShowSplash=0\r\nLogLimited=1\r\nLogLimit=3\r\n' \
    "${ZOLK_PEER_SLOWHTTP%%,*}" "$bases" > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40008" wait-sheet "expect-enabled|1032|1" "menu|40004" "sleep|1500" "expect-enabled|1032|0" \
      "expect-at-most|1031|3" "sleep|4000" "expect-at-most|1031|3"
for i in $(seq 1 200); do
    [ -f "$dir/bases/drw44402.vdb" ] && break
    sleep 0.1
done
drive "wait-enabled|1032|1|10" "expect-at-most|1031|3" "expect-selected|1031|last"
last=$(tail -n 1 "$dir/conf/Zolk.log" | tr -d '\r' | iconv -f cp1251 -t utf-8)
drive "expect-line|1031|last|$last"

# Stops while a cycle logs, with the page open: the program must keep answering.
rm -rf "$dir/bases" && mkdir "$dir/bases"
drive "menu-now|40004" "sleep|800" "menu-now|40005" "menu-now|40004" "sleep|300" "menu-now|40005" \
      "menu-now|40004" "menu-now|40005" "wait-enabled|1032|1|10" "click|1032" "expect-count|1031|0" "press|1" no-sheet
if [ -f "$dir/conf/Zolk.log" ]; then
    echo "the log was not deleted:"
    iconv -f cp1251 -t utf-8 "$dir/conf/Zolk.log"
    exit 1
fi
# The clear button rests from the start of a cycle, also while it waits out
# "DelayBeforeUpdate" (a stop ends the wait and the cycle).
printf '[Zolk]\r\nSource=http://127.0.0.1:%s/slow/\r\nDestination=%s\r\nWaitInet=0\r\nShareTimeout=30\r\nShowSplash=0\r\nDelayBeforeUpdate=30\r\n' \
    "${ZOLK_PEER_SLOWHTTP%%,*}" "$bases" > "$dir/conf/Zolk.ini"
drive "menu|40008" wait-sheet "expect-enabled|1032|1" "menu|40004" "sleep|1000" "expect-enabled|1032|0" \
      "menu|40005" "wait-enabled|1032|1|10" "press|1" no-sheet

# A long log (3000 lines) takes the page a while to read; a cycle from a
# folder of 1000 small bases logs a line each meanwhile. Every line of the
# file must end up in the list, each once.
mkdir "$dir/src" && rm -rf "$dir/bases" && mkdir "$dir/bases"
/usr/bin/python3 - "$dir/src" "$dir/conf/Zolk.log" <<'PY'
import os, sys, zlib
folder, log = sys.argv[1], sys.argv[2]
lines = ["[DrWebUpdateList]", "[444]"]
for i in range(1000):
    name = "b%05d.vdb" % i
    data = b"base %d" % i
    open(os.path.join(folder, name), "wb").write(data)
    lines.append("+%s,%s%08X" % (name, " " * max(1, 13 - len(name)), zlib.crc32(data)))
lines.append("[DrWebUpdateListEnd]")
open(os.path.join(folder, "drweb32.lst"), "wb").write(("\r\n".join(lines) + "\r\n").encode())
open(log, "wb").write(b"".join(b"01.01.2026 00:00:00 earlier line %d\r\n" % i for i in range(3000)))
PY
source_folder=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/src")
printf '[Zolk]\r\nSource=%s\\\r\nDestination=%s\r\nWaitInet=0\r\nShareTimeout=30\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShowSplash=0\r\nLogLimited=0\r\n' \
    "$source_folder" "$bases" > "$dir/conf/Zolk.ini"
drive "menu|40004" "sleep|300" "menu|40008" wait-sheet "expect-enabled|1032|0" "wait-enabled|1032|1|120"
if [ ! -f "$dir/bases/b00999.vdb" ]; then
    echo "the folder cycle did not finish: $(ls "$dir/bases" | wc -l) files"
    tail -n 5 "$dir/conf/Zolk.log" | iconv -f cp1251 -t utf-8
    exit 1
fi
# The page's rule: lines trimmed, empty ones skipped, equal ones (ignoring
# case) shown once.
lines=$(/usr/bin/python3 - "$dir/conf/Zolk.log" <<'PY'
import sys
seen = set()
for line in open(sys.argv[1], "rb").read().decode("cp1251").split("\r\n"):
    line = line.strip(" \t\r\n\0")
    if line: seen.add(line.lower())
print(len(seen))
PY
)
drive "expect-count|1031|$lines" "press|1" no-sheet
stop_zolk
echo "ok: log page"
