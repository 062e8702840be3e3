#!/bin/sh
# source-menu.sh PREFIX PROGRAM DRIVER: the right button on "Обзор..." beside
# the source offers at most 15 of the "Sources" list, up to its first empty
# item, a quoted item by the text between its quotes; choosing one puts it,
# without quotes and trimmed, into the source field; an item longer than the
# field keeps (259 characters) leaves the field as it was.
set -eu
. "$(dirname "$0")/dialog-session.sh"
sources='"Main mirror" http://m1.example/drweb/ '
for i in $(seq 2 20); do sources="$sources|http://m$i.example/drweb/"; done
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=C:\\DrWeb\\\r\nSources=%s\r\n' "$sources" > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40006" wait-sheet "page|0" "source-menu|15|Main mirror|first" \
      "expect-text|1004|Main mirror http://m1.example/drweb/" "press|2" no-sheet
stop_zolk

long="\"Long\" http://a.example/$(printf '%0250d' 0)"
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=C:\\DrWeb\\\r\nSources=%s|http://b.example/||http://d.example/\r\n' \
    "$long" > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40006" wait-sheet "page|0" "source-menu|2|Long|none" "source-menu|2|Long|first" \
      "expect-text|1004|C:\\src\\" "press|2" no-sheet
stop_zolk
echo "ok: source menu"
