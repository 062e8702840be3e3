#!/bin/sh
# log-page.sh PREFIX PROGRAM DRIVER: with the log page open, the lines a cycle
# writes appear at the bottom, selected, never more than the limit of 3;
# "Очистить журнал" is grey while the cycle runs and empties the list and
# deletes the log after it; stops pressed while the cycle logs do not hang
# the program.
set -eu
. "$(dirname "$0")/dialog-session.sh"
: "${ZOLK_PEER_SLOWHTTP:?run by ctest with the slowhttp fixture}" "${ZOLK_PEERS_DIR:?}"
[ -f "$ZOLK_PEERS_DIR/slowhttp/ready" ] || { echo "skipped: the slow mirror is not running"; exit 0; }
mkdir "$dir/bases"
bases=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/bases")
printf '[Zolk]\r\nSource=http://127.0.0.1:%s/slow/\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShowSplash=0\r\nLogLimited=1\r\nLogLimit=3\r\n' \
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
drive "menu|40004" "sleep|800" "menu|40005" "menu|40004" "sleep|300" "menu|40005" "menu|40004" "menu|40005" \
      "wait-enabled|1032|1|10" "click|1032" "expect-count|1031|0" "press|1" no-sheet
if [ -f "$dir/conf/Zolk.log" ]; then
    echo "the log was not deleted:"
    iconv -f cp1251 -t utf-8 "$dir/conf/Zolk.log"
    exit 1
fi
stop_zolk
echo "ok: log page"
