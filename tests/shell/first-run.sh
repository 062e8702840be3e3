#!/bin/sh
# first-run.sh PREFIX PROGRAM DRIVER: without Zolk.ini the settings sheet opens
# by itself with the first built-in source and Cancel greyed; OK writes the file.
# An update asked for without Zolk.ini opens the first-run sheet first and runs
# once OK has written the file.
set -eu
. "$(dirname "$0")/dialog-session.sh"
second_start() {
    sh "$run" "$prefix" "$dir/app/$(basename "$program")" "/dir:$conf" "$@" >/dev/null 2>&1 </dev/null
}
no_log() {
    sleep 2
    [ ! -f "$dir/conf/Zolk.log" ] || { echo "an update ran $1:"; iconv -f cp1251 -t utf-8 "$dir/conf/Zolk.log"; exit 1; }
}
start_zolk
drive wait-sheet "expect-text|1004|http://update1.drweb.com/base/" "expect-sheet-enabled|2|0" \
      "text|1002|C:\\DrWeb\\" "press|1" no-sheet
ini_has 'Source=http://update1.drweb.com/base/'
ini_has 'Destination=C:\DrWeb\'

# The settings file is gone: an update from a second start asks for settings first.
rm "$dir/conf/Zolk.ini"
second_start
drive wait-sheet "expect-sheet-enabled|2|0"
no_log "before the first-run sheet was answered"
drive "text|1004|$conf\\missing\\" "text|1002|$conf\\bases\\" "press|1" no-sheet
for i in $(seq 100); do [ -f "$dir/conf/Zolk.log" ] && break; sleep 0.1; done
[ -f "$dir/conf/Zolk.log" ] || { echo "no update after the first-run sheet"; exit 1; }
stop_zolk
echo "ok: first run"
