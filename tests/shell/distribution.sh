#!/bin/sh
# distribution.sh PREFIX PROGRAM DRIVER: the destination list keeps one entry
# per folder whatever its case, refuses a "|", an HTTP address and a file, takes
# an FTP address, and is saved in alphabetical order.
set -eu
. "$(dirname "$0")/dialog-session.sh"
mkdir "$dir/Share" "$dir/alpha"
printf 'x' > "$dir/file.txt"
share=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/Share")
alpha=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/alpha")
file=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$dir/file.txt")
lower=$(printf '%s' "$share" | tr 'A-Z' 'a-z')
printf '[Zolk]\r\nSource=C:\\src\\\r\nDestination=C:\\DrWeb\\\r\nDestinations=ftp://z.example/|%s\r\n' "$alpha" \
    > "$dir/conf/Zolk.ini"
start_zolk
drive "menu|40006" wait-sheet "page|2" "expect-count|1015|2" "expect-enabled|1017|0" "tick|1016|1" \
      "expect-enabled|1018|0" "expect-enabled|1002|0" \
      "text|1019|$share" "click|1020" "expect-count|1015|3" \
      "text|1019|$lower" "click|1020" "expect-count|1015|3" "expect-enabled|1018|1" \
      "text|1019|$share|x" "click|1020" "expect-count|1015|3" \
      "text|1019|http://127.0.0.1/bases/" "click|1020" "expect-count|1015|3" \
      "text|1019|$file" "click|1020" "expect-count|1015|3" \
      "text|1019|ftp://u:p@127.0.0.1/bases/" "click|1020" "expect-count|1015|4" \
      "press|1" no-sheet
ini_has 'EnableAdditionalPath=1'
ini_has "Destinations=ftp://u:p@127.0.0.1/bases/|ftp://z.example/|$alpha|$share"
stop_zolk
echo "ok: destination list"
