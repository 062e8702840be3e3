#!/bin/sh
# progress.sh PREFIX PROGRAM DRIVER: during a cycle from the slow mirror the
# progress window shows "Загрузка …" with the source below (ShowPath "1");
# "Скрыть" keeps it away for the rest of the cycle; in the next cycle
# "Остановить" stops the cycle, which logs "прервано пользователем".
set -eu
. "$(dirname "$0")/dialog-session.sh"
: "${ZOLK_PEER_SLOWHTTP:?run by ctest with the slowhttp fixture}" "${ZOLK_PEERS_DIR:?}"
[ -f "$ZOLK_PEERS_DIR/slowhttp/ready" ] || { echo "skipped: the slow mirror is not running"; exit 0; }
source_url="http://127.0.0.1:${ZOLK_PEER_SLOWHTTP%%,*}/slow/"
mkdir "$dir/bases1" "$dir/bases2"
settings() {
    bases=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/$1")
    printf '[Zolk]\r\nSource=%s\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShowPath=1\r\nShowSplash=1\r\n' \
        "$source_url" "$bases" > "$dir/conf/Zolk.ini"
}
ended() {
    for i in $(seq 1 300); do
        if grep -q "$(printf '%s' "$1" | iconv -f utf-8 -t cp1251)" "$dir/conf/Zolk.log" 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    echo "the log lacks: $1"; cat "$dir/conf/Zolk.log" 2>/dev/null; exit 1
}

settings bases1
start_zolk
drive "menu|40004" "wait-progress|20" "expect-progress-text|Загрузка " "expect-progress-lines|2" \
      "press-progress|1057" "no-progress|4"
ended "drw44402.vdb - OK"
drive "no-progress|1"

settings bases2
drive "menu|40004" "wait-progress|20" "expect-progress-text|Загрузка " "press-progress|1056" "no-progress|2"
ended "прервано пользователем"
if [ -f "$dir/bases2/drw44402.vdb" ]; then echo "the stopped cycle went on"; exit 1; fi
stop_zolk
echo "ok: progress window"
