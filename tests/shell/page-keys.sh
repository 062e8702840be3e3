#!/bin/sh
# page-keys.sh PREFIX PROGRAM DRIVER: each page's apply writes only its own
# keys over what the file holds then (the more page's StaleBasesDays only when
# it is not the default); the pages' enabling rules.
set -eu
. "$(dirname "$0")/dialog-session.sh"
printf '[Zolk]\r\nSource=C:\\old\\\r\nDestination=C:\\DrWeb\\\r\nLogLimit=5\r\nHideIcon=0\r\nAutostart=0\r\n' \
    > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40006" wait-sheet "page|0" "expect-sheet-enabled|2|1" \
      "expect-enabled|1005|0" "tick|1039|1" "expect-enabled|1005|1" \
      "expect-enabled|1036|0" "tick|1012|1" "expect-enabled|1036|1" "expect-enabled|1004|0" "tick|1012|0" \
      "expect-enabled|1033|0" "tick|1030|1" "expect-enabled|1033|1" \
      "expect-enabled|1028|0" "tick|1027|1" "expect-enabled|1028|1" "text|1028|45" \
      "text|1004|C:\\new\\"
# Meanwhile another writer changes a key of the log page.
printf '[Zolk]\r\nSource=C:\\old\\\r\nDestination=C:\\DrWeb\\\r\nLogLimit=9\r\nHideIcon=0\r\n' \
    > "$dir/conf/Zolk.ini"
drive "press|12321" "sleep|500"
ini_has 'Source=C:\new\'
ini_has 'LogLimit=9'
ini_has 'UpdateInterval=45'
ini_has 'Autostart=1'

# Page 1: the chain of the new-version boxes, and "Выход из Zolk" only after Apply.
drive "page|1" "tick|1048|1" "tick|1046|1" "expect-enabled|1064|1" "tick|1048|0" \
      "expect-enabled|1046|0" "expect-enabled|1047|0" "expect-enabled|1064|0" \
      "expect-enabled|1049|0" "tick|1043|1" "expect-enabled|1049|0" \
      "tick|1044|2" "press|12321" "sleep|500" "expect-enabled|1049|1"
ini_has 'SaveOldBases=0'
ini_has 'WaitInet=2'
ini_has 'HideIcon=1'
ini_has 'Source=C:\new\'
# The bases' age limit: written when it is not the default 7.
drive "text|1065|14" "press|12321" "sleep|500"
ini_has 'StaleBasesDays=14'
drive "text|1065|7" "press|12321" "sleep|500"
if grep -q StaleBasesDays "$dir/conf/Zolk.ini"; then echo "the default limit was written"; exit 1; fi
# "Просмотр журнала" while the sheet is open switches it to the log page.
drive "page|0" "menu|40008" "sleep|500" "expect-enabled|1032|1" "press|1" no-sheet
stop_zolk
echo "ok: page keys and enabling rules"
