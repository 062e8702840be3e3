#!/bin/sh
# progress.sh PREFIX PROGRAM DRIVER: during a cycle from the slow mirror, the
# second entry of the program's own mirror list, the progress window shows
# "Загрузка …" with that mirror below (ShowPath "1"), not the configured
# source, and without the mirror's user name and password; dragged far off
# the screen it stops 50 pixels beyond the edge; "Скрыть" keeps it away for
# the rest of the cycle and stores its place (SplashPosition 1); the next
# cycle opens it there, and "Остановить" stops that cycle, which logs
# "прервано пользователем". A cycle whose window cannot appear for a while
# (the X server stopped) goes on and ends, and its window goes with it.
set -eu
. "$(dirname "$0")/dialog-session.sh"
: "${ZOLK_PEER_SLOWHTTP:?run by ctest with the slowhttp fixture}" "${ZOLK_PEERS_DIR:?}"
[ -f "$ZOLK_PEERS_DIR/slowhttp/ready" ] || { echo "skipped: the slow mirror is not running"; exit 0; }
source_url="http://127.0.0.1:${ZOLK_PEER_SLOWHTTP%%,*}/slow/"
mkdir "$dir/bases1" "$dir/bases2"
mirror_port=${ZOLK_PEER_SLOWHTTP%%,*}
mkdir "$dir/bases3"
# settings FOLDER SPLASHPOSITION [SETTINGS LINE...]
settings() {
    bases=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/$1")
    printf '[Zolk]\r\nSource=%s\r\nDestination=%s\r\nWaitInet=0\r\nAutoDrWebVer=0\r\nDrWebVer=444\r\nShowPath=1\r\nShowSplash=1\r\nSplashPosition=%s\r\n' \
        "$source_url" "$bases" "$2" > "$dir/conf/Zolk.ini"
    shift 2
    for line in "$@"; do printf '%s\r\n' "$line" >> "$dir/conf/Zolk.ini"; done
}
ended() {
    for i in $(seq 1 300); do
        if grep -q "$(printf '%s' "$1" | iconv -f utf-8 -t cp1251)" "$dir/conf/Zolk.log" 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    echo "the log lacks: $1"; cat "$dir/conf/Zolk.log" 2>/dev/null; exit 1
}

# The own mirror list: a mirror that does not answer, then the slow one with
# a user name and password (nginx ignores them).
printf 'http://127.0.0.1:1/\r\nhttp://zolk:secret@127.0.0.1:%s/slow/\r\n' "$mirror_port" > "$dir/conf/Zolk.drl"
settings bases1 1 "UseMethod=1" "UpdateMethod=1"
sed -i "s|^Source=.*|Source=http://127.0.0.1:1/configured/\r|" "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40004" "wait-progress|20" "expect-progress-text|Загрузка " \
      "expect-progress-place|$source_url" "expect-progress-lines|2" \
      "move-progress|-500|-500" "expect-progress-at|-50|-50" "press-progress|1057" "no-progress|4"
# (top << 16 | left) + 1 with both at -50, as 16-bit numbers.
ini_has 'SplashPosition=4291755983'
ended "drw44402.vdb - OK"
drive "no-progress|1"

settings bases2 4291755983
drive "menu|40004" "wait-progress|20" "expect-progress-text|Загрузка " "expect-progress-at|-50|-50" \
      "press-progress|1056" "no-progress|2"
ended "прервано пользователем"
if [ -f "$dir/bases2/drw44402.vdb" ]; then echo "the stopped cycle went on"; exit 1; fi

# The window's thread cannot make the window while the X server is stopped:
# the cycle must not wait for it, neither at its first message nor later.
settings bases3 0 "DelayBeforeUpdate=2"
: > "$dir/conf/Zolk.log"
drive "menu|40004"
kill -STOP "$xvfb_pid"
sleep 8
kill -CONT "$xvfb_pid"
ended "drw44402.vdb - OK"
drive "no-progress|5"
stop_zolk
echo "ok: progress window"
